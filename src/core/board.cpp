/*
 * Board helpers: marks shown as characters, free-cell tests, checked cell access, clearing marks,
 * and the text of move-list and record lines together with their parser.
 */
#include "core/board.h"

#include "core/int_text.h"

#include <cstdio>

namespace korvane {

namespace {

    std::int8_t toCoordinate(std::int32_t value)
    {
        // Coordinates are stored as int8_t, so a value outside its range is rejected rather than
        // wrapped.
        if (value < -128 || value > 127)
            throw RangeError();
        return static_cast<std::int8_t>(value);
    }

} // namespace

char MarkChar(StoneMark mark)
{
    switch (mark) {
    case 0:
        return '-';
    case 1:
        return 'x';
    case 2:
        return 'o';
    default:
        return '?';
    }
}

bool IsFreeCell(const Board& board, int x, int y)
{
    // OnBoard is tested first, so the cell is indexed only inside the board.
    return board.OnBoard(x, y) && board[x][y].Mark == 0;
}

BoardCell& CellAt(Board& board, int x, int y)
{
    if (!board.OnBoard(x, y))
        throw RangeError();
    return board[x][y];
}

const BoardCell& CellAt(const Board& board, int x, int y)
{
    if (!board.OnBoard(x, y))
        throw RangeError();
    return board[x][y];
}

void ClearMarks(Board& board)
{
    for (auto& column : board.columns)
        for (auto& cell : column)
            cell.Mark = 0;
}

std::string FormatMoveListLine(int moveCount, StoneMark mark, int x, int y)
{
    char buffer[64];
    // 64 bytes hold this line even when all three ints are written at full width.
    std::snprintf(buffer, sizeof buffer, "%3d. %c [%2d,%2d]", moveCount, MarkChar(mark), x, y);
    return buffer;
}

std::string FormatRecordLine(int x, int y, int timeMs)
{
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%d,%d,%d", x, y, timeMs);
    return buffer;
}

bool ParseMoveLine(std::string_view line, std::int8_t& x, std::int8_t& y, std::int32_t& t)
{
    const auto firstComma = line.find(',');
    if (firstComma == std::string_view::npos)
        return false;
    // x is converted before y is read, so a bad x throws before y is looked at.
    const std::int8_t newX = toCoordinate(StrToInt(line.substr(0, firstComma)));
    const std::string_view rest = line.substr(firstComma + 1);
    const auto secondComma = rest.find(',');
    std::int8_t newY = 0;
    std::int32_t newT = 0;
    // Without a second comma the rest is y and t stays 0: "3,4" gives (3, 4, 0) and "3,4,150"
    // gives (3, 4, 150). "3,4,5,6" throws, because StrToInt rejects "5,6".
    if (secondComma == std::string_view::npos) {
        newY = toCoordinate(StrToInt(rest));
    } else {
        newY = toCoordinate(StrToInt(rest.substr(0, secondComma)));
        newT = StrToInt(rest.substr(secondComma + 1));
    }
    // The outputs are assigned only after every field has converted.
    x = newX;
    y = newY;
    t = newT;
    return true;
}

} // namespace korvane
