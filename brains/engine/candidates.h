#pragma once

#include "position.h"

#include <vector>

namespace korvane::brain {

// An empty cell worth considering, with its value for the side to move: what a stone there makes
// for that side plus what it takes away from the opponent.
struct Candidate {
    int cell = 0;
    int value = 0;
    int closeness = 0; // stones nearby; breaks ties in value, nearer cells first
};

// One pass over the board from the point of view of the side to move.
struct CellScan {
    std::vector<Candidate> candidates; // every empty cell of positive value, in row order
    int ownFive = -1; // a cell that completes five for the side to move, or -1
    int ownWinning = -1; // the best cell that makes an unstoppable threat, or -1
    std::vector<int> opponentFives; // cells where the opponent would complete five
};

CellScan scanCells(const Position& position, int mark);

// Keeps the `width` best candidates, best first.
void keepBest(std::vector<Candidate>& candidates, std::size_t width);

// The one-ply choice: win, else stop the opponent's five, else the most valuable cell; the centre
// on an empty board. Deterministic; (-1, -1) only on a full board.
Move chooseGreedy(const Position& position, int mark);

} // namespace korvane::brain
