/*
 * Plays short scripted games to check how a row of five or more ends a game, and how a full or
 * hopeless board ends it as a tie. FiveAndTieTest adds a FiveWatcher observer in SetUp, so the
 * five each game reports is captured. The tests then read the outcome, the board and each slot's
 * win counts. Those counts add up across the games of one fixture.
 */
#include "game/game_model_test.h"

namespace korvane::test {
namespace {

using Kind = GameOutcome::Kind;

class FiveAndTieTest : public GameModelTest {
protected:
    // Keeps only the latest five and its mark; count tells how many fives were reported in all.
    struct FiveWatcher : GameObserver {
        void onFive(const FiveCells& five, StoneMark mark) override
        {
            cells = five;
            this->mark = mark;
            ++count;
        }
        FiveCells cells;
        StoneMark mark = 0;
        int count = 0;
    };

    void SetUp() override
    {
        GameModelTest::SetUp();
        game->AddObserver(&fives);
    }

    FiveWatcher fives;
};

struct FiveCase {
    const char* what;
    std::string first;
    std::string second;
    int startingSide;
    int winner;
    int moves;
    Move last;
};

TEST_F(FiveAndTieTest, FiveOrMoreInARowWinsForTheMover)
{
    // Side 1's fifth stone in the row is move 9. Six in a row closes its gap at 4,0 on move 11. On
    // the edge, side 2's fifth stone is move 10. When side 2 starts, its fifth diagonal stone is
    // move 9.
    const FiveCase cases[] = {
        { "row", Plan("3,10;4,10;5,10;6,10;7,10"), Plan("3,12;4,12;5,12;6,12;8,12"), 1, 1, 9,
            { 7, 10 } },
        { "six in a row", Plan("0,0;1,0;2,0;3,0;5,0;4,0"), Plan("0,5;1,5;2,5;10,10;12,12;14,14"), 1,
            1, 11, { 4, 0 } },
        { "column on the edge, second side", Plan("0,10;2,10;4,10;6,10;8,10;10,10"),
            Plan("19,15;19,16;19,17;19,18;19,19"), 1, 2, 10, { 19, 19 } },
        { "diagonal from the corner, side 2 starts", Plan("5,5;5,7;5,9;5,11"),
            Plan("19,0;18,1;17,2;16,3;15,4"), 2, 2, 9, { 15, 4 } },
    };
    for (const FiveCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Win counts carry over from earlier cases, so each case compares only its own difference.
        const PlayerSlot before = game->PlayerSlots[c.winner];
        ASSERT_TRUE(Play(Between(c.first, c.second, c.startingSide)));
        const GameOutcome& outcome = Outcome();
        EXPECT_EQ(outcome.kind, Kind::Five);
        EXPECT_EQ(outcome.winner, c.winner);
        EXPECT_EQ(outcome.mover, c.winner);
        EXPECT_EQ(outcome.moves, c.moves);
        EXPECT_EQ(outcome.errorText, "");
        EXPECT_EQ(game->LastMove, c.last);
        EXPECT_EQ(game->board[c.last.x][c.last.y].Mark, game->MarkOfSide(c.winner));
        EXPECT_FALSE(game->Running());

        // The five reported is the winner's, through the last stone.
        EXPECT_EQ(fives.mark, game->MarkOfSide(c.winner));
        int throughLast = 0;
        for (const Move& cell : fives.cells.cells) {
            EXPECT_EQ(game->board[cell.x][cell.y].Mark, fives.mark) << cell.x << "," << cell.y;
            // The bool adds 1 for the cell that is the last move. Exactly one such cell means the
            // five runs through it, even in the six-stone row.
            throughLast += cell == c.last;
        }
        EXPECT_EQ(throughLast, 1);

        // An odd last move is the starting side's: its win counts as a win with the first move.
        const PlayerSlot& after = game->PlayerSlots[c.winner];
        // 9 moves gives 1 here and 0 on the next check; 10 moves gives the reverse.
        EXPECT_EQ(after.P1Win - before.P1Win, c.moves % 2);
        EXPECT_EQ(after.P2Win - before.P2Win, 1 - c.moves % 2);
    }
    EXPECT_EQ(fives.count, 4);
}

TEST_F(FiveAndTieTest, FullBoardAndHopelessBoardAreTies)
{
    // Two "fillgaps" brains leave no five possible after move 320 and fill the board without one.
    for (bool breakOnTie : { false, true }) {
        SCOPED_TRACE(breakOnTie ? "break on tie" : "full board");
        settings.breakOnTie = breakOnTie;
        const std::size_t stonesBefore = recorder.stones.size();
        const PlayerSlot first = game->PlayerSlots[1];
        const PlayerSlot second = game->PlayerSlots[2];
        // Allows 60 s, as a full board takes 400 moves.
        ASSERT_TRUE(Play(Between("pbrain-plan fillgaps:0", "pbrain-plan fillgaps:1"), 60000));
        const GameOutcome& outcome = Outcome();
        EXPECT_EQ(outcome.kind, Kind::Tie);
        EXPECT_EQ(outcome.winner, 0);
        EXPECT_EQ(outcome.moves, 400) << "a proven tie counts as a full board";
        const std::size_t stones = recorder.stones.size() - stonesBefore;
        // With the break, the game stops somewhere in moves 301 to 320, yet it still counts 400
        // moves.
        if (breakOnTie) {
            EXPECT_GT(stones, 300u) << "the test begins after move 300";
            EXPECT_LE(stones, 320u);
        } else {
            EXPECT_EQ(stones, 400u);
        }
        // One record line per stone, plus the two leading name lines.
        EXPECT_EQ(game->Record().Lines().size(), stones + 2);
        // A tie adds no win to either slot.
        EXPECT_EQ(
            game->PlayerSlots[1].P1Win + game->PlayerSlots[1].P2Win, first.P1Win + first.P2Win);
        EXPECT_EQ(
            game->PlayerSlots[2].P1Win + game->PlayerSlots[2].P2Win, second.P1Win + second.P2Win);
    }
}

} // namespace
} // namespace korvane::test
