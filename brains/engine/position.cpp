/*
 * Keeps a padded board of marks with, for every empty cell, the line class each side would get in
 * each of four directions and the threat score those classes give, plus per-side totals and a
 * closeness count. Each place or remove refreshes only the cells whose lines pass within four
 * steps of the stone, through refreshAround, refreshLine and refreshScore, so after every call the
 * tables match the marks. Padding cells keep kBorder and never become empty.
 */
#include "position.h"

namespace korvane::brain {
namespace {

// Neighbour state of a mark as each side sees it (0 empty, 1 own, 2 blocked), for both sides at
// once: side 1's state times 3^8 plus side 2's state.
constexpr std::array<int, 4> kBothStates { 0 * kLineStates + 0, 1 * kLineStates + 2,
    2 * kLineStates + 1, 2 * kLineStates + 2 };

constexpr std::array<int, kLineNeighbours> kOffsets { -4, -3, -2, -1, 1, 2, 3, 4 };

} // namespace

Position::Position()
    : m_lineClasses(lineClassTable())
    , m_threatScores(threatScoreTable())
{
    clear();
}

const std::array<int, kBoardSize * kBoardSize>& Position::boardCells()
{
    static const std::array<int, kBoardSize* kBoardSize> cells = [] {
        std::array<int, kBoardSize * kBoardSize> list {};
        for (int y = 0; y < kBoardSize; ++y)
            for (int x = 0; x < kBoardSize; ++x)
                list[y * kBoardSize + x] = cellOf({ x, y });
        return list;
    }();
    return cells;
}

void Position::clear()
{
    // The border fill goes first so the padding stays blocked; only board cells are then made
    // empty.
    m_marks.fill(kBorder);
    for (auto& side : m_classes)
        for (auto& direction : side)
            direction.fill(LineClass::None);
    for (auto& side : m_scores)
        side.fill(0);
    m_totals = { 0, 0 };
    m_closeness.fill(0);
    m_stones = 0;
    for (int cell : boardCells())
        m_marks[cell] = kEmpty;
    // On the empty board each cell gets its classes for both sides before any stone is placed.
    for (int cell : boardCells())
        for (int direction = 0; direction < 4; ++direction)
            refreshLine(cell, direction);
}

bool Position::place(Move move, int mark)
{
    if (!isFree(move) || (mark != 1 && mark != 2))
        return false;
    placeCell(cellOf(move), mark);
    return true;
}

bool Position::remove(Move move)
{
    // Any stone is taken, whatever its mark.
    if (!move.isValid() || m_marks[cellOf(move)] == kEmpty)
        return false;
    removeCell(cellOf(move));
    return true;
}

void Position::placeCell(int cell, int mark)
{
    m_marks[cell] = static_cast<std::uint8_t>(mark);
    ++m_stones;
    addCloseness(cell, 1);
    refreshAround(cell);
}

void Position::removeCell(int cell)
{
    m_marks[cell] = kEmpty;
    --m_stones;
    addCloseness(cell, -1);
    refreshAround(cell);
}

// The padding of four cells keeps the 5 x 5 square around any board cell inside the grid.
void Position::addCloseness(int cell, int sign)
{
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
            // Cells in the inner 3 x 3 square, the stone's own cell included, count 2, and those
            // in the outer ring of the 5 x 5 square count 1.
            const bool inner = dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1;
            m_closeness[cell + dy * kStride + dx] += sign * (inner ? 2 : 1);
        }
    }
}

// A stone changes, for each direction, only that direction's line of the cells up to four steps
// away along it, and everything about its own cell.
void Position::refreshAround(int cell)
{
    for (int direction = 0; direction < 4; ++direction) {
        for (int k = -4; k <= 4; ++k) {
            const int other = cell + k * kSteps[direction];
            // Occupied and padding cells are skipped: their classes stay None and their score 0.
            if (k != 0 && m_marks[other] == kEmpty)
                refreshLine(other, direction);
        }
    }
    // The stone's own cell is refreshed in every direction, which sets its classes to None after a
    // placement and recomputes them after a removal.
    for (int direction = 0; direction < 4; ++direction)
        refreshLine(cell, direction);
}

void Position::refreshLine(int cell, int direction)
{
    LineClass first = LineClass::None;
    LineClass second = LineClass::None;
    if (m_marks[cell] == kEmpty) {
        const int step = kSteps[direction];
        int both = 0;
        for (int j = 0; j < kLineNeighbours; ++j)
            both += kBothStates[m_marks[cell + kOffsets[j] * step]] * kLinePowers[j];
        first = m_lineClasses[both / kLineStates];
        second = m_lineClasses[both % kLineStates];
    }
    m_classes[0][direction][cell] = first;
    m_classes[1][direction][cell] = second;
    refreshScore(cell);
}

void Position::refreshScore(int cell)
{
    for (int side = 0; side < 2; ++side) {
        const auto& classes = m_classes[side];
        int index = 0;
        for (int direction = 0; direction < 4; ++direction)
            index = index * kClassCount + static_cast<int>(classes[direction][cell]);
        const int newScore = m_marks[cell] == kEmpty ? m_threatScores[index] : 0;
        // The total moves by the difference, so it stays the sum over all cells without a rescan.
        m_totals[side] += newScore - m_scores[side][cell];
        m_scores[side][cell] = newScore;
    }
}

} // namespace korvane::brain
