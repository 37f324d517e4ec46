/*
 * Checks the rule referee and the opening notation. Positions are drawn as rows of characters onto
 * a 15 x 15 StoneGrid. JudgeMove then says, under freestyle, standard or renju, whether a stone of
 * one colour at the marked point wins, which foul it commits and which row of five wins.
 * ForbiddenForBlack, ForbiddenPoints and CanStillWin answer the renju and draw questions.
 * ParseOpeningLine turns three notations into absolute points and names what is wrong with a bad
 * line.
 */
#include "core/opening_notation.h"
#include "core/rule_referee.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvane {
namespace {

    // A position drawn as rows: 'x' black, 'o' white, '*' the point to judge, anything else
    // empty. The drawing stands at (2, 2) of a 15 x 15 board, away from the edges.
    struct Drawing {
        StoneGrid grid { 15 };
        Move point;
    };

    // The row index is y and the character index is x, both shifted by 2. Without a '*', the point
    // stays a default Move.
    Drawing Draw(const std::vector<std::string>& rows)
    {
        Drawing d;
        for (int y = 0; y < int(rows.size()); ++y)
            for (int x = 0; x < int(rows[y].size()); ++x) {
                const char c = rows[y][x];
                if (c == 'x')
                    d.grid.Set(x + 2, y + 2, Stone::Black);
                else if (c == 'o')
                    d.grid.Set(x + 2, y + 2, Stone::White);
                else if (c == '*')
                    d.point = Move { x + 2, y + 2 };
            }
        return d;
    }

    struct RenjuCase {
        const char* name;
        std::vector<std::string> rows;
        bool wins;
        Foul foul;
    };

    TEST(RenjuReferee, JudgesBlackByTheRuleText)
    {
        // A four together with a three is allowed. A three whose completing point would itself be
        // an overline or a double three is not counted, so only one three remains. A winning five
        // stands whatever else the move forms.
        const std::vector<RenjuCase> cases {
            { "plain double three", { "......", "...x..", "...x..", ".xx*..", "......" }, false, Foul::DoubleThree },
            { "split three and three", { ".......", "...x...", "...x...", ".x.*x..", "......." }, false,
                Foul::DoubleThree },
            { "single open three", { "......", "......", "......", ".xx*..", "......" }, false, Foul::None },
            { "double four", { "....o.", "....x.", "....x.", "....x.", "oxxx*." }, false, Foul::DoubleFour },
            { "four and three", { ".......", "...x...", "...x...", "...x...", ".xx*...", "...o..." }, false,
                Foul::None },
            { "overline", { "xxx*xx" }, false, Foul::Overline },
            { "four-four on one line", { ".x.x*x.x." }, false, Foul::DoubleFour },
            { "straight four is one four", { "..xx*x..", "........" }, false, Foul::None },
            { "three blocked at one end", { ".........", "....x....", "....x....", ".oxx*....", "........." },
                false, Foul::None },
            { "completing point makes an overline", { "..........", "....x.....", "....x.....",
                  ".o.x*x..x.", ".........." }, false, Foul::None },
            { "same without the overline", { "..........", "....x.....", "....x.....", ".o.x*x....",
                  ".........." }, false, Foul::DoubleThree },
            { "completing point is itself a double three",
                { "........", "...x..x.", "...x.x..", "..x*.x..", "....x...", "....x...", "........" }, false,
                Foul::None },
            { "completing point is a single three",
                { "........", "...x....", "...x....", "..x*.x..", "....x...", "....x...", "........" }, false,
                Foul::DoubleThree },
            { "five with a double four", { ".x..x...", "..x.x...", "...xx...", "..xx*xx.", "........" }, true,
                Foul::None },
            { "exact five with an overline elsewhere", { "...x...", "...x...", "...x...", ".xx*xx.", "...x...",
                  "...x...", "......." }, true, Foul::None },
        };
        for (const RenjuCase& c : cases) {
            Drawing d = Draw(c.rows);
            const MoveVerdict verdict = JudgeMove(d.grid, GameRule::Renju, d.point.x, d.point.y, Stone::Black);
            EXPECT_EQ(verdict.wins, c.wins) << c.name;
            EXPECT_EQ(FoulName(verdict.foul), std::string(FoulName(c.foul))) << c.name;
            // ForbiddenForBlack agrees with JudgeMove's foul, except that a winning move is never
            // reported as forbidden.
            EXPECT_EQ(ForbiddenForBlack(d.grid, d.point.x, d.point.y), c.wins ? Foul::None : c.foul) << c.name;
        }
    }

