// However the headless organiser ends, its brains end with it, and a stop is quick.
#include "support/test_support.h"

#include <QProcess>
#include <QStringList>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace korvane::test {
namespace {

// korvane-cli in a home folder, the built brains on its PATH; the brains start in the home
// folder, which is how they are counted.
class RunningOrganiser {
public:
    RunningOrganiser(const std::string& home, QStringList args,
        const std::vector<std::pair<QString, QString>>& environment = {})
    {
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("PATH", QString::fromStdString(BinDir()) + ":" + env.value("PATH"));
        for (const auto& [name, value] : environment)
            env.insert(name, value);
        m_process.setProcessEnvironment(env);
        m_process.setStandardInputFile(QProcess::nullDevice());
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setStandardErrorFile(QProcess::nullDevice());
        args << "--home" << QString::fromStdString(home);
        m_process.start(QString::fromStdString(BinDir() + "/korvane-cli"), args);
    }
    ~RunningOrganiser()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    void Signal(int signal) { ::kill(static_cast<pid_t>(m_process.processId()), signal); }
    bool Finish(int timeoutMs) { return m_process.waitForFinished(timeoutMs); }
    int ExitCode() const { return m_process.exitCode(); }

private:
    QProcess m_process;
};

TEST(CliStopTest, AKilledOrganiserTakesItsThinkingBrainsWithIt)
{
    // SIGKILL leaves the organiser no chance to tidy up: its brains must go by themselves. The
    // hanging brain thinks for ever and ignores its closed input for ten minutes.
    TempDir home;
    RunningOrganiser organiser(home.path(),
        { "game", "pbrain-test-hang", "pbrain-test-instant", "--move-timeout", "120" });
    ASSERT_TRUE(WaitUntil([&] { return ProcessesIn(home.path()) == 2; }, 20000));
    PumpEvents(300);
    organiser.Signal(SIGKILL);
    ASSERT_TRUE(organiser.Finish(10000));
    EXPECT_TRUE(WaitUntil([&] { return ProcessesIn(home.path()) == 0; }, 5000))
        << ProcessesIn(home.path()) << " brains outlived their organiser";
}

TEST(CliStopTest, HangUpStopsLikeTermination)
{
    TempDir home;
    RunningOrganiser organiser(home.path(),
        { "game", "pbrain-test-hang", "pbrain-test-instant", "--move-timeout", "120" });
    ASSERT_TRUE(WaitUntil([&] { return ProcessesIn(home.path()) == 2; }, 20000));
    organiser.Signal(SIGHUP);
    ASSERT_TRUE(organiser.Finish(10000));
    EXPECT_EQ(organiser.ExitCode(), 130);
    EXPECT_EQ(ProcessesIn(home.path()), 0);
}

// Processes whose command line names the program.
int ProcessesNamed(const std::string& program)
{
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream cmdline(entry.path() / "cmdline");
        std::string first;
        if (std::getline(cmdline, first, '\0') && first.ends_with("/" + program))
            ++count;
    }
    return count;
}

TEST(CliStopTest, AStopDuringABrainsLongStartEndsTheOrganiserAtOnce)
{
    // The first game is played; the next game's brain takes ten minutes to answer START,
    // within its start limit.
    TempDir home;
    RunningOrganiser organiser(home.path(),
        { "tournament", "--brains", "pbrain-test-instant,pbrain-test-slow,pbrain-test-hang-start",
            "--games", "1", "--move-timeout", "900" });
    ASSERT_TRUE(WaitUntil([&] { return ProcessesNamed("pbrain-test-hang-start") > 0; }, 60000));
    PumpEvents(300);
    const auto stopped = std::chrono::steady_clock::now();
    organiser.Signal(SIGTERM);
    ASSERT_TRUE(organiser.Finish(30000));
    // About a second; the margin is for a loaded machine.
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::seconds(5));
    EXPECT_EQ(organiser.ExitCode(), 130);
    EXPECT_EQ(ProcessesIn(home.path()), 0);
}

} // namespace
} // namespace korvane::test
