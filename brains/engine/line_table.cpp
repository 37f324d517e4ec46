#include "line_table.h"

namespace korvane::brain {
namespace {

constexpr int kSpan = 9; // the cell itself in the middle of its eight neighbours
constexpr int kCentre = 4;

using Span = std::array<int, kSpan>;

constexpr Span decode(int index)
{
    Span cells {};
    int rest = index;
    for (int i = 0; i < kSpan; ++i) {
        if (i == kCentre) {
            cells[i] = 1;
            continue;
        }
        cells[i] = rest % 3;
        rest /= 3;
    }
    return cells;
}

// Every window of five in the span contains the centre, so a five here is always one that
// the centre stone helps to make.
constexpr bool hasFive(const Span& cells)
{
    for (int start = 0; start + 5 <= kSpan; ++start) {
        bool all = true;
        for (int i = start; i < start + 5 && all; ++i)
            all = cells[i] == 1;
        if (all)
            return true;
    }
    return false;
}

constexpr bool hasFreeWindow(const Span& cells)
{
    for (int start = 0; start + 5 <= kSpan; ++start) {
        bool free = true;
        for (int i = start; i < start + 5 && free; ++i)
            free = cells[i] != 2;
        if (free)
            return true;
    }
    return false;
}

constexpr int neighbourOf(int spanIndex)
{
    return spanIndex < kCentre ? spanIndex : spanIndex - 1;
}

constexpr int countCompletions(Span cells)
{
    int count = 0;
    for (int i = 0; i < kSpan; ++i) {
        if (cells[i] != 0)
            continue;
        cells[i] = 1;
        count += hasFive(cells) ? 1 : 0;
        cells[i] = 0;
    }
    return count;
}

// What a class becomes one stone earlier: the weaker threat that can grow into it.
constexpr LineClass weaker(LineClass next)
{
    switch (next) {
    case LineClass::OpenFour:
        return LineClass::OpenThree;
    case LineClass::Four:
        return LineClass::Three;
    case LineClass::OpenThree:
        return LineClass::OpenTwo;
    case LineClass::Three:
        return LineClass::Two;
    default:
        return LineClass::One;
    }
}

// Adding an own stone only raises the index, so filling the table from the top down finds
// every "one stone more" position already classified.
constexpr std::array<LineClass, kLineStates> buildTable()
{
    std::array<LineClass, kLineStates> table {};
    for (int index = kLineStates - 1; index >= 0; --index) {
        const Span cells = decode(index);
        if (hasFive(cells)) {
            table[index] = LineClass::Five;
            continue;
        }
        const int completions = countCompletions(cells);
        if (completions > 0) {
            table[index] = completions >= 2 ? LineClass::OpenFour : LineClass::Four;
            continue;
        }
        LineClass best = LineClass::None;
        for (int i = 0; i < kSpan; ++i) {
            if (cells[i] != 0)
                continue;
            const LineClass next = table[index + kLinePowers[neighbourOf(i)]];
            if (next != LineClass::None && weaker(next) > best)
                best = weaker(next);
        }
        if (best == LineClass::None && hasFreeWindow(cells))
            best = LineClass::One;
        table[index] = best;
    }
    return table;
}

} // namespace

// Computed by the compiler: a brain that starts for every game does not build it each time.
constexpr std::array<LineClass, kLineStates> kLineClassTable = buildTable();

const std::array<LineClass, kLineStates>& lineClassTable()
{
    return kLineClassTable;
}

} // namespace korvane::brain
