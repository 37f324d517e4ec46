/*
 * Plays games under a league of board size and rule. It checks how Renju, Standard and Freestyle
 * score fives, overlines and black's forbidden moves. It also checks what the brains are told of
 * size and rule, and play out to the edges of small and large boards. SetLeague changes only the
 * settings the next Play uses, and Told searches the game's dialogue text.
 */
#include "core/text_util.h"
#include "game/game_model_test.h"

namespace korvane::test {
namespace {

using Kind = GameOutcome::Kind;

class LeagueGameTest : public GameModelTest {
protected:
    void SetLeague(int size, GameRule rule) { settings.league = League { size, rule }; }
    bool Told(const std::string& line) const { return game->DialogueText().find(line) != std::string::npos; }
};

// Black (side 1, moving first) and white play their plans on a 15 x 15 board.
struct RuleCase {
    const char* what;
    GameRule rule;
    std::string black;
    std::string white;
    Kind kind;
    int winner;
    int moves; // 0: more than 11
    const char* reason;
};

TEST_F(LeagueGameTest, EachRuleScoresFoulsAndOverlinesWithTheReason)
{
    // White's stones are spaced two apart along x = 14 and x = 12, far from black's lines, so
    // white neither makes a five nor blocks one.
    const std::string quietWhite = Plan("14,0;14,2;14,4;14,6;14,8;14,10;12,0;12,2");
    // The sixth stone at 3,7 joins 0 to 2 and 4 to 5 into six in a row.
    const std::string overline = Plan("0,7;1,7;2,7;4,7;5,7;3,7");
    // Outcome moves leave out the forbidden move. Black's fifth stone would be move 9, but the
    // double three counts 8. The overline on move 11 counts 10, and the double four on move 13
    // counts 12.
    const RuleCase cases[] = {
        { "renju double three", GameRule::Renju, Plan("5,7;6,7;7,5;7,6;7,7"), quietWhite, Kind::Error, 2, 8,
            "move [7,7] is forbidden for black (double three)" },
        { "renju overline of black", GameRule::Renju, overline, quietWhite, Kind::Error, 2, 10,
            "move [3,7] is forbidden for black (overline)" },
        { "renju double four", GameRule::Renju, Plan("4,7;5,7;6,7;7,4;7,5;7,6;7,7"),
            Plan("3,7;7,3;14,0;14,2;14,4;14,6"), Kind::Error, 2, 12,
            "move [7,7] is forbidden for black (double four)" },
        { "renju overline of white", GameRule::Renju, Plan("7,14;9,14;11,14;13,14;7,12;9,12"),
            Plan("0,0;1,0;2,0;4,0;5,0;3,0"), Kind::Five, 2, 12, "" },
        { "renju exact five of black", GameRule::Renju, Plan("0,7;1,7;2,7;3,7;4,7"), quietWhite, Kind::Five, 1, 9,
            "" },
        { "standard overline plays on", GameRule::Standard, overline, quietWhite, Kind::None, 0, 0, "" },
        { "standard exact five", GameRule::Standard, Plan("0,7;1,7;2,7;3,7;4,7"), quietWhite, Kind::Five, 1, 9, "" },
        { "freestyle overline", GameRule::Freestyle, overline, quietWhite, Kind::Five, 1, 11, "" },
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.what);
        SetLeague(15, c.rule);
        ASSERT_TRUE(Play(Between(c.black, c.white)));
        const GameOutcome& outcome = Outcome();
        // A moves value of 0 marks the Standard overline case, which checks only that the game
        // went on past it.
        if (c.moves == 0) {
            EXPECT_GT(outcome.moves, 11) << "the overline ended the game";
            continue;
        }
        EXPECT_EQ(outcome.kind, c.kind) << outcome.errorText;
        EXPECT_EQ(outcome.winner, c.winner);
        EXPECT_EQ(outcome.moves, c.moves);
        EXPECT_EQ(outcome.lossReason, c.reason);
        // A non-empty reason must also appear in the error text.
        if (*c.reason) {
            EXPECT_NE(outcome.errorText.find(c.reason), std::string::npos) << outcome.errorText;
        }
    }
}

TEST_F(LeagueGameTest, BrainsAreToldTheSizeAndTheRuleAfterTheOtherInfoLines)
{
    SetLeague(15, GameRule::Renju);
    ASSERT_TRUE(Play(Between(Plan("0,7;1,7;2,7;3,7;4,7"), Plan("14,0;14,2;14,4;14,6"))));
    EXPECT_TRUE(Told("START 15"));
    const std::string dialogue = game->DialogueText();
    const auto folder = dialogue.find("INFO folder");
    // Renju is told as rule 4, after INFO folder and before BEGIN.
    const auto rule = dialogue.find("INFO rule 4");
    ASSERT_NE(rule, std::string::npos) << dialogue;
    EXPECT_LT(folder, rule);
    EXPECT_LT(rule, dialogue.find("BEGIN"));
    SetLeague(15, GameRule::Standard);
    ASSERT_TRUE(Play(Between(Plan("0,7;1,7;2,7;3,7;4,7"), Plan("14,0;14,2;14,4;14,6"))));
    EXPECT_TRUE(Told("INFO rule 1"));
    SetLeague(20, GameRule::Freestyle);
    ASSERT_TRUE(Play(Between(Plan("0,7;1,7;2,7;3,7;4,7"), Plan("14,0;14,2;14,4;14,6"))));
    EXPECT_TRUE(Told("START 20"));
    // Freestyle gets no rule line at all.
    EXPECT_FALSE(Told("INFO rule"));
}

TEST_F(LeagueGameTest, ABrainThatCannotPlayTheSizeLosesWithItsAnswer)
{
    SetLeague(15, GameRule::Freestyle);
    // The answer of pbrain-test-instant, as side 2, names only a board of size 20 and becomes its
    // loss reason, so side 1 wins.
    ASSERT_TRUE(Play(Between(Plan("0,7;1,7"), "pbrain-test-instant")));
    EXPECT_EQ(Outcome().kind, Kind::Error) << Outcome().errorText;
    EXPECT_EQ(Outcome().winner, 1);
    EXPECT_NE(Outcome().lossReason.find("only a board of size 20"), std::string::npos) << Outcome().lossReason;
}

TEST_F(LeagueGameTest, SmallAndLargeBoardsPlayToTheirEdges)
{
    for (int size : { 5, 32 }) {
        SCOPED_TRACE(size);
        SetLeague(size, GameRule::Freestyle);
        const int edge = size - 1;
        // On size 5 the edge is 4, so side 1 fills x = 4 from y = 0 to 4. Side 2's stone at 1,4
        // leaves its own column at four.
        const std::string column = StrFormat("%d,0;%d,1;%d,2;%d,3;%d,4", edge, edge, edge, edge, edge);
        ASSERT_TRUE(Play(Between(Plan(column), Plan("0,0;0,1;0,2;0,3;1,4"))));
        EXPECT_EQ(Outcome().kind, Kind::Five) << Outcome().errorText;
        EXPECT_EQ(Outcome().winner, 1);
        EXPECT_EQ(game->board.size, size);
        EXPECT_TRUE(Told(StrFormat("START %d", size)));
    }
    // A move beyond the 5 x 5 board is off it, though it lies on the larger ones.
    SetLeague(5, GameRule::Freestyle);
    // Coordinates run from 0 to size minus 1, so 5,0 is off the 5 x 5 board.
    ASSERT_TRUE(Play(Between(Plan("5,0"), Plan("0,0"))));
    EXPECT_EQ(Outcome().lossReason, "move [5,0] is off the board");
}

TEST_F(LeagueGameTest, FilledSmallBoardIsATie)
{
    SetLeague(5, GameRule::Freestyle);
    ASSERT_TRUE(Play(Between("pbrain-plan fill:0", "pbrain-plan fill:1")));
    EXPECT_EQ(Outcome().kind, Kind::Tie) << Outcome().errorText;
    // 25 moves fill the 5 x 5 board.
    EXPECT_EQ(Outcome().moves, 25);
}

} // namespace
} // namespace korvane::test
