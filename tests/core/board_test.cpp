/*
 * Checks the board helpers on a board indexed [x][y] with coordinates 0 to 19 by default.
 * IsFreeCell answers false off the board, while CellAt throws RangeError there. ClearMarks wipes
 * marks but not scores, and the move texts pad to fixed widths. ParseMoveLine reads two or three
 * comma fields into int8 coordinates and an int32 time, and leaves its outputs unwritten whenever
 * it fails.
 */
#include "core/board.h"
#include "core/int_text.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

    TEST(Board, IsFreeCellCornersOutsideAndOccupied)
    {
        Board board {};
        EXPECT_TRUE(IsFreeCell(board, 0, 0));
        EXPECT_TRUE(IsFreeCell(board, 19, 19));
        EXPECT_TRUE(IsFreeCell(board, 0, 19));
        EXPECT_FALSE(IsFreeCell(board, -1, -1));
        EXPECT_FALSE(IsFreeCell(board, 20, 0));
        EXPECT_FALSE(IsFreeCell(board, 0, 20));
        EXPECT_FALSE(IsFreeCell(board, -1, 5));
        EXPECT_FALSE(IsFreeCell(board, 1000, -1000));
        board[19][0].Mark = 2;
        EXPECT_FALSE(IsFreeCell(board, 19, 0));
        EXPECT_TRUE(IsFreeCell(board, 0, 19)); // [x][y], not [y][x]
    }

    TEST(Board, CellAtChecksBothCoordinates)
    {
        Board board {};
        CellAt(board, 3, 17).Mark = 1;
        EXPECT_EQ(board[3][17].Mark, 1);
        EXPECT_EQ(&CellAt(board, 19, 19), &board[19][19]);
        // Unlike IsFreeCell, CellAt treats an out-of-range coordinate on either axis as an error,
        // not as a false answer.
        EXPECT_THROW(CellAt(board, 20, 0), RangeError);
        EXPECT_THROW(CellAt(board, 0, 20), RangeError);
        EXPECT_THROW(CellAt(board, -1, 0), RangeError);
        EXPECT_THROW(CellAt(board, 0, -1), RangeError);
    }

    TEST(Board, ClearMarksEmptiesEveryCellAndKeepsScores)
    {
        Board board {};
        for (int x = 0; x < DefaultBoardSize; ++x)
            for (int y = 0; y < DefaultBoardSize; ++y)
                board[x][y] = BoardCell { static_cast<StoneMark>(1 + (x + y) % 2), 77, { 5, 6 } };
        ClearMarks(board);
        for (int x = 0; x < DefaultBoardSize; ++x)
            for (int y = 0; y < DefaultBoardSize; ++y) {
                EXPECT_TRUE(IsFreeCell(board, x, y));
                EXPECT_EQ(board[x][y].Score, 77);
            }
    }

    TEST(Board, MoveAndMarkTexts)
    {
        EXPECT_FALSE(Move {}.IsReal());
        EXPECT_TRUE((Move { 0, 0 }.IsReal()));
        EXPECT_EQ(MarkChar(0), '-');
        EXPECT_EQ(MarkChar(1), 'x');
        EXPECT_EQ(MarkChar(2), 'o');
        // The move number is right-aligned to three places and each coordinate to two, so 1
        // becomes '  1.' and 9 becomes ' 9'. A record line has no padding at all.
        EXPECT_EQ(FormatMoveListLine(1, 1, 9, 10), "  1. x [ 9,10]");
        EXPECT_EQ(FormatMoveListLine(400, 2, 0, 19), "400. o [ 0,19]");
        EXPECT_EQ(FormatMoveListLine(12, 0, -1, -1), " 12. - [-1,-1]");
        EXPECT_EQ(FormatRecordLine(10, 9, 1500), "10,9,1500");
        EXPECT_EQ(FormatRecordLine(0, 0, 0), "0,0,0");
    }

    struct ParseCase {
        const char* line;
        int x, y, t;
    };

    TEST(Board, ParseMoveLineAcceptsTwoAndThreeFields)
    {
        // Spaces before a field are skipped, a missing third field gives a time of 0, and '$' or
        // '0x' mark hex ('$A' is 10, '0x0B' is 11, '$10' is 16). 127 and -128 are the int8 limits.
        const ParseCase cases[] = {
            { "3,4", 3, 4, 0 },
            { "3,4,1500", 3, 4, 1500 },
            { " 5, 6", 5, 6, 0 },
            { "19,0, 7", 19, 0, 7 },
            { "-1,-1,0", -1, -1, 0 },
            { "127,-128", 127, -128, 0 },
            { "$A,0x0B,$10", 10, 11, 16 },
        };
        for (const auto& c : cases) {
            // The outputs start at 99, so a time of 0 proves the parser writes t even when the
            // line has only two fields.
            std::int8_t x = 99, y = 99;
            std::int32_t t = 99;
            ASSERT_TRUE(ParseMoveLine(c.line, x, y, t)) << c.line;
            EXPECT_EQ(x, c.x) << c.line;
            EXPECT_EQ(y, c.y) << c.line;
            EXPECT_EQ(t, c.t) << c.line;
        }
    }

    TEST(Board, ParseMoveLineFailuresLeaveOutputsUntouched)
    {
        std::int8_t x = 7, y = 8;
        std::int32_t t = 9;
        // Text without a comma, empty text included, is refused by returning false rather than by
        // throwing.
        EXPECT_FALSE(ParseMoveLine("34", x, y, t));
        EXPECT_FALSE(ParseMoveLine("", x, y, t));
        EXPECT_THROW(ParseMoveLine("a,b", x, y, t), ConversionError);
        EXPECT_THROW(ParseMoveLine("3,b", x, y, t), ConversionError);
        EXPECT_THROW(ParseMoveLine("3,4,", x, y, t), ConversionError);
        EXPECT_THROW(ParseMoveLine("3,4,5,6", x, y, t), ConversionError);
        // A trailing carriage return counts as a bad field, so lines must reach the parser with
        // their line ends stripped.
        EXPECT_THROW(ParseMoveLine("3,4\r", x, y, t), ConversionError);
        EXPECT_THROW(ParseMoveLine(",4", x, y, t), ConversionError);
        EXPECT_THROW(ParseMoveLine("300,1", x, y, t), RangeError);
        EXPECT_THROW(ParseMoveLine("1,-129,0", x, y, t), RangeError);
        EXPECT_EQ(x, 7);
        EXPECT_EQ(y, 8);
        EXPECT_EQ(t, 9);
    }

} // namespace
} // namespace korvane
