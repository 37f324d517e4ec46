#pragma once

#include "line_table.h"

#include <array>

namespace korvane::brain {

// Scores of one empty cell for one side: what a stone there would make.
constexpr int kFiveScore = 10000000; // completes five
constexpr int kWinningScore = 1000000; // an open four or two fours: unstoppable next move
constexpr int kFourThreeScore = 200000;
constexpr int kDoubleThreeScore = 50000;
constexpr int kFourWeight = 600; // a cell that makes a four scores at least this
constexpr int kOpenThreeWeight = 500; // and one that makes an open three at least this

// Combines the classes of the four lines through a cell into one score; combinations of threats
// (two fours, a four and an open three, two open threes) are worth far more than their parts.
int threatScore(const std::array<LineClass, 4>& classes);

// threatScore for every combination of four classes, at index ((c0 * 9 + c1) * 9 + c2) * 9 + c3.
// Built once, on first use, and only read afterwards.
constexpr int kClassCount = 9;
constexpr int kClassCombinations = kClassCount * kClassCount * kClassCount * kClassCount;
const std::array<int, kClassCombinations>& threatScoreTable();

} // namespace korvane::brain
