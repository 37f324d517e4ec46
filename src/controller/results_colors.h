#pragma once

// The colours of the cells of the cross table and the ranking grid.

#include "controller/controls.h"

namespace korvane {

// How one cell of a grid is painted; a crossed cell is a filled cell with a diagonal line and
// no text.
struct CellColors {
    Rgb text = 0;
    Rgb background = 0;
    bool crossed = false;

    bool operator==(const CellColors&) const = default;
};

namespace gridcolors {
constexpr Rgb White = MakeRgb(255, 255, 255);
constexpr Rgb Black = MakeRgb(0, 0, 0);
constexpr Rgb Red = MakeRgb(255, 0, 0);
constexpr Rgb Silver = MakeRgb(192, 192, 192);
constexpr Rgb Gray = MakeRgb(128, 128, 128);
constexpr Rgb Navy = MakeRgb(0, 0, 128);
} // namespace gridcolors

// Colours of a cell of the cross table with rowCount rows.
CellColors ResultsCellColors(int col, int row, int rowCount);
// Colours of a row of the ranking grid with rowCount rows.
CellColors RankingCellColors(int row, int rowCount);

} // namespace korvane
