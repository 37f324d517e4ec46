/*
 * Checks EvaluateCell and NoCellScores on boards built by hand. EvaluateCell judges one cell for
 * one mark, 1 or 2. It returns true when a stone there would make five, with FiveCells filled with
 * the last five found in its scan. It writes SideScore[0] for the given mark, SideScore[1] for the
 * other mark and Score as their sum, but an occupied cell gets only Score -1000000. NoCellScores
 * walks the cells x first, then y, writing each empty cell's score, and returns false at the first
 * positive one.
 */
#include "core/evaluator.h"
#include "core/int_text.h"

#include <gtest/gtest.h>

#include <climits>
#include <initializer_list>
#include <vector>

namespace korvane {
namespace {

    struct Stone {
        int x, y;
        StoneMark mark;
    };

    class Evaluator : public ::testing::Test {
    protected:
        // The pattern tables are built once for the whole suite, before any test evaluates a cell.
        static void SetUpTestSuite() { BuildPatternTables(); }

        static Board boardWith(std::initializer_list<Stone> stones)
        {
            Board board {};
            for (const auto& s : stones)
                board[s.x][s.y].Mark = s.mark;
            return board;
        }

        // Copies the five reported cells into a vector so that a whole row compares in one
        // EXPECT_EQ.
        static std::vector<Move> fiveOf(const FiveCells& five)
        {
            return { five.cells.begin(), five.cells.end() };
        }

        // 301 stones, empty cells where (x + y) % 4 == 0 apart from (0, 0); every window through
        // an empty cell holds both marks.
        static Board blockedBoard()
        {
            Board board {};
            // Along a row the marks run 1, 1, 2, 2: for y = 0 and x = 0 to 3, (x + 2y) % 4 is 0,
            // 1, 2, 3. Down a column the marks alternate, and both diagonals give 1, 2, 2, 1.
            for (int x = 0; x < DefaultBoardSize; ++x)
                for (int y = 0; y < DefaultBoardSize; ++y)
                    if ((x + y) % 4 != 0 || (x == 0 && y == 0))
                        board[x][y].Mark = (x + 2 * y) % 4 < 2 ? 1 : 2;
            return board;
        }
    };

    TEST_F(Evaluator, FindsFiveAndListsItsCellsInScanOrder)
    {
        Board board = boardWith({ { 3, 10, 1 }, { 4, 10, 1 }, { 5, 10, 1 }, { 6, 10, 1 } });
        FiveCells five;
        EXPECT_TRUE(EvaluateCell(board, 7, 10, 1, &five));
        EXPECT_EQ(fiveOf(five),
            (std::vector<Move> { { 3, 10 }, { 4, 10 }, { 5, 10 }, { 6, 10 }, { 7, 10 } }));
        // The same stones are only a threat to the other side.
        FiveCells untouched;
        // Evaluated for mark 2, the same four stones are the other side's threat. The result is no
        // five, the FiveCells left as filled, and the four showing in SideScore[1].
        untouched.cells.fill(Move { 42, 42 });
        EXPECT_FALSE(EvaluateCell(board, 7, 10, 2, &untouched));
        EXPECT_EQ(untouched.cells[0], (Move { 42, 42 }));
        EXPECT_GE(board[7][10].SideScore[1], 8000);
    }

    TEST_F(Evaluator, OverlineWinsAndReportsTheLastFiveWindow)
    {
        // Stones at x = 0 to 3 and x = 5 make six once (4, 0) is filled. The report is the window
        // 1 to 5, not 0 to 4, so each later five window replaces the one before.
        Board board
            = boardWith({ { 0, 0, 2 }, { 1, 0, 2 }, { 2, 0, 2 }, { 3, 0, 2 }, { 5, 0, 2 } });
        FiveCells five;
        EXPECT_TRUE(EvaluateCell(board, 4, 0, 2, &five));
        EXPECT_EQ(fiveOf(five),
            (std::vector<Move> { { 1, 0 }, { 2, 0 }, { 3, 0 }, { 4, 0 }, { 5, 0 } }));
    }

