// Nothing a brain started outlives a killed organiser: its keeper kills what the brains left
// (a child holding memory, a detached daemon), and when the keeper was killed as well, the
// next run of the same folder sweeps it away.

#include "support/cli_process.h"
#include "support/test_support.h"

#include <QProcess>
#include <chrono>
#include <csignal>
#include <dirent.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>

namespace korvane::test {
namespace {

constexpr const char* MarkVariable = "KORVANE_TEST_KEEPER_MARK";

std::string ReadProc(int pid, const char* name)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/" + name, std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    return content.str();
}

// The live processes that inherited the mark: the organiser, its keeper, its brains and what
// they started, however they detached.
std::vector<int> Marked(const std::string& mark)
{
    std::vector<int> pids;
    const std::string wanted = std::string(MarkVariable) + "=" + mark + '\0';
    DIR* dir = opendir("/proc");
    while (dirent* item = dir ? readdir(dir) : nullptr) {
        const int pid = std::atoi(item->d_name);
        if (pid > 0 && ReadProc(pid, "environ").find(wanted) != std::string::npos)
            pids.push_back(pid);
    }
    if (dir)
        closedir(dir);
    return pids;
}

// The session of a process from its stat line (its name holds no blanks here).
int SessionOf(int pid)
{
    std::istringstream stat(ReadProc(pid, "stat"));
    std::string field;
    for (int i = 0; i < 6 && stat >> field; ++i) { }
    return std::atoi(field.c_str());
}

bool Alive(int pid)
{
    const std::string stat = ReadProc(pid, "stat");
    const auto close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

// Runs the event loop-free wait: polls until done or the time is up.
bool PollUntil(const std::function<bool()>& done, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

class MarkedOrganiser {
public:
    MarkedOrganiser(const std::string& home, QStringList args, const std::string& mark)
    {
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("PATH", QString::fromStdString(BinDir()) + ":" + env.value("PATH"));
        env.insert(MarkVariable, QString::fromStdString(mark));
        env.insert("KORVANE_TEST_MEMHOG_MB", "64");
        m_process.setProcessEnvironment(env);
        m_process.setStandardInputFile(QProcess::nullDevice());
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setStandardErrorFile(QProcess::nullDevice());
        args << "--home" << QString::fromStdString(home);
        m_process.start(QString::fromStdString(BinDir() + "/korvane-cli"), args);
        m_process.waitForStarted();
    }
    ~MarkedOrganiser() { Kill(); }
    int Pid() const { return int(m_process.processId()); }
    void Kill()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();
        m_process.waitForFinished();
    }

    // A process a brain started: marked, and neither the organiser nor a session leader (the
    // brains and the keeper lead sessions of their own).
    std::vector<int> BrainOffspring(const std::string& mark) const
    {
        std::vector<int> found;
        // A brain in the moment between its start and its own session is in the organiser's.
        const int own = SessionOf(Pid());
        for (const int pid : Marked(mark))
            if (pid != Pid() && SessionOf(pid) != pid && SessionOf(pid) != own)
                found.push_back(pid);
        return found;
    }

private:
    QProcess m_process;
};

std::string NewMark()
{
    return std::to_string(::getpid()) + "-" + std::to_string(std::rand());
}

TEST(KeeperTest, WhatABrainStartedDiesWithAKilledOrganiser)
{
    for (const char* brain : { "pbrain-test-daemon", "pbrain-test-memhog-child" }) {
        SCOPED_TRACE(brain);
        TempDir home;
        const std::string mark = NewMark();
        MarkedOrganiser organiser(home.path(),
            { "game", brain, "pbrain-test-hang", "--move-timeout", "60", "--memory", "off" }, mark);
        ASSERT_TRUE(PollUntil([&] { return !organiser.BrainOffspring(mark).empty(); }, 30000));
        const std::vector<int> offspring = organiser.BrainOffspring(mark);
        organiser.Kill();
        EXPECT_TRUE(PollUntil([&] { return Marked(mark).empty(); }, 15000))
            << Marked(mark).size() << " processes of the killed run are left";
        for (const int pid : offspring)
            EXPECT_FALSE(Alive(pid)) << pid;
    }
}

TEST(KeeperTest, TheNextRunOfTheFolderSweepsWhatAKilledKeeperLeft)
{
    TempDir home;
    const std::string mark = NewMark();
    const QStringList options { "--dir", "T", "--brains", "pbrain-test-daemon,pbrain-test-hang",
        "--games", "1", "--move-timeout", "5", "--tolerance", "0", "--memory", "off" };
    std::vector<int> left;
    {
        MarkedOrganiser organiser(home.path(), QStringList { "tournament" } + options, mark);
        // The daemon is the grandchild whose session's leader, the brain's middle child, has
        // exited; the middle itself is offspring only for the moment before its own setsid.
        ASSERT_TRUE(PollUntil(
            [&] {
                left = organiser.BrainOffspring(mark);
                std::erase_if(left, [](int pid) { return Alive(SessionOf(pid)); });
                return !left.empty();
            },
            30000));
        // The keeper goes first, as a kill of the whole session would take it.
        for (const int pid : Marked(mark))
            if (ReadProc(pid, "comm") == "korvane-keeper\n")
                ::kill(pid, SIGKILL);
        organiser.Kill();
    }
    ASSERT_FALSE(left.empty());
    for (const int pid : left)
        EXPECT_TRUE(Alive(pid)) << "the daemon outlives an organiser whose keeper was killed too";
    const CliResult next = RunCli(QStringList { "continue" } + options, home.path());
    EXPECT_EQ(next.exitCode, 0) << next.err;
    EXPECT_NE(next.err.find("an earlier run of"), std::string::npos) << next.err;
    for (const int pid : left)
        EXPECT_FALSE(Alive(pid)) << pid;
    EXPECT_TRUE(PollUntil([&] { return Marked(mark).empty(); }, 10000));
}

} // namespace
} // namespace korvane::test
