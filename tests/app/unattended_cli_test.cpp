// What an unattended run needs beyond its games: a light-mode tournament that loads as
// finished, names the state file cannot keep refused at the start, file brains of two
// organisers in one home kept apart, a file size limit and a stop signal told as what they are.

#include "platform/ini_file.h"
#include "platform/text_file.h"
#include "support/cli_process.h"
#include "support/test_support.h"

#include <QProcess>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

namespace korvane::test {
namespace {

namespace fs = std::filesystem;

// The block of the printed tables that starts at the heading, up to the next empty line.
std::string Block(const std::string& text, const std::string& heading)
{
    // Returns an empty string when the heading is absent. When no empty line follows, find gives
    // npos, and the oversized length makes substr take the rest of the text.
    const auto at = text.find(heading);
    if (at == std::string::npos)
        return {};
    return text.substr(at, text.find("\n\n", at) - at);
}

// Three brains play two games per pair with memory measuring off. The state file must mark the
// tournament finished, and continue on it must exit 0 with a notice instead of playing again.
TEST(UnattendedCliTest, ALightTournamentSavesAtItsEndAndLoadsAsFinished)
{
    TempDir home;
    const CliResult run = RunCli({ "tournament", "--light", "--brains",
                                     "pbrain-test-instant,pbrain-test-suggest,pbrain-test-lf",
                                     "--games", "2", "--dir", "T", "--memory", "off" },
        home.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    IniFile state(home.file("T/Brondel.trn"));
    ASSERT_TRUE(state.Load());
    EXPECT_EQ(state.ReadInteger("General", "TournamentFinished", 0), 1);
    const CliResult again = RunCli({ "continue", "--dir", "T" }, home.path());
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_NE(again.err.find("is finished already"), std::string::npos) << again.err;
    // The loaded cross table is the one the tournament ended with (its row of average moves
    // counts the games since the load).
    const auto matches
        = [](const std::string& text) { return text.substr(0, text.find("\nTahy")); };
    // Two missing blocks would compare equal below, so the first run must have printed its cross
    // table.
    EXPECT_FALSE(Block(run.out, "cross table:").empty());
    EXPECT_EQ(matches(Block(again.out, "cross table:")), matches(Block(run.out, "cross table:")));
}

TEST(UnattendedCliTest, ANameTheStateFileCannotKeepIsRefusedAtTheStart)
{
    TempDir home;
    const std::string name = "pbrain-ünïcødé€";
    // The brain is a copy of a working test brain, so its name is the only thing there is to
    // refuse.
    fs::copy_file(BinDir() + "/pbrain-test-instant", home.file(name));
    const CliResult run
        = RunCli({ "tournament", "--brains", QString::fromStdString(name + ",pbrain-test-suggest"),
                     "--dir", "T" },
            home.path());
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("the brain name '" + name
                  + "' has characters the tournament's state file cannot keep (ï ø)"),
        std::string::npos)
        << run.err;
    // The refusal comes before the tournament writes its state file.
    EXPECT_FALSE(fs::exists(home.file("T/Brondel.trn")));
}

TEST(UnattendedCliTest, ANameCutAtABlankSaysSo)
{
    TempDir home;
    const CliResult run = RunCli(
        { "tournament", "--brains", "pbrain-x y,pbrain-test-suggest", "--dir", "T" }, home.path());
    EXPECT_EQ(run.exitCode, 2);
    // The message quotes the whole name as given, blank included.
    EXPECT_NE(run.err.find("the name 'pbrain-x y' was cut at its first blank"), std::string::npos)
        << run.err;
}

// Polls every 20 ms until the file exists or timeoutMs has passed. The check after the loop
// catches a file that appeared during the last sleep, and with a timeout of zero or less it is the
// only check.
bool WaitForFile(const std::string& path, int timeoutMs)
{
    for (int waited = 0; waited < timeoutMs; waited += 20) {
        if (FileExists(path))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return FileExists(path);
}

// The organiser itself, started in a home with the built brains on its PATH.
class Organiser {
public:
    // The built programs go first on PATH, so brains named without a folder resolve to the test
    // brains. Stdin comes from the null device, so any read from it ends at once. --home is
    // appended after the caller's arguments.
    Organiser(const std::string& home, QStringList args)
    {
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("PATH", QString::fromStdString(BinDir()) + ":" + env.value("PATH"));
        m_process.setProcessEnvironment(env);
        m_process.setStandardInputFile(QProcess::nullDevice());
        args << "--home" << QString::fromStdString(home);
        m_process.start(QString::fromStdString(BinDir() + "/korvane-cli"), args);
        m_process.waitForStarted();
    }
    // Kills and reaps the process in every case, so an ASSERT that leaves the test early leaves no
    // organiser running.
    ~Organiser()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    QProcess& process() { return m_process; }

private:
    QProcess m_process;
};

TEST(UnattendedCliTest, FileBrainsOfTwoOrganisersInOneHomeNeverMeet)
{
    TempDir home;
    const auto args = [](const char* dir) {
        return QStringList { "tournament", "--dir", dir, "--brains",
            "korvane-filebrain,pbrain-test-random", "--games", "6", "--memory", "off" };
    };
    // Both organisers start before either is waited for, so the two runs overlap in one home
    // folder.
    Organiser first(home.path(), args("A"));
    Organiser second(home.path(), args("B"));
    for (Organiser* organiser : { &first, &second }) {
        // Each organiser gets up to five minutes to finish its games.
        ASSERT_TRUE(organiser->process().waitForFinished(300000));
        EXPECT_EQ(organiser->process().exitCode(), 0)
            << organiser->process().readAllStandardError().toStdString();
    }
    for (const char* dir : { "A", "B" }) {
        IniFile state(home.file(std::string(dir) + "/Brondel.trn"));
        ASSERT_TRUE(state.Load());
        // The default of -1 separates a missing key from a count of zero; the section and key
        // names are the state file's own.
        EXPECT_EQ(state.ReadInteger("Hráč 1", "ErrCount", -1), 0) << dir;
        EXPECT_EQ(state.ReadInteger("Hráč 1", "TOCOunt", -1), 0) << dir;
    }
    // Each run's files went with it; none were ever the home folder's.
    EXPECT_FALSE(fs::exists(home.file("Runs")));
    EXPECT_FALSE(fs::exists(home.file("Plocha.dat")));
}

// bash lowers the file size limit and then execs the organiser, so the status and stderr read here
// are the organiser's own. $0 and $1 receive the two arguments after the script: the program path
// and the home folder.
TEST(UnattendedCliTest, AFileSizeLimitStopsTheRunWithItsReasonAndAHint)
{
    TempDir home;
    QProcess shell;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("PATH", QString::fromStdString(BinDir()) + ":" + env.value("PATH"));
    shell.setProcessEnvironment(env);
    shell.setStandardInputFile(QProcess::nullDevice());
    // One block: the state file of six brains outgrows it within the first games.
    shell.start("bash",
        { "-c",
            "ulimit -f 1; exec \"$0\" tournament --home \"$1\" --dir T --brains "
            "pbrain-test-instant,pbrain-test-suggest,pbrain-test-lf,pbrain-test-crlf,"
            "pbrain-test-cr,pbrain-test-split --games 2",
            QString::fromStdString(BinDir() + "/korvane-cli"),
            QString::fromStdString(home.path()) });
    ASSERT_TRUE(shell.waitForFinished(120000));
    const std::string err = shell.readAllStandardError().toStdString();
    // A normal exit with status 1 means the organiser ended with its own error instead of being
    // ended by the signal.
    EXPECT_EQ(shell.exitStatus(), QProcess::NormalExit) << "not killed by SIGXFSZ";
    EXPECT_EQ(shell.exitCode(), 1) << err;
    EXPECT_NE(err.find("(File too large)"), std::string::npos) << err;
    EXPECT_NE(err.find("korvane-cli continue --dir T"), std::string::npos) << err;
}

TEST(UnattendedCliTest, AStopSignalIsToldWithTheWayOn)
{
    TempDir home;
    ScopedEnv delay("KORVANE_TEST_DELAY_MS", "200");
    Organiser organiser(home.path(),
        { "tournament", "--dir", "T", "--brains", "pbrain-test-slow,pbrain-test-slow" });
    // The signal is sent only after the state file exists, so the tournament has begun and has a
    // state to continue from.
    ASSERT_TRUE(WaitForFile(home.file("T/Brondel.trn"), 60000));
    ::kill(pid_t(organiser.process().processId()), SIGTERM);
    ASSERT_TRUE(organiser.process().waitForFinished(60000));
    EXPECT_EQ(organiser.process().exitCode(), 130);
    const std::string err = organiser.process().readAllStandardError().toStdString();
    EXPECT_NE(err.find("korvane-cli: stopped by SIGTERM; the tournament keeps every game finished "
                       "so far: go on with "
                       "korvane-cli continue --dir T"),
        std::string::npos)
        << err;
}

// Checks only that the help has a phrase for each of the four statuses these tests expect: 0, 1, 2
// and 130.
TEST(UnattendedCliTest, TheHelpTellsEveryExitStatus)
{
    const CliResult run = RunCli({ "--help" });
    for (const char* status : { "0 when", "1 when", "2 on", "130 after" })
        EXPECT_NE(run.out.find(status), std::string::npos) << status;
}

} // namespace
} // namespace korvane::test