    TEST(RuleReferee, RowsThatWinUnderEachRule)
    {
        struct Case {
            const char* name;
            std::string row;
            GameRule rule;
            Stone colour;
            bool wins;
        };
        // An overline wins in freestyle, never in standard, and in renju only for white.
        const std::vector<Case> cases {
            { "freestyle five", "xx*xx", GameRule::Freestyle, Stone::Black, true },
            { "freestyle overline", "xx*xxx", GameRule::Freestyle, Stone::Black, true },
            { "standard five", "oo*oo", GameRule::Standard, Stone::White, true },
            { "standard overline of white", "oo*ooo", GameRule::Standard, Stone::White, false },
            { "standard overline of black", "xx*xxx", GameRule::Standard, Stone::Black, false },
            { "renju overline of white", "oo*ooo", GameRule::Renju, Stone::White, true },
            { "renju five of white", "oo*oo", GameRule::Renju, Stone::White, true },
            { "renju four of white", "oo*o.", GameRule::Renju, Stone::White, false },
        };
        for (const Case& c : cases) {
            Drawing d = Draw({ c.row });
            const MoveVerdict verdict = JudgeMove(d.grid, c.rule, d.point.x, d.point.y, c.colour);
            EXPECT_EQ(verdict.wins, c.wins) << c.name;
            EXPECT_EQ(verdict.foul, Foul::None) << c.name;
        }
        // Nothing is forbidden outside renju: the overline of black in standard is an ordinary move.
        Drawing d = Draw({ "xxx*xx" });
        EXPECT_EQ(JudgeMove(d.grid, GameRule::Standard, d.point.x, d.point.y, Stone::Black).foul, Foul::None);
    }

    TEST(RuleReferee, WinningRowIsReportedInOrder)
    {
        Drawing d = Draw({ "xx*xx" });
        const MoveVerdict verdict = JudgeMove(d.grid, GameRule::Freestyle, d.point.x, d.point.y, Stone::Black);
        ASSERT_TRUE(verdict.wins);
        // The drawing's offset of 2 puts the five at x = 2 to 6 on y = 2, reported from left to
        // right.
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(verdict.row[i], (std::array<int, 2> { 2 + i, 2 }));
        EXPECT_EQ(d.grid.At(d.point.x, d.point.y), Stone::Empty) << "the grid is left as it was";
    }

    // An 8 x 8 board where every row of five holds both colours, except row 3, set to row.
    StoneGrid BlockedBoardWithRow(const std::string& row)
    {
        // The (x + 2y) % 4 < 2 fill gives runs of two per colour along rows and alternation down
        // columns before row 3 is replaced.
        StoneGrid grid(8);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                grid.Set(x, y, (x + 2 * y) % 4 < 2 ? Stone::Black : Stone::White);
        for (int x = 0; x < 8; ++x)
            grid.Set(x, 3, row[x] == 'x' ? Stone::Black : row[x] == 'o' ? Stone::White : Stone::Empty);
        return grid;
    }

