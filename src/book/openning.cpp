/*
 * Gives TOpenning its stored form and its orders. Normalize takes the bounding box of MyMoves and
 * HisMoves, widens it by the margin, clips it to the board and makes the stones and OResult
 * relative to it; Transform maps them through symmetry k inside that box and normalizes again. The
 * three orders put larger values first, and Adjust rescales Victory and Lose by pruning kind.
 */
#include "book/openning.h"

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
    // -1 for a larger a, so sorting with it yields descending order.
    return a > b ? -1 : (a < b ? 1 : 0);
}

int CompareStoneLists(const TOPlayerMoves& a, const TOPlayerMoves& b)
{
    // Lists are compared up to the shorter length, so a matching prefix ties here.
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

void WidenBounds(TOPlayerMoves& moves, TOFrame& f)
{
    for (const TOCoord& stone : moves) {
        f.MinX = std::min(f.MinX, stone.X);
        f.MinY = std::min(f.MinY, stone.Y);
        f.MaxX = std::max(f.MaxX, stone.X);
        f.MaxY = std::max(f.MaxY, stone.Y);
    }
    // Sorted before Shift, which moves every stone by one offset and so keeps MoveOrder.
    moves.Sort();
}

void Shift(TOPlayerMoves& moves, int dx, int dy)
{
    for (TOCoord& stone : moves)
        stone = TOCoord { Int8(stone.X - dx), Int8(stone.Y - dy) };
}

void MapStones(TOPlayerMoves& moves, int k, int w, int h)
{
    for (TOCoord& stone : moves)
        stone = Symmetry(k, stone, w, h);
    // Mirrors and swaps can reverse the stones' order; sorting again restores MoveOrder.
    moves.Sort();
}

double Ratio(std::uint32_t victory, std::uint32_t lose)
{
    return (double(victory) + 1.0) / (double(lose) + 1.0);
}

} // namespace

int MoveOrder(const TOCoord& a, const TOCoord& b)
{
    if (const int c = Descending(a.X, b.X); c != 0)
        return c;
    return Descending(a.Y, b.Y);
}

int OpeningOrder(const TOpenning& a, const TOpenning& b)
{
    if (const int c = Descending(a.F.MovesCount, b.F.MovesCount); c != 0)
        return c;
    if (const int c = CompareStoneLists(a.MyMoves, b.MyMoves); c != 0)
        return c;
    return CompareStoneLists(a.HisMoves, b.HisMoves);
}

int BookOrder(const TOpenning& a, const TOpenning& b)
{
    if (const int c = OpeningOrder(a, b); c != 0)
        return c;
    if (const int c = Descending(a.OResult.X, b.OResult.X); c != 0)
        return c;
    return Descending(a.OResult.Y, b.OResult.Y);
}

TOCoord Symmetry(int k, TOCoord point, int w, int h)
{
    const int x = point.X;
    const int y = point.Y;
    // With w = 6, h = 8 and point (1,2), k = 5 gives (5,6) and k = 3 gives (6,1); 1 and unknown k
    // return the point.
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

void Normalize(TOpenning& opening)
{
    TOFrame& f = opening.F;
    f.MinX = f.MinY = Int8(LargestCoordinate);
    f.MaxX = f.MaxY = 0;
    WidenBounds(opening.MyMoves, f);
    WidenBounds(opening.HisMoves, f);
    // Stones at columns 2..4 and rows 15..18 give MinX 0, MinY 10, MaxX min(9,19) - 0 = 9 and MaxY
    // min(23,19) - 10 = 9.
    f.MinX = Int8(std::max(f.MinX - FrameMargin, 0));
    f.MinY = Int8(std::max(f.MinY - FrameMargin, 0));
    f.MaxX = Int8(std::min(f.MaxX + FrameMargin, LargestCoordinate) - f.MinX);
    f.MaxY = Int8(std::min(f.MaxY + FrameMargin, LargestCoordinate) - f.MinY);
    Shift(opening.MyMoves, f.MinX, f.MinY);
    Shift(opening.HisMoves, f.MinX, f.MinY);
    f.MovesCount = Int8(opening.StoneCount());
    opening.OResult.X = Int8(opening.OResult.X - f.MinX);
    opening.OResult.Y = Int8(opening.OResult.Y - f.MinY);
}

void Transform(TOpenning& opening, int k)
{
    // w and h come from the current frame before Normalize replaces it.
    opening.TransformNo = Int8(k);
    const int w = opening.F.MaxX;
    const int h = opening.F.MaxY;
    MapStones(opening.MyMoves, k, w, h);
    MapStones(opening.HisMoves, k, w, h);
    const TOCoord next = Symmetry(k, { opening.OResult.X, opening.OResult.Y }, w, h);
    opening.OResult.X = next.X;
    opening.OResult.Y = next.Y;
    Normalize(opening);
}

TOpenning Clone(const TOpenning& opening)
{
    TOpenning copy = opening;
    copy.TransformNo = 1;
    return copy;
}

void Adjust(TOpenning& opening, int kind, int level)
{
    if (opening.StoneCount() >= level)
        return;
    std::uint32_t& v = opening.OResult.Victory;
    std::uint32_t& l = opening.OResult.Lose;
    const double r = Ratio(v, l);
    if (kind == AdjustKindStarter) {
        // Zeroed counters are what AdjustAll deletes. 5 wins, 1 loss: 6 / 2 = 3.0, kept as 3 wins;
        // 2 wins, 1 loss: 1.5, dropped.
        if (v == 0 || r < StarterKeepRatio) {
            v = l = 0;
            return;
        }
        // nearbyint rounds halves to even under the default rounding mode.
        v = std::uint32_t(std::min(std::nearbyint(r), StarterWeightCap));
        l = 0;
    } else if (kind == AdjustKindSecond) {
        // 2 wins and 100 losses give 3 / 101, about 0.030, under 1/30, so the entry goes; zero
        // wins goes whatever its ratio.
        if (v == 0 || r < SecondDropRatio) {
            v = l = 0;
            return;
        }
        // Fewer losses than wins: 12 and 9 leave 9 >> 2 = 2; otherwise halved: 3 wins, 7 losses
        // leave 3.
        l = l < v ? l >> 2 : l >> 1;
    }
}

std::uint32_t SaturatingAdd(std::uint32_t a, std::uint32_t b)
{
    const std::uint32_t most = std::numeric_limits<std::uint32_t>::max();
    // Comparing b with most - a measures the room above a without wrapping; 10 plus most - 4 gives
    // most.
    return b > most - a ? most : a + b;
}

} // namespace korvane