    TEST_F(Evaluator, FiveAgainstTheFarEdge)
    {
        Board board = boardWith({ { 15, 0, 1 }, { 16, 0, 1 }, { 17, 0, 1 }, { 18, 0, 1 } });
        FiveCells five;
        EXPECT_TRUE(EvaluateCell(board, 19, 0, 1, &five));
        EXPECT_EQ(fiveOf(five),
            (std::vector<Move> { { 15, 0 }, { 16, 0 }, { 17, 0 }, { 18, 0 }, { 19, 0 } }));
        // Four in the corner column with the fifth cell at the edge.
        board = boardWith({ { 19, 16, 1 }, { 19, 17, 1 }, { 19, 18, 1 }, { 19, 19, 1 } });
        // Down a column the cells are listed by rising y, so the edge cell (19, 19) comes last.
        EXPECT_TRUE(EvaluateCell(board, 19, 15, 1, &five));
        EXPECT_EQ(five.cells[4], (Move { 19, 19 }));
    }

    TEST_F(Evaluator, FiveInSeveralDirectionsReportsTheLastInScanOrder)
    {
        // Four own stones ending next to (10, 10) in each direction.
        const std::vector<Stone> row { { 6, 10, 1 }, { 7, 10, 1 }, { 8, 10, 1 }, { 9, 10, 1 } };
        const std::vector<Stone> diagonal { { 6, 6, 1 }, { 7, 7, 1 }, { 8, 8, 1 }, { 9, 9, 1 } };
        const std::vector<Stone> column { { 10, 6, 1 }, { 10, 7, 1 }, { 10, 8, 1 }, { 10, 9, 1 } };
        const std::vector<Stone> antiDiagonal { { 14, 6, 1 }, { 13, 7, 1 }, { 12, 8, 1 },
            { 11, 9, 1 } };
        // The expected rows fix the direction order as row, diagonal, column, anti-diagonal, and
        // the last of these holding a five is reported. The anti-diagonal is listed from high x to
        // low x.
        const struct {
            std::vector<std::vector<Stone>> lines;
            std::vector<Move> expected;
        } cases[] = {
            { { row, column }, { { 10, 6 }, { 10, 7 }, { 10, 8 }, { 10, 9 }, { 10, 10 } } },
            { { column, diagonal, row },
                { { 10, 6 }, { 10, 7 }, { 10, 8 }, { 10, 9 }, { 10, 10 } } },
            { { antiDiagonal, diagonal },
                { { 14, 6 }, { 13, 7 }, { 12, 8 }, { 11, 9 }, { 10, 10 } } },
            { { antiDiagonal, column, diagonal, row },
                { { 14, 6 }, { 13, 7 }, { 12, 8 }, { 11, 9 }, { 10, 10 } } },
            { { row, diagonal }, { { 6, 6 }, { 7, 7 }, { 8, 8 }, { 9, 9 }, { 10, 10 } } },
        };
        for (const auto& c : cases) {
            Board board {};
            for (const auto& line : c.lines)
                for (const auto& s : line)
                    board[s.x][s.y].Mark = s.mark;
            FiveCells five;
            EXPECT_TRUE(EvaluateCell(board, 10, 10, 1, &five));
            EXPECT_EQ(fiveOf(five), c.expected);
        }
    }

    TEST_F(Evaluator, BrokenOrBlockedLinesAreNotFive)
    {
        // A gap at (6, 6), and in the second board an opponent stone inside the row, each keep the
        // line short of five.
        Board board = boardWith({ { 3, 3, 1 }, { 4, 4, 1 }, { 5, 5, 1 }, { 7, 7, 1 } });
        EXPECT_FALSE(EvaluateCell(board, 8, 8, 1, nullptr));
        board = boardWith({ { 0, 5, 1 }, { 1, 5, 1 }, { 2, 5, 2 }, { 3, 5, 1 }, { 4, 5, 1 } });
        EXPECT_FALSE(EvaluateCell(board, 5, 5, 1, nullptr));
    }

    TEST_F(Evaluator, OccupiedCellOnlyGetsTheOccupiedScore)
    {
        Board board = boardWith({ { 3, 10, 1 }, { 4, 10, 1 }, { 5, 10, 1 }, { 6, 10, 1 },
            { 7, 10, 2 } });
        board[7][10].SideScore[0] = 5;
        board[7][10].SideScore[1] = 6;
        FiveCells five;
        five.cells.fill(Move { 42, 42 });
        // Even with a mark-1 four leading up to it, the occupied cell returns false. It gets Score
        // -1000000 and keeps its side scores, and the caller's FiveCells stays as it was.
        EXPECT_FALSE(EvaluateCell(board, 7, 10, 1, &five));
        EXPECT_EQ(board[7][10].Score, -1000000);
        EXPECT_EQ(board[7][10].SideScore[0], 5);
        EXPECT_EQ(board[7][10].SideScore[1], 6);
        EXPECT_EQ(five.cells[0], (Move { 42, 42 }));
    }

