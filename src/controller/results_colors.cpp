#include "controller/results_colors.h"

#include <algorithm>

namespace korvane {

CellColors ResultsCellColors(int col, int row, int rowCount)
{
    using namespace gridcolors;
    if (col == row)
        return { White, Navy, true };
    if (row == 0)
        return { White, Navy, false };
    // The six summary rows keep their colours in the header column too.
    switch (rowCount - row) {
    case 6:
        return { White, Red, false };
    case 5:
    case 3:
    case 2:
    case 1:
        return { Silver, Black, false };
    case 4:
        return { White, Gray, false };
    default:
        break;
    }
    if (col == 0)
        return { White, Navy, false };
    return { Navy, (col + row) % 2 != 0 ? Silver : White, false };
}

CellColors RankingCellColors(int row, int rowCount)
{
    using namespace gridcolors;
    if (row <= 0 || rowCount <= 0)
        return { White, Black, false };
    const Rgb background = MakeRgb(255, std::clamp(row * 255 / rowCount, 0, 255), 0);
    return { row < std::max(2, rowCount / 3) ? White : Black, background, false };
}

} // namespace korvane
