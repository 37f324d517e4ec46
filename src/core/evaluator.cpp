#include "core/evaluator.h"

#include "core/int_text.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace korvane {

namespace {

    PatternClassTable g_patternClass {};
    ClassWeightTable g_classWeight {};
    bool g_tablesBuilt = false;

    constexpr std::int32_t OccupiedScore = -1000000;
    constexpr int FiveClass = 8;
    constexpr int NoClass = -1; // a window that holds no stone or both colours
    // Positions of a line are 0..10; the evaluated cell sits at 5.
    constexpr int Centre = 5;
    constexpr unsigned LineBits = 0x7FF;

    // Class counts of one evaluation, T[side][class]. The per-direction counts are added straight
    // in: summing them after each direction gives the same totals.
    using ClassCounts = std::array<std::array<std::int32_t, 9>, 2>;

    // Stones of a line through the evaluated cell, one bit per position.
    struct LineMasks {
        unsigned own = 0;
        unsigned opp = 0;
        unsigned off = 0; // positions beyond the board edge
    };

    // Successive windows of one colour and rising class count once per run: a window whose class
    // exceeds the last counted one replaces it, a weaker one ends the run.
    void mergeRun(std::array<std::int32_t, 9>& d, int& last, int cls)
    {
        if (last == 0) {
            ++d[cls];
            last = cls;
        } else if (cls < last) {
            last = 0;
        } else if (cls > last) {
            --d[last];
            ++d[cls];
            last = cls;
        } else if (cls < 3) {
            ++d[cls];
        }
    }

    struct WindowClass {
        int side = 0; // 0 = the evaluated side's stones, 1 = the opponent's
        int cls = NoClass;
    };

    // Classes window s (positions s..s+4) as a window of the colour it holds; NoClass for a
    // window with no stone or with both colours. An own window includes the evaluated cell.
    WindowClass classifyWindow(
        const LineMasks& line, unsigned openForOwn, unsigned openForOpp, int s)
    {
        const unsigned ownWindow = (line.own >> s) & 31u;
        const unsigned oppWindow = (line.opp >> s) & 31u;
        if ((ownWindow == 0) == (oppWindow == 0))
            return {};
        const int side = ownWindow != 0 ? 0 : 1;
        const unsigned pattern = side == 0 ? (ownWindow | (1u << (Centre - s))) : oppWindow;
        const unsigned open = side == 0 ? openForOwn : openForOpp;
        const unsigned ends = ((open >> (s - 1)) & 1u) | ((open >> (s + 4)) & 2u);
        return WindowClass { side, g_patternClass[pattern][ends] };
    }

    template <int dx, int dy>
    void writeFive(int x, int y, int s, FiveCells* five)
    {
        if (five == nullptr)
            return;
        for (int b = 0; b < 5; ++b) {
            const int k = s + b - Centre;
            five->cells[b] = Move { x + k * dx, y + k * dy };
        }
    }

    // kMin..kMax is the on-board stretch of the line. One run state serves both colours of a
    // direction, so an opponent window can end or replace a run of own windows.
    template <int dx, int dy>
    bool scanWindows(int x, int y, const LineMasks& line, int kMin, int kMax, ClassCounts& counts,
        FiveCells* five)
    {
        bool found = false;
        int last = 0;
        const unsigned openForOwn = ~(line.off | line.opp);
        const unsigned openForOpp = ~(line.off | line.own);
        const auto window = [&](int s) {
            const WindowClass w = classifyWindow(line, openForOwn, openForOpp, s);
            if (w.cls == NoClass)
                return;
            if (w.cls == FiveClass && w.side == 0) {
                found = true;
                writeFive<dx, dy>(x, y, s, five);
            }
            mergeRun(counts[w.side], last, w.cls);
        };
        const int sFirst = std::max(1, kMin + Centre);
        const int sLast = std::min(5, kMax + 1);
        if (sFirst == 1 && sLast == 5) { // unrolled, so that every shift is a constant
            window(1);
            window(2);
            window(3);
            window(4);
            window(5);
        } else {
            for (int s = sFirst; s <= sLast; ++s)
                window(s);
        }
        return found;
    }

