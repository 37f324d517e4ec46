#pragma once

// Texts the headless organiser prints: a table as aligned columns, the ranking rows, the
// progress line of a running tournament.

#include "tournament/tournament_types.h"

#include <string>

namespace korvane {

// Every row of the table, columns padded to their widest cell.
std::string TableAsText(const TableCells& cells, int firstRow = 0);

// "[ 12/40] a x b 2:1  left 00:01:23"
std::string ProgressText(int played, int total, const std::string& pair, double elapsedSeconds);

} // namespace korvane
