#pragma once

#include "line_table.h"
#include "threat_score.h"

#include <array>
#include <cstdint>

namespace korvane::brain {

constexpr int kBoardSize = 20;

// A board cell in the protocols' coordinates; (-1, -1) is "no move".
struct Move {
    int x = -1;
    int y = -1;

    bool isValid() const { return x >= 0 && y >= 0 && x < kBoardSize && y < kBoardSize; }
    friend bool operator==(const Move&, const Move&) = default;
};

// The 20 x 20 board of one brain together with a threat picture that is kept up to date stone by
// stone: for every empty cell and each side, the class of each of its four lines and the cell's
// score. Marks are 1 and 2 (0 is an empty cell). Used by one thread only.
class Position {
public:
    // Cells are kept in a padded grid so that looking four cells past an edge needs no test.
    static constexpr int kPad = 4;
    static constexpr int kStride = kBoardSize + 2 * kPad;
    static constexpr int kCellCount = kStride * kStride;
    static constexpr std::array<int, 4> kSteps { 1, kStride + 1, kStride, kStride - 1 };

    Position();

    void clear();
    bool place(Move move, int mark); // false when the cell is off the board or taken
    bool remove(Move move); // false when there was no stone
    void placeCell(int cell, int mark);
    void removeCell(int cell);

    int markAt(Move move) const { return move.isValid() ? m_marks[cellOf(move)] : 0; }
    bool isFree(Move move) const { return move.isValid() && m_marks[cellOf(move)] == kEmpty; }
    bool isFreeCell(int cell) const { return m_marks[cell] == kEmpty; }
    int stoneCount() const { return m_stones; }

    // Threat picture of an empty cell for the side playing `mark`; 0 for taken cells.
    int score(int mark, int cell) const { return m_scores[mark - 1][cell]; }
    LineClass lineClassAt(int mark, int direction, int cell) const
    {
        return m_classes[mark - 1][direction][cell];
    }
    // Stones around a cell: those in the 3 x 3 square count twice, those in the ring around it
    // once. Breaks ties between cells of equal value in favour of the nearer one.
    int closeness(int cell) const { return m_closeness[cell]; }
    // Sum of the scores of every empty cell for one side: a cheap measure of its chances.
    std::int64_t totalScore(int mark) const { return m_totals[mark - 1]; }

    static int cellOf(Move move) { return (move.y + kPad) * kStride + move.x + kPad; }
    static Move moveOf(int cell) { return { cell % kStride - kPad, cell / kStride - kPad }; }
    // The board's cells in row order, as padded cell numbers.
    static const std::array<int, kBoardSize * kBoardSize>& boardCells();

private:
    static constexpr std::uint8_t kEmpty = 0;
    static constexpr std::uint8_t kBorder = 3;

    void refreshAround(int cell);
    void addCloseness(int cell, int sign);
    void refreshLine(int cell, int direction);
    void refreshScore(int cell);

    const std::array<LineClass, kLineStates>& m_lineClasses;
    const std::array<int, kClassCombinations>& m_threatScores;

    std::array<std::uint8_t, kCellCount> m_marks {};
    std::array<std::array<std::array<LineClass, kCellCount>, 4>, 2> m_classes {};
    std::array<std::array<int, kCellCount>, 2> m_scores {};
    std::array<std::int64_t, 2> m_totals {};
    std::array<int, kCellCount> m_closeness {};
    int m_stones = 0;
};

} // namespace korvane::brain