    struct ScoreCase {
        const char* name;
        std::vector<Stone> stones;
        std::int32_t side0, side1;
    };

    // Scores worked out by hand for the cell (10, 10) and mark 1.
    TEST_F(Evaluator, HandCheckedScores)
    {
        // A window holding one own stone besides the cell counts 10. With a stone at (11, 10),
        // four row windows hold both cells (those starting at x = 7 to 10), giving 4 × 10 = 40.
        const ScoreCase cases[] = {
            { "empty board", {}, 0, 0 },
            { "single opponent stone", { { 11, 10, 2 } }, 0, 0 },
            { "single own stone: four windows of class 2", { { 11, 10, 1 } }, 40, 0 },
            { "mixed windows and lone opponent stones", { { 6, 10, 1 }, { 7, 10, 2 }, { 13, 10, 2 }, { 14, 10, 1 } }, 0,
                0 },
            { "three, then open three, then a blocked window ends the run",
                { { 8, 10, 1 }, { 9, 10, 1 }, { 13, 10, 2 } }, 100, 0 },
            { "a repeated class 3 counts once, a weaker window ends the run",
                { { 6, 10, 1 }, { 7, 10, 1 }, { 11, 10, 1 } }, 11 + 2 * 10, 0 },
            { "opponent three after own twos takes one from the opponent's class 2",
                { { 9, 10, 1 }, { 12, 10, 2 }, { 13, 10, 2 }, { 14, 10, 2 } }, 20, 1 },
            { "closed four and open three at once: times 11",
                { { 6, 10, 2 }, { 7, 10, 1 }, { 8, 10, 1 }, { 9, 10, 1 }, { 10, 8, 1 },
                    { 10, 9, 1 } },
                (2 * 10 + 100 + 102) * 11, 0 },
            { "open four and open three: no multiplier",
                { { 7, 10, 1 }, { 8, 10, 1 }, { 9, 10, 1 }, { 10, 8, 1 }, { 10, 9, 1 } },
                2 * 10 + 100 + 10000, 0 },
            { "closed four and open four: no multiplier",
                { { 6, 10, 2 }, { 7, 10, 1 }, { 8, 10, 1 }, { 9, 10, 1 }, { 10, 7, 1 },
                    { 10, 8, 1 }, { 10, 9, 1 } },
                2 * 10 + 102 + 10000, 0 },
        };
        for (const auto& c : cases) {
            Board board {};
            for (const auto& s : c.stones)
                board[s.x][s.y].Mark = s.mark;
            // The return value is not checked here. Only the scores written into the cell matter,
            // and Score must equal their sum.
            EvaluateCell(board, 10, 10, 1, nullptr);
            EXPECT_EQ(board[10][10].SideScore[0], c.side0) << c.name;
            EXPECT_EQ(board[10][10].SideScore[1], c.side1) << c.name;
            EXPECT_EQ(board[10][10].Score, c.side0 + c.side1) << c.name;
        }
    }

    // Near the edge only the windows wholly on the board count, and the edge closes a line.
    TEST_F(Evaluator, HandCheckedScoresNearTheEdge)
    {
        // At (2, 10) only the windows starting at x = 0, 1 and 2 lie wholly on the board and hold
        // the stone at (3, 10), giving 3 × 10. In the corner the one window left is closed by the
        // edge and counts 1.
        const struct {
            const char* name;
            Move cell;
            Stone stone;
            std::int32_t side0;
        } cases[] = {
            { "corner: one window, closed at the edge", { 0, 0 }, { 1, 0, 1 }, 1 },
            { "two from the edge: three windows", { 2, 10 }, { 3, 10, 1 }, 3 * 10 },
            { "bottom edge, diagonal", { 10, 19 }, { 9, 18, 1 }, 1 },
            { "right edge, anti-diagonal", { 19, 10 }, { 18, 11, 1 }, 1 },
        };
        for (const auto& c : cases) {
            Board board {};
            board[c.stone.x][c.stone.y].Mark = c.stone.mark;
            EvaluateCell(board, c.cell.x, c.cell.y, 1, nullptr);
            EXPECT_EQ(board[c.cell.x][c.cell.y].SideScore[0], c.side0) << c.name;
            EXPECT_EQ(board[c.cell.x][c.cell.y].SideScore[1], 0) << c.name;
        }
    }

