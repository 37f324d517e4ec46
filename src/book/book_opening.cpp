/*
 * Brings openings into their stored form and orders them. Normalize takes the bounding box of both
 * sides' stones, widens it by the margin, clips it to the board and makes stones and next move
 * relative to it. Transform maps everything through one symmetry inside that box and normalizes
 * again. The comparators put larger values first, and Adjust rescales an entry's counters for
 * AdjustAll to judge.
 */
#include "book/book_opening.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace korvane {

namespace {

// The frame reaches this far beyond the outermost stones, and never beyond the board.
constexpr int FrameMargin = 5;
constexpr int LargestCoordinate = 19;
// Kind 3 keeps an entry only when it won three times as often as it lost, and caps its weight.
constexpr double StarterKeepRatio = 3.0;
constexpr double StarterWeightCap = 20.0;
// Kind 4 drops an entry that lost thirty times as often as it won.
constexpr double SecondDropRatio = 1.0 / 30.0;

int Descending(int a, int b)
{
    // Returns -1 when a is larger, so sorting with it yields descending order.
    return a > b ? -1 : (a < b ? 1 : 0);
}

int CompareStoneLists(const SideStones& a, const SideStones& b)
{
    const int n = std::min(a.Count(), b.Count());
    for (int i = 0; i < n; ++i)
        if (const int c = MoveOrder(a[i], b[i]); c != 0)
            return c;
    return 0;
}

std::int8_t Int8(int value)
{
    return static_cast<std::int8_t>(value);
}

void WidenBounds(SideStones& moves, OpeningFrame& f)
{
    for (const StoneCoord& stone : moves) {
        f.MinX = std::min(f.MinX, stone.X);
        f.MinY = std::min(f.MinY, stone.Y);
        f.MaxX = std::max(f.MaxX, stone.X);
        f.MaxY = std::max(f.MaxY, stone.Y);
    }
    // Sorting before Shift is enough: subtracting one offset from every stone keeps their
    // MoveOrder.
    moves.Sort();
}

void Shift(SideStones& moves, int dx, int dy)
{
    for (StoneCoord& stone : moves)
        stone = StoneCoord { Int8(stone.X - dx), Int8(stone.Y - dy) };
}

void MapStones(SideStones& moves, int k, int w, int h)
{
    for (StoneCoord& stone : moves)
        stone = Symmetry(k, stone, w, h);
    // A symmetry can reverse the stones' order, so each side is sorted again.
    moves.Sort();
}

double Ratio(std::uint32_t victory, std::uint32_t lose)
{
    return (double(victory) + 1.0) / (double(lose) + 1.0);
}

} // namespace

int MoveOrder(const StoneCoord& a, const StoneCoord& b)
{
    if (const int c = Descending(a.X, b.X); c != 0)
        return c;
    return Descending(a.Y, b.Y);
}

int OpeningOrder(const BookOpening& a, const BookOpening& b)
{
    if (const int c = Descending(a.frame.MovesCount, b.frame.MovesCount); c != 0)
        return c;
    if (const int c = CompareStoneLists(a.ownerStones, b.ownerStones); c != 0)
        return c;
    return CompareStoneLists(a.opponentStones, b.opponentStones);
}

int BookOrder(const BookOpening& a, const BookOpening& b)
{
    if (const int c = OpeningOrder(a, b); c != 0)
        return c;
    if (const int c = Descending(a.nextMove.X, b.nextMove.X); c != 0)
        return c;
    return Descending(a.nextMove.Y, b.nextMove.Y);
}

StoneCoord Symmetry(int k, StoneCoord point, int w, int h)
{
    const int x = point.X;
    const int y = point.Y;
    // With w = 10 and h = 12, k = 2 maps (3,4) to (7,4) and k = 8 gives (4,3); k = 1 and any value
    // outside 2..8 return the point unchanged.
    switch (k) {
    case 2:
        return { Int8(w - x), Int8(y) };
    case 3:
        return { Int8(h - y), Int8(x) };
    case 4:
        return { Int8(h - y), Int8(w - x) };
    case 5:
        return { Int8(w - x), Int8(h - y) };
    case 6:
        return { Int8(x), Int8(h - y) };
    case 7:
        return { Int8(y), Int8(w - x) };
    case 8:
        return { Int8(y), Int8(x) };
    default:
        return point;
    }
}

