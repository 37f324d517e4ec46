/*
 * Plays a reference tournament of four test brains to its end. It then plays the same tournament
 * again in other folders, killing the organiser with SIGKILL at random moments and restarting it
 * with continue whenever a state file exists. Organiser starts korvane-cli with the built brains
 * first on the PATH and all its output discarded. ReadCounters pulls each player's counters and
 * the finished flag out of Brondel.trn, so a run that recovered from kills can be compared with
 * the reference. After every kill, ExpectStateFilesParse checks that the main and backup state
 * files are whole.
 */
#include "platform/ini_file.h"
#include "platform/text_file.h"
#include "support/test_support.h"

#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>
#include <map>
#include <random>

namespace korvane::test {
namespace {

// Four brains and three games; move and game limits and memory are set so that results depend only
// on the brains, not on how long a killed run took.
const QStringList TournamentOptions { "--brains", "pbrain-test-slow,pbrain-test-instant,pbrain-test-suggest,pbrain-test-lf",
    "--games", "3", "--move-timeout", "10", "--game-timeout", "off", "--memory", "off" };

// The per-player result columns compared against the reference, spelled as they stand in the state
// file.
const std::vector<std::string> CountedKeys { "WinStart", "WinNotStart", "WinStartSum", "WinNotStartSum", "Lose",
    "LoseSum", "Tie", "MovesCount", "ErrCount", "TOCOunt" };

// Starts korvane-cli in a home folder with the built brains on the PATH.
class Organiser {
public:
    Organiser(const std::string& home, const std::string& dir, QStringList args)
    {
        auto environment = QProcessEnvironment::systemEnvironment();
        // The organiser's children inherit this environment, so the brain names in
        // TournamentOptions are found in the build folder before anything else on the PATH.
        environment.insert("PATH", QString::fromStdString(BinDir()) + ":" + environment.value("PATH"));
        environment.insert("KORVANE_TEST_DELAY_MS", "15");
        m_process.setProcessEnvironment(environment);
        m_process.setStandardInputFile(QProcess::nullDevice());
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setStandardErrorFile(QProcess::nullDevice());
        // Home and tournament folder go last, after the command and options the caller passed.
        args << "--home" << QString::fromStdString(home) << "--dir" << QString::fromStdString(dir);
        m_process.start(QString::fromStdString(BinDir() + "/korvane-cli"), args);
    }
    // True when it ended by itself with status 0 within the time.
    bool Finish(int timeoutMs)
    {
        if (!m_process.waitForFinished(timeoutMs)) {
            Kill();
            return false;
        }
        // A time-out has already killed the process, so a false result never leaves it running.
        return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    }
    // SIGKILL: no chance to tidy up. Its brains notice their closed pipes and end.
    void Kill()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    bool Running() const { return m_process.state() != QProcess::NotRunning; }

private:
    QProcess m_process;
};

using Counters = std::map<std::string, int>;

Counters ReadCounters(const std::string& stateFile)
{
    IniFile state(stateFile);
    Counters counters;
    // A missing or unreadable file gives an empty map, which never equals the reference counters.
    if (!state.Load())
        return counters;
    // Players 1 to 4 match the four brains. An absent key reads as -1, so a lost section differs
    // from a count of zero.
    for (int i = 1; i <= 4; ++i)
        for (const std::string& key : CountedKeys)
            counters["Hráč " + std::to_string(i) + " " + key] = state.ReadInteger("Hráč " + std::to_string(i), key, -1);
    counters["finished"] = state.ReadInteger("General", "TournamentFinished", -1);
    return counters;
}

// Both state files, where they exist, are complete INI files of this tournament.
void ExpectStateFilesParse(const std::string& folder)
{
    for (const char* name : { "Brondel.trn", "BrondelBck.trn" }) {
        const std::string path = folder + "/" + name;
        // Either file may be missing after an early kill; only the files present are checked.
        if (!FileExists(path))
            continue;
        IniFile state(path);
        ASSERT_TRUE(state.Load()) << path;
        EXPECT_EQ(state.ReadInteger("General", "PCnt", -1), 4) << path;
        EXPECT_EQ(state.ReadInteger("General", "GCnt", -1), 3) << path;
        EXPECT_TRUE(state.SectionExists("Hráč 4")) << path;
        const std::string text = ReadBytes(path);
        // A file cut off during a write would not end in CRLF.
        EXPECT_EQ(text.substr(text.size() - 2), "\r\n") << path << " ends in the middle of a line";
    }
}

TEST(CrashSafetyTest, KilledAtRandomMomentsTheTournamentContinuesToTheSameResult)
{
    TempDir home;
    {
        Organiser reference(home.path(), "Reference", QStringList { "tournament" } + TournamentOptions);
        // The reference gets three minutes and must end with status 0 before its counters are
        // read.
        ASSERT_TRUE(reference.Finish(180000));
    }
    const Counters expected = ReadCounters(home.file("Reference/Brondel.trn"));
    ASSERT_EQ(expected.at("finished"), 1);

    // A fixed seed makes the kill delays the same on every run of the test.
    std::mt19937 random(20261215);
    std::uniform_int_distribution<int> delayMs(1150, 2600);
    int kills = 0;
    // Each round uses its own folder, Crash0 to Crash3. No new round starts once 20 kills have
    // been made.
    for (int round = 0; kills < 20 && round < 4; ++round) {
        const std::string dir = "Crash" + std::to_string(round);
        const std::string folder = home.file(dir);
        for (int cycle = 0; cycle < 60; ++cycle) {
            // A folder holding only the backup file is continued as well, not started afresh.
            const bool saved = FileExists(folder + "/Brondel.trn") || FileExists(folder + "/BrondelBck.trn");
            Organiser organiser(home.path(), dir, QStringList { saved ? "continue" : "tournament" } + TournamentOptions);
            // After the twentieth kill, later starts are left to run to the end.
            if (kills < 20) {
                QThread::msleep(delayMs(random));
                // A run that has already ended before the delay falls through to Finish instead of
                // counting as a kill.
                if (organiser.Running()) {
                    organiser.Kill();
                    ++kills;
                    ExpectStateFilesParse(folder);
                    continue;
                }
            }
            // Only a clean exit together with the finished flag ends the round; any other outcome
            // starts the organiser again, up to 60 times.
            if (organiser.Finish(180000) && ReadCounters(folder + "/Brondel.trn")["finished"] == 1)
                break;
        }
        EXPECT_EQ(ReadCounters(folder + "/Brondel.trn"), expected) << "round " << round << " after " << kills << " kills";
        // At the end, the backup file must hold exactly the bytes of the main state file.
        EXPECT_EQ(ReadBytes(folder + "/Brondel.trn"), ReadBytes(folder + "/BrondelBck.trn"));
    }
    EXPECT_GE(kills, 20);
}

} // namespace
} // namespace korvane::test