    TEST_F(Evaluator, RejectsCoordinatesOffTheBoardAndBadMarks)
    {
        Board board {};
        // Coordinates off the board and marks other than 1 and 2 throw RangeError instead of being
        // ignored.
        EXPECT_THROW(EvaluateCell(board, -1, 0, 1, nullptr), RangeError);
        EXPECT_THROW(EvaluateCell(board, 0, 20, 1, nullptr), RangeError);
        EXPECT_THROW(EvaluateCell(board, 0, 0, 0, nullptr), RangeError);
        EXPECT_THROW(EvaluateCell(board, 0, 0, 3, nullptr), RangeError);
    }

    TEST_F(Evaluator, NoCellScoresOnABlockedBoard)
    {
        Board board = blockedBoard();
        int stones = 0;
        for (int x = 0; x < board.size; ++x)
            for (int y = 0; y < board.size; ++y)
                stones += board[x][y].Mark != 0;
        ASSERT_GT(stones, 300);
        // Both marks are checked, since a board can be dead for one side and still live for the
        // other.
        EXPECT_TRUE(NoCellScores(board, 1));
        EXPECT_TRUE(NoCellScores(board, 2));
        Board empty {};
        EXPECT_TRUE(NoCellScores(empty, 1)); // windows without stones count for nothing
    }

    TEST_F(Evaluator, NoCellScoresStopsAtTheFirstLiveCell)
    {
        Board board = blockedBoard();
        board[10][9].Mark = 3 - board[10][9].Mark; // opens a line for both sides
        // Every Score is preset to INT_MIN so that the scan below can tell the cells NoCellScores
        // wrote from the cells it never reached.
        for (int x = 0; x < board.size; ++x)
            for (int y = 0; y < board.size; ++y)
                board[x][y].Score = INT_MIN;
        EXPECT_FALSE(NoCellScores(board, 1));
        // In scan order: empty cells scored 0, one positive cell, then cells never visited.
        int phase = 0;
        // The walk uses the same x-then-y order. Empty cells before the first positive one must
        // hold 0, and every empty cell after it INT_MIN, which shows the function returned at
        // once.
        for (int x = 0; x < DefaultBoardSize; ++x)
            for (int y = 0; y < DefaultBoardSize; ++y) {
                if (board[x][y].Mark != 0)
                    continue;
                const std::int32_t score = board[x][y].Score;
                if (phase == 0 && score > 0)
                    phase = 1;
                else if (phase == 0)
                    EXPECT_EQ(score, 0) << x << "," << y;
                else
                    EXPECT_EQ(score, INT_MIN) << x << "," << y;
            }
        EXPECT_EQ(phase, 1);
    }

    TEST_F(Evaluator, ASmallerBoardEndsAtItsSize)
    {
        Board board {};
        // Setting size to 15 shrinks the board while the cell array keeps its storage, so (15, 7)
        // can still be marked.
        board.size = 15;
        // A stone beyond the board's edge, where a larger board would have a cell, never counts.
        board[15][7].Mark = 1;
        for (int x = 11; x <= 13; ++x)
            board[x][7].Mark = 1;
        // With (15, 7) off the board, stones at x = 11 to 13 plus (14, 7) make only four.
        EXPECT_FALSE(EvaluateCell(board, 14, 7, 1, nullptr)) << "four stones up to the edge";
        board[10][7].Mark = 1;
        FiveCells five;
        EXPECT_TRUE(EvaluateCell(board, 14, 7, 1, &five));
        EXPECT_EQ(five.cells[4], (Move { 14, 7 }));
        // Column 15 now counts as off the board for both EvaluateCell and IsFreeCell.
        EXPECT_THROW(EvaluateCell(board, 15, 7, 1, nullptr), RangeError);
        EXPECT_FALSE(IsFreeCell(board, 15, 0));
    }

} // namespace
} // namespace korvane
