#pragma once

// One opening of a book: a small position of the book owner's and the opponent's stones, kept
// relative to a frame around them, the owner's next move in it and how games went after that
// move. Also the orders that sort stones and openings, and the operations that bring a board
// position into its stored form (frame, symmetries, clone, pruning of the counters). Main
// thread only.

#include "book/sortable_list.h"

#include <cstdint>

namespace korvane {

// One stone: column and row, on the board 0..19, inside an opening relative to its frame.
struct StoneCoord {
    std::int8_t X = 0;
    std::int8_t Y = 0;
};

// Descending by X, then by Y.
int MoveOrder(const StoneCoord& a, const StoneCoord& b);

// One side's stones; Normalize and Transform keep them in MoveOrder, so a stored opening holds
// each side's stones as a set, whatever order they were played in.
class SideStones : public SortableList<StoneCoord> {
public:
    SideStones() { SetCompare(&MoveOrder); }
};

struct OpeningFrame {
    // The frame's corner on the board; meaningful only right after a board position was framed.
    std::int8_t MinX = 0;
    std::int8_t MinY = 0;
    // The largest relative column and row.
    std::int8_t MaxX = 0;
    std::int8_t MaxY = 0;
    std::int8_t MovesCount = 0;
};

struct NextMoveResult {
    // The owner's next move, relative to the frame; -1, -1 when there is none.
    std::int8_t X = -1;
    std::int8_t Y = -1;
    // Weighted counts of games won and lost after that move.
    std::uint32_t wins = 0;
    std::uint32_t losses = 0;
};

class BookOpening {
public:
    OpeningFrame frame;
    SideStones ownerStones;
    SideStones opponentStones;
    NextMoveResult nextMove;
    // The symmetry last applied, 1..8.
    std::int8_t symmetry = 1;

    int StoneCount() const { return ownerStones.Count() + opponentStones.Count(); }
};

// The stones alone: fewer stones first are the larger; then both sides' lists item by item.
int OpeningOrder(const BookOpening& a, const BookOpening& b);
// OpeningOrder, then the next move; the counters take no part.
int BookOrder(const BookOpening& a, const BookOpening& b);

// The symmetry k (1..8) of the square W x H applied to one point.
StoneCoord Symmetry(int k, StoneCoord point, int w, int h);

// Frames the stones: their bounding box widened by 5 and cut at the board's edges; the stones
// and the next move become relative to it.
void Normalize(BookOpening& opening);
// Applies symmetry k within the current frame, then frames the result anew.
void Transform(BookOpening& opening, int k);
BookOpening Clone(const BookOpening& opening);

// Pruning kinds: 3 for the book of games the owner starts, 4 for the other.
constexpr int AdjustKindStarter = 3;
constexpr int AdjustKindSecond = 4;
// Openings with fewer stones than level get their counters rounded down to what they are worth.
void Adjust(BookOpening& opening, int kind, int level);

// Counters grow by addition without wrapping round: a heavily won entry must not turn into an
// unplayed one.
std::uint32_t SaturatingAdd(std::uint32_t a, std::uint32_t b);

} // namespace korvane
