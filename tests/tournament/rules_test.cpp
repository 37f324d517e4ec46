// The rules a tournament keeps: their file's lines, read back, checked and compared.

#include "support/test_support.h"
#include "tournament/tournament_rules.h"

#include <gtest/gtest.h>

namespace korvane::test {
namespace {

// Rules with a game limit on and a memory limit off, used both as the defaults and as the saved
// value.
TournamentRules Sample()
{
    TournamentRules rules;
    rules.moveLimitS = 1;
    rules.toleranceMs = 250;
    rules.gameLimitOn = true;
    rules.gameLimitS = 60;
    rules.memoryLimitOn = false;
    rules.gamesPerPair = 4;
    return rules;
}

// An empty folder has no rules file.
TEST(TournamentRulesTest, TheFileGivesBackWhatWasSavedAndAMissingFileGivesNothing)
{
    TempDir folder;
    std::string error;
    // A missing file gives no rules and leaves the error empty, which sets it apart from a file
    // that fails to parse.
    EXPECT_FALSE(LoadTournamentRules(folder.path(), {}, error));
    EXPECT_EQ(error, "");
    SaveTournamentRules(folder.path(), Sample());
    const auto loaded = LoadTournamentRules(folder.path(), {}, error);
    ASSERT_TRUE(loaded) << error;
    EXPECT_EQ(*loaded, Sample());
    // Keys are written in a fixed order, each line ending in CRLF. A memory limit that is off is
    // written as off, and the default league writes no league keys.
    EXPECT_EQ(ReadBytes(folder.file(RulesFileName)),
        "[Rules]\r\nMoveTimeout=1\r\nTolerance=250\r\nGameTimeout=60\r\nMemory=off\r\nGames=4\r\n");
}

TEST(TournamentRulesTest, TheLeagueIsWrittenOnlyOutsideTwentyFreestyleAndAFileWithoutItIsTwentyFreestyle)
{
    TempDir folder;
    TournamentRules renju = Sample();
    // A 15 x 15 renju league, which is not the default and so must be written.
    renju.league = { 15, GameRule::Renju };
    SaveTournamentRules(folder.path(), renju);
    EXPECT_EQ(ReadBytes(folder.file(RulesFileName)),
        "[Rules]\r\nMoveTimeout=1\r\nTolerance=250\r\nGameTimeout=60\r\nMemory=off\r\nGames=4\r\n"
        "BoardSize=15\r\nRule=renju\r\n");
    std::string error;
    EXPECT_EQ(LoadTournamentRules(folder.path(), {}, error), renju) << error;
    // The defaults of a missing league key are those of the file's writer, 20 x 20 freestyle,
    // not the league the organiser asks for now.
    const auto old = ParseRulesLines({ "[Rules]", "Games=4" }, renju, error);
    ASSERT_TRUE(old) << error;
    EXPECT_EQ(old->league, League {});
    // 33 and 4 are outside the accepted board sizes and gomoku is no accepted rule. The error
    // keeps the message of the last failure.
    for (const char* bad : { "BoardSize=33", "BoardSize=4", "Rule=gomoku" })
        EXPECT_FALSE(ParseRulesLines({ bad }, renju, error)) << bad;
    EXPECT_EQ(error, "Rule=gomoku is not a valid value");
    TournamentRules asked = renju;
    asked.league.boardSize = 19;
    // Only the board size differs, so exactly one difference comes back, named by its command-line
    // option.
    const auto differences = RuleDifferences(renju, asked);
    ASSERT_EQ(differences.size(), 1u);
    EXPECT_EQ(differences[0].option, "--board-size");
    EXPECT_TRUE(IsLeagueDifference(differences[0]));
}

TEST(TournamentRulesTest, BadValuesAreRefusedNamingTheKeyAndMissingKeysKeepTheDefaults)
{
    // Each case lists the lines to parse and the error expected. An empty error means the lines
    // are accepted.
    const struct {
        std::vector<std::string> lines;
        std::string error; // empty: accepted
    } cases[] = {
        { { "MoveTimeout=0" }, "MoveTimeout=0 is not a valid value" },
        { { "Memory=lots" }, "Memory=lots is not a valid value" },
        { { "Games=2147483648" }, "Games=2147483648 is not a valid value" },
        { { "GameTimeout" }, "'GameTimeout' is no rule (KEY=VALUE)" },
        { { "[Rules]", "", "Games=3" }, "" },
    };
    // A fresh error string per case keeps the accepted case from seeing an earlier message.
    for (const auto& c : cases) {
        std::string error;
        // Sample() supplies the defaults for every key the lines leave out.
        const auto rules = ParseRulesLines(c.lines, Sample(), error);
        EXPECT_EQ(error, c.error) << c.lines.back();
        EXPECT_EQ(rules.has_value(), c.error.empty());
        // The header and the blank line are skipped: Games comes from the line, and the move limit
        // is still Sample's 1.
        if (rules) {
            EXPECT_EQ(rules->gamesPerPair, 3);
            EXPECT_EQ(rules->moveLimitS, 1);
        }
    }
}

// A gauntlet, a sequential test, draws by stones and brains kept between games: kept in the
// file only when set, and off in a file without them whatever the defaults say.
TEST(TournamentRulesTest, BrainAuthorRulesAreWrittenOnlyWhenSetAndMissingMeansOff)
{
    // Every author rule is set, so each one must be written and read back.
    TournamentRules authors = Sample();
    authors.gauntlet = true;
    authors.sprtOn = true;
    authors.sprt = SprtBounds { -1, 4, 0.1, 0.2 };
    authors.drawAfterStones = 120;
    authors.reuseBrains = true;
    TempDir folder;
    SaveTournamentRules(folder.path(), authors);
    std::string error;
    const auto loaded = LoadTournamentRules(folder.path(), {}, error);
    ASSERT_TRUE(loaded) << error;
    EXPECT_EQ(*loaded, authors);
    // The author keys follow the base keys, and the bounds are written in SprtBoundsText's form.
    EXPECT_EQ(ReadBytes(folder.file(RulesFileName)),
        "[Rules]\r\nMoveTimeout=1\r\nTolerance=250\r\nGameTimeout=60\r\nMemory=off\r\nGames=4\r\n"
        "Gauntlet=on\r\nSprt=" + SprtBoundsText(authors.sprt) + "\r\nDrawAfter=120\r\nReuseBrains=on\r\n");

    // With every author rule on as the defaults, lines that omit them still parse with all of them
    // off.
    const auto plain = ParseRulesLines(RulesLines(Sample()), authors, error);
    ASSERT_TRUE(plain) << error;
    EXPECT_EQ(*plain, Sample());

    // Each of these values is refused, and the message quotes the whole line.
    for (const std::string bad : { "Gauntlet=yes", "Sprt=elo0=5 elo1=0", "DrawAfter=4", "ReuseBrains=1" }) {
        EXPECT_FALSE(ParseRulesLines({ bad }, Sample(), error)) << bad;
        EXPECT_EQ(error, bad + " is not a valid value");
    }
    TournamentRules asked = authors;
    asked.drawAfterStones = 0;
    // A stone limit of 0 is described as off.
    EXPECT_EQ(DescribeDifferences(RuleDifferences(authors, asked)), "draw after 120 stones, asked off");
}

TEST(TournamentRulesTest, DifferencesNameTheRuleAndBothValues)
{
    TournamentRules asked = Sample();
    asked.moveLimitS = 5;
    asked.memoryLimitOn = true;
    asked.memoryLimitMB = 350;
    // The memory size appears only because the asked limit is on.
    const auto differences = RuleDifferences(Sample(), asked);
    ASSERT_EQ(differences.size(), 2u);
    EXPECT_EQ(differences[0].option, "--move-timeout");
    // The differences come in rule order, joined by "; ", each giving the file's value first and
    // the asked value second.
    EXPECT_EQ(DescribeDifferences(differences), "move limit 1 s, asked 5 s; memory limit off, asked 350 MB");
    // Equal rules give no differences.
    EXPECT_TRUE(RuleDifferences(Sample(), Sample()).empty());
}

} // namespace
} // namespace korvane::test
