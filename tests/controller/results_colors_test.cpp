/*
 * Checks the pure colouring rules of the result grids. ResultsCellColors picks a cell's colours
 * and flag from its column, its row and the grid's row count. RankingCellColors picks them from
 * the row and the length of the list.
 */
#include "controller/results_colors.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

TEST(ResultsColors, CrossTableColoursByRow)
{
    using namespace gridcolors;
    // Rows 0 to 3 are the header row and the three brain rows; each case picks a cell from one of
    // these bands.
    const int rows = 10; // three brains: rows 4 .. 9 are the summary rows
    struct Case {
        int col, row;
        CellColors colors;
    };
    // Each case pairs a cell with the CellColors it must get; the streamed column and row name the
    // case that fails.
    for (const Case& c : {
             Case { 0, 0, { White, Navy, true } },
             Case { 2, 2, { White, Navy, true } },
             Case { 2, 0, { White, Navy, false } },
             Case { 0, 3, { White, Navy, false } },
             Case { 1, 2, { Navy, Silver, false } },
             Case { 1, 3, { Navy, White, false } },
             Case { 2, 4, { White, Red, false } },
             Case { 0, 4, { White, Red, false } },
             Case { 3, 5, { Silver, Black, false } },
             Case { 1, 6, { White, Gray, false } },
             Case { 0, 6, { White, Gray, false } },
             Case { 2, 7, { Silver, Black, false } },
             Case { 2, 9, { Silver, Black, false } },
         })
        EXPECT_EQ(ResultsCellColors(c.col, c.row, rows), c.colors) << c.col << "," << c.row;
}

TEST(ResultsColors, RankingRowsTurnFromRedToYellow)
{
    using namespace gridcolors;
    EXPECT_EQ(RankingCellColors(0, 8), (CellColors { White, Black, false }));
    // The second channel grows by 32 per row minus one: row 1 gives 31, row 2 gives 63 and row 7
    // gives 223.
    EXPECT_EQ(RankingCellColors(1, 8), (CellColors { White, MakeRgb(255, 31, 0), false }));
    // With 8 rows, the white text stops at row 2, since 8 / 3 is 2 in integer arithmetic.
    EXPECT_EQ(RankingCellColors(2, 8), (CellColors { Black, MakeRgb(255, 63, 0), false }));
    EXPECT_EQ(RankingCellColors(7, 8), (CellColors { Black, MakeRgb(255, 223, 0), false }));
    // Long lists keep white text for the first third.
    EXPECT_EQ(RankingCellColors(9, 30).text, White);
    // 30 / 3 is 10, so rows 0 to 9 keep white text and row 10 is the first with black.
    EXPECT_EQ(RankingCellColors(10, 30).text, Black);
}

} // namespace
} // namespace korvane