    template <int dx, int dy>
    bool scanDirection(
        const Board& board, int x, int y, StoneMark p, ClassCounts& counts, FiveCells* five)
    {
        // The stretch of k in -5..5 for which (x + k*dx, y + k*dy) is on the board.
        int kMin = -5;
        int kMax = 5;
        if constexpr (dx == 1) {
            kMin = std::max(kMin, -x);
            kMax = std::min(kMax, board.size - 1 - x);
        } else if constexpr (dx == -1) {
            kMin = std::max(kMin, x - (board.size - 1));
            kMax = std::min(kMax, x);
        }
        if constexpr (dy == 1) {
            kMin = std::max(kMin, -y);
            kMax = std::min(kMax, board.size - 1 - y);
        }
        const StoneMark q = static_cast<StoneMark>(3 - p);
        unsigned own = 0;
        unsigned opp = 0;
        const auto take = [&](int k, StoneMark m) {
            own |= static_cast<unsigned>(m == p) << (k + Centre);
            opp |= static_cast<unsigned>(m == q) << (k + Centre);
        };
        if (kMin == -5 && kMax == 5) {
            // Away from the edges: constant offsets and no bounds to check.
            [&]<int... K>(std::integer_sequence<int, K...>) {
                (take(K - 5, board[x + (K - 5) * dx][y + (K - 5) * dy].Mark), ...);
            }(std::integer_sequence<int, 0, 1, 2, 3, 4, 6, 7, 8, 9, 10> {});
        } else {
            for (int k = kMin; k <= kMax; ++k)
                take(k, board[x + k * dx][y + k * dy].Mark);
        }
        const unsigned onBoard = (LineBits >> (10 - (kMax - kMin))) << (kMin + Centre);
        const LineMasks line { own, opp, LineBits & ~onBoard };
        return scanWindows<dx, dy>(x, y, line, kMin, kMax, counts, five);
    }

    std::int32_t sideScore(const ClassCounts& counts, int side)
    {
        const auto& t = counts[side];
        std::int32_t score = 0;
        for (int cls = 1; cls <= FiveClass; ++cls)
            score += g_classWeight[side][cls] * t[cls];
        // Two or more threats at once, one of them a four, are worth far more than their sum.
        if (t[4] + t[5] + t[6] >= 2 && t[6] > 0)
            score *= 11;
        return score;
    }

    // EvaluateCell after the argument checks.
    bool evaluate(Board& board, int x, int y, StoneMark p, FiveCells* five)
    {
        BoardCell& cell = board[x][y];
        if (cell.Mark != 0) {
            cell.Score = OccupiedScore;
            return false;
        }
        ClassCounts counts {};
        // Later directions overwrite the five of earlier ones, so the order matters.
        bool found = scanDirection<1, 0>(board, x, y, p, counts, five);
        found |= scanDirection<1, 1>(board, x, y, p, counts, five);
        found |= scanDirection<0, 1>(board, x, y, p, counts, five);
        found |= scanDirection<-1, 1>(board, x, y, p, counts, five);
        cell.SideScore[0] = sideScore(counts, 0);
        cell.SideScore[1] = sideScore(counts, 1);
        cell.Score = cell.SideScore[0] + cell.SideScore[1];
        return found;
    }

    void requireTables()
    {
        if (!g_tablesBuilt)
            throw std::logic_error("BuildPatternTables has not been called");
    }

} // namespace

const PatternClassTable& PatternClass = g_patternClass;
const ClassWeightTable& ClassWeight = g_classWeight;

void BuildPatternTables()
{
    // Rows by pattern (bit 0 = the window's first cell), columns by end state 0..3.
    static constexpr PatternClassTable classes { {
        { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 1, 2, 1, 2 }, // 0-3
        { 0, 0, 0, 0 }, { 1, 2, 1, 2 }, { 1, 2, 2, 2 }, { 3, 3, 3, 3 }, // 4-7
        { 0, 0, 0, 0 }, { 1, 2, 1, 2 }, { 1, 2, 2, 2 }, { 3, 4, 3, 4 }, // 8-11
        { 1, 2, 2, 2 }, { 3, 4, 3, 4 }, { 3, 4, 4, 4 }, { 6, 7, 6, 7 }, // 12-15
        { 0, 0, 0, 0 }, { 1, 1, 1, 1 }, { 1, 1, 2, 2 }, { 3, 3, 3, 3 }, // 16-19
        { 1, 1, 2, 2 }, { 3, 3, 3, 3 }, { 3, 3, 4, 4 }, { 6, 6, 6, 6 }, // 20-23
        { 1, 1, 2, 2 }, { 3, 3, 3, 3 }, { 3, 3, 4, 4 }, { 6, 6, 6, 6 }, // 24-27
        { 3, 3, 3, 3 }, { 6, 6, 6, 6 }, { 6, 6, 7, 7 }, { 8, 8, 8, 8 }, // 28-31
    } };
    static constexpr ClassWeightTable weights { {
        { 0, 1, 10, 11, 100, 101, 102, 10000, 1000000 },
        { 0, 1, 10, 11, 100, 101, 102, 8000, 800000 },
    } };
    g_patternClass = classes;
    g_classWeight = weights;
    g_tablesBuilt = true;
}

bool EvaluateCell(Board& board, int x, int y, StoneMark p, FiveCells* five)
{
    requireTables();
    if (!board.OnBoard(x, y) || (p != 1 && p != 2))
        throw RangeError();
    return evaluate(board, x, y, p, five);
}

bool NoCellScores(Board& board, StoneMark p)
{
    requireTables();
    if (p != 1 && p != 2)
        throw RangeError();
    for (int x = 0; x < board.size; ++x)
        for (int y = 0; y < board.size; ++y) {
            if (board[x][y].Mark != 0)
                continue;
            evaluate(board, x, y, p, nullptr);
            if (board[x][y].Score > 0)
                return false;
        }
    return true;
}

} // namespace korvane
