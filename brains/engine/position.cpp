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

Position::Position() { clear(); }

const std::array<int, kBoardSize * kBoardSize>& Position::boardCells()
{
    static const std::array<int, kBoardSize * kBoardSize> cells = [] {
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
    m_stones = 0;
    for (int cell : boardCells())
        m_marks[cell] = kEmpty;
    for (int cell : boardCells())
        refreshCell(cell);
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
    refreshAround(cell);
}

void Position::removeCell(int cell)
{
    m_marks[cell] = kEmpty;
    --m_stones;
    refreshAround(cell);
}

// A stone changes the lines of the cells up to four steps away in each direction, and nothing
// else; the cell itself is refreshed once per direction, which is harmless.
void Position::refreshAround(int cell)
{
    for (int step : kSteps) {
        for (int k = -4; k <= 4; ++k) {
            const int other = cell + k * step;
            if (m_marks[other] != kBorder)
                refreshCell(other);
        }
    }
}

void Position::refreshCell(int cell)
{
    for (int side = 0; side < 2; ++side) {
        std::array<LineClass, 4> classes {};
        if (m_marks[cell] == kEmpty) {
            for (int direction = 0; direction < 4; ++direction)
                classes[direction] = lineClass(lineIndex(side + 1, direction, cell));
        }
        for (int direction = 0; direction < 4; ++direction)
            m_classes[side][direction][cell] = classes[direction];
        const int newScore = m_marks[cell] == kEmpty ? threatScore(classes) : 0;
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
