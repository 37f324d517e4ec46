#pragma once

#include "core/board.h"

#include <array>
#include <cstdint>

namespace korvane {

// Class 0..8 of a five-cell window, by its 5-bit stone pattern and its end state (bit 0 = the
// cell before the window is open, bit 1 = the cell after it is open).
using PatternClassTable = std::array<std::array<std::uint8_t, 4>, 32>;
// Weight of a window class for the evaluated side (row 0) and its opponent (row 1).
using ClassWeightTable = std::array<std::array<std::int32_t, 9>, 2>;

// The evaluator's tables; all zero until BuildPatternTables has run.
extern const PatternClassTable& PatternClass;
extern const ClassWeightTable& ClassWeight;

// Fills PatternClass and ClassWeight. Call it once at start-up, before any other thread exists
// and before the first EvaluateCell or NoCellScores; both throw std::logic_error until then.
void BuildPatternTables();

// The five cells of a completed five, in scan order.
struct FiveCells {
    std::array<Move, 5> cells;
};

// Scores the empty cell (x, y) for the side with mark p (1 or 2) and tells whether a stone of p
// there completes five or more in a row. Writes the cell's Score and SideScore (an occupied cell
// only gets Score = -1000000) and, only when a five is found, *five (which may be null). Throws
// RangeError for x or y outside 0..19 or a mark other than 1 or 2. Main thread only.
bool EvaluateCell(Board& board, int x, int y, StoneMark p, FiveCells* five);

// Evaluates every empty cell for mark p, column by column, and returns false at the first one
// whose Score is positive; true when none is, i.e. neither side can still build a line the
// evaluator sees. Leaves fresh scores on every cell it visited.
bool NoCellScores(Board& board, StoneMark p);

} // namespace korvane
