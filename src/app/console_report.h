#pragma once

// Texts the headless organiser prints: a table as aligned columns, the ranking rows, the
// progress line of a running tournament.

#include "tournament/tournament_types.h"

#include <string>

namespace korvane {

// Every row of the table, columns padded to their widest cell.
std::string TableAsText(const TableCells& cells, int firstRow = 0);

// The console's own words in the header cells of a results table: "points", "score", "moves"
// where the window has its captions; the figures stay as they are.
TableCells WithEnglishHeaders(TableCells cells);

// A results table as a JSON array of objects keyed by the English header cells of its row 0
// (an empty header becomes "rank"; a table without a header row gets "row").
std::string TableAsJson(const TableCells& cells);

// "[ 12/40] a x b 2:1  left 00:01:23"
std::string ProgressText(int played, int total, const std::string& pair, double elapsedSeconds);

} // namespace korvane
