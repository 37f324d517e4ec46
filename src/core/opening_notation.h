#pragma once

// Openings as competitions publish them, one a line, in three notations: offsets from the
// centre ("0,0, 1,-1, 2,1"), letter-digit points ("h8i9j7": the column's letter from "a", then
// the row's number from 1) and bracket points ("[10,10][11,9]"). Pure functions.

#include "core/board.h"
#include "core/game_rule.h"

#include <string>
#include <string_view>
#include <vector>

namespace korvane {

// The stones of one opening line, black first, or why the line cannot be played.
struct ParsedOpening {
    std::vector<Move> stones;
    std::string error; // empty when the stones can be played
};

// Reads one line of stones in any of the three notations on a board of the given size. Refuses a
// line that is none of them, a stone off the board and a point taken twice.
ParsedOpening ParseStonesLine(std::string_view line, int boardSize);

// As ParseStonesLine, and refuses also a line that already holds a winning row under the rule.
ParsedOpening ParseOpeningLine(std::string_view line, int boardSize, GameRule rule);

// The centre point of a board: (size / 2, size / 2).
int BoardCentre(int boardSize);

// "[10,10][11,9]": the bracket form the game forces stones from.
std::string BracketOpening(const std::vector<Move>& stones);

} // namespace korvane
