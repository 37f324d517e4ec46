#include "core/evaluator.h"

#include "core/int_text.h"

#include <algorithm>
#include <stdexcept>

namespace korvane {

namespace {

    TPatternClassTable g_patternClass {};
    TClassWeightTable g_classWeight {};
    bool g_tablesBuilt = false;

    constexpr std::int32_t OccupiedScore = -1000000;
    constexpr int FiveClass = 8;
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

    // Window s covers positions s..s+4; kMin..kMax is the on-board stretch of the line.
    template <int dx, int dy>
    bool scanWindows(int x, int y, const LineMasks& line, int kMin, int kMax, ClassCounts& counts,
        FiveCells* five)
    {
        bool found = false;
        int last = 0;
        const int sFirst = std::max(1, kMin + Centre);
        const int sLast = std::min(5, kMax + 1);
        for (int s = sFirst; s <= sLast; ++s) {
            const unsigned ownWindow = (line.own >> s) & 31u;
            const unsigned oppWindow = (line.opp >> s) & 31u;
            if ((ownWindow == 0) == (oppWindow == 0))
                continue; // no stone at all, or both colours
            const int side = ownWindow != 0 ? 0 : 1;
            const unsigned pattern = side == 0 ? (ownWindow | (1u << (Centre - s))) : oppWindow;
            const unsigned closed = line.off | (side == 0 ? line.opp : line.own);
            const unsigned ends = ((~closed >> (s - 1)) & 1u) | (((~closed >> (s + 5)) & 1u) << 1);
            const int cls = g_patternClass[pattern][ends];
            if (cls == FiveClass && side == 0) {
                found = true;
                if (five != nullptr)
                    for (int b = 0; b < 5; ++b) {
                        const int k = s + b - Centre;
                        five->cells[b] = Move { x + k * dx, y + k * dy };
                    }
            }
            mergeRun(counts[side], last, cls);
        }
        return found;
    }

    template <int dx, int dy>
    bool scanDirection(
        const TBoard& board, int x, int y, TMark p, ClassCounts& counts, FiveCells* five)
    {
        // The stretch of k in -5..5 for which (x + k*dx, y + k*dy) is on the board.
        int kMin = -5;
        int kMax = 5;
        if constexpr (dx == 1) {
            kMin = std::max(kMin, -x);
            kMax = std::min(kMax, BoardSize - 1 - x);
        } else if constexpr (dx == -1) {
            kMin = std::max(kMin, x - (BoardSize - 1));
            kMax = std::min(kMax, x);
        }
        if constexpr (dy == 1) {
            kMin = std::max(kMin, -y);
            kMax = std::min(kMax, BoardSize - 1 - y);
        }
        LineMasks line;
        const TMark q = static_cast<TMark>(3 - p);
        for (int k = kMin; k <= kMax; ++k) {
            const TMark m = board[x + k * dx][y + k * dy].Mark;
            line.own |= static_cast<unsigned>(m == p) << (k + Centre);
            line.opp |= static_cast<unsigned>(m == q) << (k + Centre);
        }
        const unsigned onBoard = (LineBits >> (10 - (kMax - kMin))) << (kMin + Centre);
        line.off = LineBits & ~onBoard;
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
    bool evaluate(TBoard& board, int x, int y, TMark p, FiveCells* five)
    {
        TCell& cell = board[x][y];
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

const TPatternClassTable& PatternClass = g_patternClass;
const TClassWeightTable& ClassWeight = g_classWeight;

void BuildPatternTables()
{
    // Rows by pattern (bit 0 = the window's first cell), columns by end state 0..3.
    static constexpr TPatternClassTable classes { {
        { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 1, 2, 1, 2 }, // 0-3
        { 0, 0, 0, 0 }, { 1, 2, 1, 2 }, { 1, 2, 2, 2 }, { 3, 3, 3, 3 }, // 4-7
        { 0, 0, 0, 0 }, { 1, 2, 1, 2 }, { 1, 2, 2, 2 }, { 3, 4, 3, 4 }, // 8-11
        { 1, 2, 2, 2 }, { 3, 4, 3, 4 }, { 3, 4, 4, 4 }, { 6, 7, 6, 7 }, // 12-15
        { 0, 0, 0, 0 }, { 1, 1, 1, 1 }, { 1, 1, 2, 2 }, { 3, 3, 3, 3 }, // 16-19
        { 1, 1, 2, 2 }, { 3, 3, 3, 3 }, { 3, 3, 4, 4 }, { 6, 6, 6, 6 }, // 20-23
        { 1, 1, 2, 2 }, { 3, 3, 3, 3 }, { 3, 3, 4, 4 }, { 6, 6, 6, 6 }, // 24-27
        { 3, 3, 3, 3 }, { 6, 6, 6, 6 }, { 6, 6, 7, 7 }, { 8, 8, 8, 8 }, // 28-31
    } };
    static constexpr TClassWeightTable weights { {
        { 0, 1, 10, 11, 100, 101, 102, 10000, 1000000 },
        { 0, 1, 10, 11, 100, 101, 102, 8000, 800000 },
    } };
    g_patternClass = classes;
    g_classWeight = weights;
    g_tablesBuilt = true;
}

bool EvaluateCell(TBoard& board, int x, int y, TMark p, FiveCells* five)
{
    requireTables();
    if (x < 0 || x >= BoardSize || y < 0 || y >= BoardSize || (p != 1 && p != 2))
        throw RangeError();
    return evaluate(board, x, y, p, five);
}

bool NoCellScores(TBoard& board, TMark p)
{
    requireTables();
    if (p != 1 && p != 2)
        throw RangeError();
    for (int x = 0; x < BoardSize; ++x)
        for (int y = 0; y < BoardSize; ++y) {
            if (board[x][y].Mark != 0)
                continue;
            evaluate(board, x, y, p, nullptr);
            if (board[x][y].Score > 0)
                return false;
        }
    return true;
}

} // namespace korvane
