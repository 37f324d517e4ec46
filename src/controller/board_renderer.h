#pragma once

// The board view's drawing: hand-drawn crosses and rings on a QPainter, the whole board into a
// picture, and the cell under a mouse position. Qt Gui only, so the headless program renders the
// same pictures as the window. Main thread only (it reads the controller's board).

#include "controller/board_view_state.h"
#include "controller/view.h"
#include "core/board.h"

#include <QColor>
#include <optional>
#include <string>

class QImage;
class QPainter;

namespace korvane {


// The paint box that holds the 20 x 20 board.
constexpr int BoardPixelWidth = 344;
constexpr int BoardPixelHeight = 345;
constexpr int CellPixels = 17;
// The paint box of a board of another size: a cell more or less per row and column.
constexpr int BoardPixelWidthFor(int boardSize) { return BoardPixelWidth + (boardSize - DefaultBoardSize) * CellPixels; }
constexpr int BoardPixelHeightFor(int boardSize) { return BoardPixelHeight + (boardSize - DefaultBoardSize) * CellPixels; }
// Where the cell (0, 0) begins inside the paint box.
constexpr int CellOriginX = 2;
constexpr int CellOriginY = 4;
// Mouse positions are measured from the centre line of the first column and row.
constexpr int ClickOrigin = 10;

inline QColor ToQColor(Rgb rgb)
{
    return QColor((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff);
}

// Left and top of cell (x, y) in the paint box.
inline int CellLeft(int x)
{
    return CellPixels * x + CellOriginX;
}
inline int CellTop(int y)
{
    return CellPixels * y + CellOriginY;
}

// The mark type of an empty point forbidden to black: a small square in the mark's colour.
constexpr int ForbiddenPointMark = 3;

// Draws one cell: its frame and fill, then a cross (mark type 1) or a ring (type 2) displaced by
// the cell's offsets, or the forbidden point's square. deformationLevel decides the ring's style.
void DrawCell(QPainter& painter, const CellDrawing& cell, int deformationLevel);

// Draws every cell but the last stone in normal colours, then the last stone in its frame.
void RenderBoard(QImage& image, const Board& board, const BoardViewState& view, Move lastMove);

// The whole board as the controller holds it now, as a picture of its paint box's size.
QImage BoardPicture(const Board& board, const BoardViewState& view, Move lastMove);

// Renders the board and saves it as SavePicture does; a failed save leaves no file behind.
bool SaveBoardPicture(const Board& board, const BoardViewState& view, Move lastMove, const std::string& path);

// Writes a picture through a temporary file, so that a failure leaves nothing half-written: as
// compressed PNG when the path ends in ".png", else as BMP.
bool SavePicture(const QImage& picture, const std::string& path);

// The cell under a mouse position: column round((X - 10) / 17), row likewise from Y, halves to
// even; nothing for positions outside the board's cells.
std::optional<Move> BoardCellAt(double X, double Y, int boardSize = DefaultBoardSize);

} // namespace korvane
