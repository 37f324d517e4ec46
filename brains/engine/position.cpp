#include "position.h"

#include "threat_score.h"

namespace korvane::brain {
namespace {

// Neighbour state of a cell as one side sees it: 0 empty, 1 own, 2 blocked.
constexpr std::array<std::array<int, 4>, 2> kStateOf { {
    { 0, 1, 2, 2 },
    { 0, 2, 1, 2 },
} };

constexpr std::array<int, kLineNeighbours> kOffsets { -4, -3, -2, -1, 1, 2, 3, 4 };

} // namespace

Position::Position()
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
            if (k != 0 && m_marks[other] == kEmpty)
                refreshLine(other, direction);
        }
    }
    for (int direction = 0; direction < 4; ++direction)
        refreshLine(cell, direction);
}

void Position::refreshLine(int cell, int direction)
{
    const bool empty = m_marks[cell] == kEmpty;
    for (int side = 0; side < 2; ++side)
        m_classes[side][direction][cell]
            = empty ? lineClass(lineIndex(side + 1, direction, cell)) : LineClass::None;
    refreshScore(cell);
}

void Position::refreshScore(int cell)
{
    for (int side = 0; side < 2; ++side) {
        const auto& classes = m_classes[side];
        const int newScore = m_marks[cell] == kEmpty ? threatScore({ classes[0][cell],
                                 classes[1][cell], classes[2][cell], classes[3][cell] })
                                                     : 0;
        m_totals[side] += newScore - m_scores[side][cell];
        m_scores[side][cell] = newScore;
    }
}

int Position::lineIndex(int mark, int direction, int cell) const
{
    const auto& stateOf = kStateOf[mark - 1];
    const int step = kSteps[direction];
    int index = 0;
    for (int j = 0; j < kLineNeighbours; ++j)
        index += stateOf[m_marks[cell + kOffsets[j] * step]] * kLinePowers[j];
    return index;
}

} // namespace korvane::brain
