// A tournament keeps its rules: a continue plays by the limits it was started with, refuses an
// option that contradicts them and changes them only when told to.

#include "platform/ini_file.h"
#include "platform/text_file.h"
#include "support/cli_process.h"
#include "support/test_support.h"
#include "tournament/tournament_rules.h"

#include <gtest/gtest.h>

namespace korvane::test {
namespace {

// "Hráč" in CP1250.
#define HRAC "Hr\xE1\xE8"

// A slow brain against an instant one, before their first game.
const std::string FreshState
    = "[General]\r\nPCnt=2\r\nGCnt=2\r\nGamesPlayed=0\r\nGameFinished=1\r\n"
      "TournamentFinished=0\r\n[" HRAC " 1]\r\nName=pbrain-test-slow\r\n[" HRAC
      " 2]\r\nName=pbrain-test-instant\r\n";
// The slow brain thinks longer than the kept move limit and far less than the default 30 s.
const std::string KeptRules
    = "[Rules]\r\nMoveTimeout=1\r\nTolerance=0\r\nGameTimeout=off\r\nMemory=100\r\nGames=2\r\n";

// Each test starts from a folder T that holds a fresh two-player state and kept rules with a
// one-second move limit. The brain delay applies for the whole test through ScopedEnv.
class CliRulesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureDirectory(home.file("T"));
        // Both files are written before any CLI run, so a continue sees a tournament that started
        // but has played no game.
        WriteFileAtomically(home.file("T/Brondel.trn"), FreshState);
        WriteFileAtomically(home.file("T/" + std::string(RulesFileName)), KeptRules);
    }

    CliResult Continue(QStringList options)
    {
        return RunCli(QStringList { "continue", "--dir", "T" } + options, home.path());
    }

    // Fails the test unless the tournament finished, then returns the first player's TOCOunt
    // value, or -1 when the key is missing.
    int SlowBrainTimeouts()
    {
        IniFile state(home.file("T/Brondel.trn"));
        EXPECT_TRUE(state.Load());
        EXPECT_EQ(state.ReadInteger("General", "TournamentFinished", 0), 1);
        return state.ReadInteger("Hráč 1", "TOCOunt", -1);
    }

    TempDir home;
    // 1400 ms per move exceeds the kept 1 s limit with zero tolerance but stays far below 30 s, so
    // two timeouts show that the kept limit applied.
    ScopedEnv delay { "KORVANE_TEST_DELAY_MS", "1400" };
};

TEST_F(CliRulesTest, AContinueWithoutOptionsPlaysByTheKeptRules)
{
    const CliResult run = Continue({});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Both games are lost on time by the slow brain, and the rules file is left byte for byte.
    EXPECT_EQ(SlowBrainTimeouts(), 2);
    EXPECT_EQ(ReadBytes(home.file("T/Rules.cfg")), KeptRules);
}

TEST_F(CliRulesTest, AContradictingOptionIsRefusedNamingBothValues)
{
    // The move limit differs from the kept 1 s while the memory agrees, so only the move limit may
    // be named.
    const CliResult run = Continue({ "--move-timeout", "5", "--memory", "100" });
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(
        run.err.find("--move-timeout asks for a move limit of 5 s, but the tournament keeps 1 s"),
        std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("--change-rules"), std::string::npos);
    EXPECT_EQ(run.err.find("memory"), std::string::npos)
        << "an agreeing option is no contradiction";
    // A refused continue leaves the state file untouched.
    EXPECT_EQ(ReadBytes(home.file("T/Brondel.trn")), FreshState);
}

TEST_F(CliRulesTest, AnExplicitChangeIsKeptAndTheOtherRulesStay)
{
    const CliResult run = Continue({ "--memory", "200", "--change-rules" });
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Only the memory changes; the move limit stays at 1 s, so the slow brain still times out
    // twice.
    EXPECT_EQ(SlowBrainTimeouts(), 2);
    std::string error;
    const auto rules = LoadTournamentRules(home.file("T"), {}, error);
    ASSERT_TRUE(rules) << error;
    EXPECT_EQ(rules->memoryLimitMB, 200);
    EXPECT_EQ(rules->moveLimitS, 1);
    // The change is logged with both the old and the asked memory limit.
    EXPECT_NE(ReadBytes(home.file("T/KorvaneMsg.log")).find("memory limit 100 MB, asked 200 MB"),
        std::string::npos);
}

TEST_F(CliRulesTest, ATournamentKeepsTheRulesItStartedWith)
{
    const CliResult run = RunCli(
        { "tournament", "--dir", "N", "--brains", "pbrain-test-instant,pbrain-test-suggest",
            "--games", "1", "--move-timeout", "7", "--tolerance", "300", "--memory", "off" },
        home.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // A new tournament keeps the options it was given; the game timeout, which was not given, is
    // written as 180.
    EXPECT_EQ(ReadBytes(home.file("N/Rules.cfg")),
        "[Rules]\r\nMoveTimeout=7\r\nTolerance=300\r\nGameTimeout=180\r\nMemory=off\r\nGames="
        "1\r\n");
}

} // namespace
} // namespace korvane::test
