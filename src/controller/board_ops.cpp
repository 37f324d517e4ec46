/*
 * The controller's board operations: clearing the board, placing a move, and stepping through a
 * loaded record. PlaceMove redraws the previous last move in normal colours, highlights the new
 * one, and adds lines to the move and record lists. StepRecordMove feeds record lines back through
 * PlaceMove.
 */
#include "controller/controller.h"

#include "core/text_util.h"

namespace korvane {

void TForm_Ostrevan::drawCell(int x, int y, Rgb frame, Rgb markColor, int markType)
{
    CellDrawing cell;
    cell.x = x;
    cell.y = y;
    // at() checks x and y against the jitter table's bounds.
    cell.jitter = boardView.CellJitter.at(x).at(y);
    cell.frameColor = frame;
    cell.fillColor = boardView.BackgroundMask[x][y];
    cell.markColor = markColor;
    cell.markType = markType;
    // A drawing failure loses only the picture; the move it shows has been made.
    try {
        m_view.DrawCell(cell);
    } catch (...) {
    }
}

void TForm_Ostrevan::ClearBoard()
{
    ClearMarks(board);
    // Resetting LastMove keeps the next PlaceMove from repainting a cell of the previous game.
    LastMove = Move {};
    // The empty board is drawn even while painting is off.
    for (int x = 0; x < BoardSize; ++x)
        for (int y = 0; y < BoardSize; ++y)
            drawCell(x, y, board_colors::CellFrame, boardView.NormalColor(0), 0);
}

void TForm_Ostrevan::PlaceMove(int x, int y, TMark mark, int timeMs)
{
    TCell& cell = CellAt(board, x, y);
    auto& c = controls;
    const bool paint = c.chbxPaint.checked();
    ++MoveCount;
    // Only seats 1 and 2 that hold a tournament player have their moves counted.
    if (CurPlayerIndex >= 1 && CurPlayerIndex <= 2 && TournamentPlayers[CurPlayerIndex])
        ++TournamentPlayers[CurPlayerIndex]->MovesCount;
    if (paint)
        c.laMove.setCaption(StrFormat("Tah: %d", MoveCount));
    // New offsets come before drawing, so each placed stone gets its own shape.
    boardView.Rejitter(x, y, m_random);
    cell.Mark = mark;
    if (LastMove.IsReal() && paint) {
        // 3 - mark swaps 1 and 2: after a mark-1 move, the previous last move is redrawn as a
        // mark-2 stone in normal colour.
        const TMark other = TMark(3 - mark);
        drawCell(LastMove.x, LastMove.y, board_colors::CellFrame, boardView.NormalColor(other), other);
    }
    LastMove = Move { x, y };
    if (paint)
        drawCell(x, y, boardView.LastMoveFrameColor, boardView.HighlightColor(mark), mark);
    if (!ReplayMode())
        c.mmMoves.add(FormatMoveListLine(MoveCount, mark, x, y));
    if (TournamentMode && !ReplayMode() && paint)
        c.mmRecord.add(FormatRecordLine(x, y, timeMs));
}

void TForm_Ostrevan::StepRecordMove()
{
    auto& record = controls.mmRecord;
    // tag is the index of the next record line to play; at the end of the record nothing happens.
    if (record.tag >= record.count())
        return;
    std::string line = record.line(record.tag);
    ++record.tag;
    std::int8_t x = -1, y = -1;
    std::int32_t t = 0;
    // A line that does not parse is skipped: tag still advances but the side does not change.
    if (ParseMoveLine(line, x, y, t)) {
        PlaceMove(x, y, MarkOfSide(CurPlayerIndex), t);
        CurPlayerIndex = 3 - CurPlayerIndex;
    }
}

} // namespace korvane
