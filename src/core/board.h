#pragma once

#include "core/game_rule.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace korvane {

// 0 = empty, 1 and 2 = the marks of the two sides.
using StoneMark = std::uint8_t;

// One square of the board. Only Mark means anything outside the evaluator; the score fields hold
// whatever the last evaluation of this cell left there.
struct BoardCell {
    StoneMark Mark = 0;
    std::int32_t Score = 0;
    std::int32_t SideScore[2] = { 0, 0 };
};

// The board, indexed [x][y]: x is the column (0 = left), y the row (0 = top), both below size.
// Room is kept for the largest board; the cells beyond size stay empty. The game owns the one
// board of the program and touches it from the main thread only.
struct Board {
    using Column = std::array<BoardCell, MaxBoardSize>;

    std::array<Column, MaxBoardSize> columns {};
    int size = DefaultBoardSize;

    Column& operator[](int x) { return columns[x]; }
    const Column& operator[](int x) const { return columns[x]; }
    bool OnBoard(int x, int y) const { return x >= 0 && x < size && y >= 0 && y < size; }
    int CellCount() const { return size * size; }
};

// A move as a coordinate pair; (-1, -1) is the no-move value.
struct Move {
    int x = -1;
    int y = -1;

    bool IsReal() const { return x != -1 || y != -1; }
    friend bool operator==(const Move&, const Move&) = default;
};

// "-", "x" or "o" for marks 0, 1 and 2; "?" for anything else.
char MarkChar(StoneMark mark);

// True when (x, y) lies on the board and holds no stone; never throws.
bool IsFreeCell(const Board& board, int x, int y);

// Checked cell access: throws RangeError for coordinates outside the board.
BoardCell& CellAt(Board& board, int x, int y);
const BoardCell& CellAt(const Board& board, int x, int y);

// Empties every cell; the score fields and the size are left alone.
void ClearMarks(Board& board);

// The move-list line "%3d. %s [%2d,%2d]", such as " 12. x [ 9,10]".
std::string FormatMoveListLine(int moveCount, StoneMark mark, int x, int y);

// The game-record line "x,y,timeMs".
std::string FormatRecordLine(int x, int y, int timeMs);

// Reads "x,y" or "x,y,t". Returns false and leaves the outputs untouched when the line holds no
// comma; t is 0 for the two-field form. Throws ConversionError for a field that is not an integer
// and RangeError for x or y outside -128..127; the outputs are written only on success.
bool ParseMoveLine(std::string_view line, std::int8_t& x, std::int8_t& y, std::int32_t& t);

} // namespace korvane