void Normalize(BookOpening& opening)
{
    OpeningFrame& f = opening.frame;
    f.MinX = f.MinY = Int8(LargestCoordinate);
    f.MaxX = f.MaxY = 0;
    WidenBounds(opening.ownerStones, f);
    WidenBounds(opening.opponentStones, f);
    // Stones spanning columns 7..9 and rows 3..12 give MinX 2, MinY 0, MaxX min(14,19) - 2 = 12
    // and MaxY 17; every stone then moves by (-2, 0).
    f.MinX = Int8(std::max(f.MinX - FrameMargin, 0));
    f.MinY = Int8(std::max(f.MinY - FrameMargin, 0));
    f.MaxX = Int8(std::min(f.MaxX + FrameMargin, LargestCoordinate) - f.MinX);
    f.MaxY = Int8(std::min(f.MaxY + FrameMargin, LargestCoordinate) - f.MinY);
    Shift(opening.ownerStones, f.MinX, f.MinY);
    Shift(opening.opponentStones, f.MinX, f.MinY);
    f.MovesCount = Int8(opening.StoneCount());
    opening.nextMove.X = Int8(opening.nextMove.X - f.MinX);
    opening.nextMove.Y = Int8(opening.nextMove.Y - f.MinY);
}

void Transform(BookOpening& opening, int k)
{
    opening.symmetry = Int8(k);
    const int w = opening.frame.MaxX;
    const int h = opening.frame.MaxY;
    MapStones(opening.ownerStones, k, w, h);
    MapStones(opening.opponentStones, k, w, h);
    const StoneCoord next = Symmetry(k, { opening.nextMove.X, opening.nextMove.Y }, w, h);
    opening.nextMove.X = next.X;
    opening.nextMove.Y = next.Y;
    Normalize(opening);
}

BookOpening Clone(const BookOpening& opening)
{
    BookOpening copy = opening;
    copy.symmetry = 1;
    return copy;
}

void Adjust(BookOpening& opening, int kind, int level)
{
    if (opening.StoneCount() >= level)
        return;
    std::uint32_t& v = opening.nextMove.wins;
    std::uint32_t& l = opening.nextMove.losses;
    const double r = Ratio(v, l);
    if (kind == AdjustKindStarter) {
        if (v == 0 || r < StarterKeepRatio) {
            // Both counters at zero is what AdjustAll deletes. 8 wins, 2 losses give 9 / 3 = 3.0,
            // kept as 3 wins and no losses; 50 wins, 0 losses give 51, capped to 20.
            v = l = 0;
            return;
        }
        // nearbyint rounds halves to even under the default rounding mode.
        v = std::uint32_t(std::min(std::nearbyint(r), StarterWeightCap));
        l = 0;
    } else if (kind == AdjustKindSecond) {
        // Zero wins is dropped even when its ratio is not below 1/30; 1 win and 70 losses give 2 /
        // 71, about 0.028, so that entry goes too.
        if (v == 0 || r < SecondDropRatio) {
            v = l = 0;
            return;
        }
        // Losses are quartered when fewer than wins, else halved: 10 wins, 4 losses leave 1; 2
        // wins, 9 losses leave 4.
        l = l < v ? l >> 2 : l >> 1;
    }
}

std::uint32_t SaturatingAdd(std::uint32_t a, std::uint32_t b)
{
    const std::uint32_t most = std::numeric_limits<std::uint32_t>::max();
    // most - a is the room left above a, so the test cannot wrap itself: a = most - 1, b = 5 gives
    // most.
    return b > most - a ? most : a + b;
}

} // namespace korvane
