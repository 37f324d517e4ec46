#pragma once

// The widget of a string grid: a table view over the grid's cells that follows single cell
// changes, sizes and column widths, painted cell by cell with the colours a colour function
// gives (or plainly without one). Main thread only.

#include "controller/controls.h"
#include "controller/results_colors.h"

#include <QPoint>
#include <functional>

class QTableView;

namespace korvane {

// Colours of the cell (col, row) of a grid with rowCount rows.
using GridCellColors = std::function<CellColors(int col, int row, int rowCount)>;

// textOffset is where the text starts inside its cell.
QTableView* MakeWidget(
    StringGrid& grid, GridCellColors colors = {}, QPoint textOffset = QPoint(2, 1));

} // namespace korvane