    TEST(RuleReferee, TieProofKnowsThatAnExactFiveCannotGrowFromAnOverline)
    {
        // Four free points between two black stones: only a row of six can come of them.
        const StoneGrid black = BlockedBoardWithRow("ox....xo");
        // Filling x = 2 to 5 gives black a row from 1 to 6, six long, which wins only in
        // freestyle. White has no five-point window in row 3 that avoids both black stones.
        EXPECT_TRUE(CanStillWin(black, GameRule::Freestyle, Stone::Black));
        EXPECT_FALSE(CanStillWin(black, GameRule::Standard, Stone::Black));
        EXPECT_FALSE(CanStillWin(black, GameRule::Renju, Stone::Black));
        EXPECT_FALSE(CanStillWin(black, GameRule::Renju, Stone::White));
        const StoneGrid white = BlockedBoardWithRow("xo....ox");
        // With the colours swapped, white's row of six wins only under renju.
        EXPECT_TRUE(CanStillWin(white, GameRule::Renju, Stone::White)) << "white wins by an overline in renju";
        EXPECT_FALSE(CanStillWin(white, GameRule::Standard, Stone::White));
        EXPECT_FALSE(CanStillWin(BlockedBoardWithRow("xoxoxoxo"), GameRule::Freestyle, Stone::Black));
    }

    TEST(RuleReferee, ForbiddenPointsOfAPositionAndTheReason)
    {
        Drawing d = Draw({ "......", "...x..", "...x..", ".xx*..", "......" });
        // Only the judged point is forbidden in the double-three drawing. The reason text gives
        // the point in brackets and the foul name in parentheses.
        const auto points = ForbiddenPoints(d.grid);
        ASSERT_EQ(points.size(), 1u);
        EXPECT_EQ(points[0].x, d.point.x);
        EXPECT_EQ(points[0].y, d.point.y);
        EXPECT_EQ(ForbiddenMoveReason(7, 7, Foul::DoubleThree), "move [7,7] is forbidden for black (double three)");
    }

    TEST(OpeningNotation, TheThreeNotationsGiveTheSameStones)
    {
        const std::vector<Move> expected { { 7, 7 }, { 8, 6 }, { 9, 8 } };
        // Offsets count from the centre, size / 2: 7 on a 15 board and 10 on a 20 board. Letters
        // count columns from a = 0, and the number is y + 1, so h8 is [7,7]. Brackets give
        // absolute points, and letter case and spaces do not matter.
        for (const char* line : { "0,0, 1,-1, 2,1", "h8i7j9", "H8 I7 J9", "[7,7][8,6][9,8]", " [ 7, 7] [8,6][9,8] " }) {
            const ParsedOpening parsed = ParseOpeningLine(line, 15, GameRule::Renju);
            EXPECT_EQ(parsed.error, "") << line;
            EXPECT_EQ(parsed.stones, expected) << line;
        }
        EXPECT_EQ(BracketOpening(expected), "[7,7][8,6][9,8]");
        EXPECT_EQ(ParseOpeningLine("0,0", 20, GameRule::Freestyle).stones, (std::vector<Move> { { 10, 10 } }));
    }

    TEST(OpeningNotation, BadLinesSayWhatIsWrong)
    {
        struct Case {
            const char* line;
            int size;
            const char* error;
        };
        // Stones are counted from 1, and errors show absolute points. '8,0' from centre 7 and
        // column letter 'p' both land on x = 15, off a board that ends at 14. Stone 9 at (6, 7)
        // joins the first, third, fifth and seventh stones, at x = 7 to 10 of row 7, into a five.
        const std::vector<Case> cases {
            { "0,0, 8,0", 15, "stone 2 [15,7] is off the 15 x 15 board" },
            { "h8 p8", 15, "stone 2 [15,7] is off the 15 x 15 board" },
            { "[7,7][8,8][7,7]", 15, "stone 3 [7,7] repeats a point" },
            { "0,0, 0,1, 1,0, 1,1, 2,0, 2,1, 3,0, 3,1, -1,0", 15, "stone 9 [6,7] completes a five" },
            { "0,0, 1", 15, "not an opening" },
            { "h8 9", 15, "not an opening" },
            { "[7,7][8", 15, "not an opening" },
            { "", 15, "not an opening" },
        };
        for (const Case& c : cases) {
            const ParsedOpening parsed = ParseOpeningLine(c.line, c.size, GameRule::Freestyle);
            // Only the start of the error text is matched, and any error leaves no stones.
            EXPECT_EQ(parsed.error.rfind(c.error, 0), 0u) << c.line << " -> " << parsed.error;
            EXPECT_TRUE(parsed.stones.empty()) << c.line;
        }
    }

} // namespace
} // namespace korvane
