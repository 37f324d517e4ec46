/*
 * Paints board cells pixel by pixel with QPainter. Each cell gets a frame and a fill, then a
 * cross, a ring or a small square, with the cell's 20 offsets shifting stroke ends so marks look
 * hand-drawn. RenderBoard paints every cell, drawing the last move after the rest so that its
 * frame lies on top. BoardPicture and SaveBoardPicture wrap that into an image and a file,
 * SavePicture writes through a QSaveFile, and BoardCellAt maps a mouse position back to a cell.
 */
#include "controller/board_renderer.h"

#include "controller/controller.h"
#include "core/text_util.h"

#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPoint>
#include <QSaveFile>
#include <QString>
#include <array>
#include <cmath>

namespace korvane {

namespace {

using Offsets = std::array<int, 20>;

// The strokes imitate the window system's pens: one-pixel lines leave out their end point,
// wider ones have round ends. Antialiasing stays off so that every pixel is predictable.
void SetPen(QPainter& painter, const QColor& color, int width)
{
    QPen pen(color);
    pen.setWidth(width);
    pen.setCapStyle(width <= 1 ? Qt::FlatCap : Qt::RoundCap);
    pen.setJoinStyle(width <= 1 ? Qt::MiterJoin : Qt::RoundJoin);
    painter.setPen(pen);
}

// An outline ellipse in the box (l, t)-(r, b), right and bottom edges outside the box.
void Ellipse(QPainter& painter, int l, int t, int r, int b)
{
    painter.drawEllipse(QRect(l, t, r - l - 1, b - t - 1));
}

void DrawCross(QPainter& painter, const QColor& color, const Offsets& d, int l, int t, int r, int b)
{
    // Each edge moves inward by one pixel plus the difference of two offsets: with l at 2, d0 at 1
    // and d1 at 0, l becomes 4.
    l += d[0] + 1 - d[1];
    t += d[2] + 1 - d[3];
    r -= d[4] + 1 - d[5];
    b -= d[6] + 1 - d[7];
    SetPen(painter, color, 2);
    painter.drawLine(l, t, r, b);
    painter.drawLine(r, t, l, b);
    // A second pair of diagonals, d18 + 1 pixels wide, whose ends are shifted by offset
    // differences, thickens the cross unevenly.
    SetPen(painter, color, d[18] + 1);
    painter.drawLine(l + d[8] - d[9], t, r, b + d[10] - d[11]);
    painter.drawLine(r + d[12] - d[13], t, l, b + d[14] - d[15]);
}

void DrawExactRing(QPainter& painter, const QColor& color, int l, int t, int r, int b)
{
    // Five one-pixel ellipses, each with one edge moved by a pixel, build a ring about two pixels
    // thick.
    t += 1;
    l += 1;
    SetPen(painter, color, 1);
    Ellipse(painter, l, t, r, b);
    Ellipse(painter, l + 1, t, r, b);
    Ellipse(painter, l, t + 1, r, b);
    Ellipse(painter, l, t, r - 1, b);
    Ellipse(painter, l, t, r, b - 1);
}

// A ring drawn as an open thirteen-point stroke; like a pig, its lower left part moves by d14.
void DrawHandRing(
    QPainter& painter, const QColor& color, const Offsets& d, int level, int l, int t, int r, int b)
{
    // The offsets shift the top and left of the ring's box, while the right and bottom move in by
    // one fixed pixel.
    t += 2 + d[0] - d[1];
    l += 2 + d[2] - d[3];
    b -= 1;
    r -= 1;
    const int mx = (l + r) / 2;
    const int my = (t + b) / 2;
    std::array<QPoint, 13> points { QPoint(l + d[8], my + 2), QPoint(l + d[8], my - 2),
        QPoint(l + 1, t + 1), QPoint(mx - 2, t), QPoint(mx + 3, t), QPoint(r - 2, t + 1),
        QPoint(r, my - 2), QPoint(r, my + 2), QPoint(r - 2, b - 2), QPoint(mx + 2, b),
        QPoint(mx, b), QPoint(l + 1, b - 2), QPoint(l + 1, my + 2) };
    if (level >= 2) {
        // Point 10 moves to mx - 2 + d14 rather than staying at mx, so level 2 and above also
        // shortens the bottom stroke.
        points[10].setX(mx - 2 + d[14]);
        points[11].setX(l + 1 + d[14]);
        points[12].setX(l + 1 + d[14]);
    }
    auto stroke = [&](int dx, int dy) {
        std::array<QPoint, 13> moved = points;
        for (QPoint& p : moved)
            p += QPoint(dx, dy);
        painter.drawPolyline(moved.data(), int(moved.size()));
    };
    SetPen(painter, color, 2);
    stroke(0, 0);
    SetPen(painter, color, 1);
    // Two thin copies, offset sideways and downward by offset differences, follow the two-pixel
    // stroke.
    stroke(d[18] - d[17], 0);
    stroke(0, d[16] - d[15]);
}

CellDrawing NormalCell(const Board& board, const BoardViewState& view, int x, int y, Rgb frame)
{
    CellDrawing cell;
    cell.x = x;
    cell.y = y;
    cell.jitter = view.CellJitter[x][y];
    cell.frameColor = frame;
    cell.fillColor = view.BackgroundMask[x][y];
    // The mark type comes from the board itself, and the colour is always the normal one, never
    // the highlight.
    cell.markType = board[x][y].Mark;
    cell.markColor = view.NormalColor(board[x][y].Mark);
    return cell;
}

} // namespace

void DrawCell(QPainter& painter, const CellDrawing& cell, int deformationLevel)
{
    const int l = CellLeft(cell.x);
    const int t = CellTop(cell.y);
    const int r = l + CellPixels - 4;
    const int b = t + CellPixels - 4;
    painter.setRenderHint(QPainter::Antialiasing, false);
    // The frame spans (l - 2, t - 2) .. (r + 2, b + 2): neighbours share their border line.
    const QRect frame(l - 2, t - 2, r - l + 5, b - t + 5);
    painter.fillRect(frame, ToQColor(cell.frameColor));
    // The fill is inset by one pixel, leaving a one-pixel frame line on every side.
    painter.fillRect(frame.adjusted(1, 1, -1, -1), ToQColor(cell.fillColor));
    painter.setBrush(Qt::NoBrush);
    const QColor color = ToQColor(cell.markColor);
    if (cell.markType == 1)
        DrawCross(painter, color, cell.jitter, l, t, r, b);
    else if (cell.markType == 2 && deformationLevel <= 0)
        DrawExactRing(painter, color, l, t, r, b);
    else if (cell.markType == 2)
        DrawHandRing(painter, color, cell.jitter, deformationLevel, l, t, r, b);
    else if (cell.markType == ForbiddenPointMark)
        painter.fillRect(QRect((l + r) / 2 - 2, (t + b) / 2 - 2, 5, 5), color);
    SetPen(painter, color, 1);
}

void RenderBoard(QImage& image, const Board& board, const BoardViewState& view, Move lastMove)
{
    QPainter painter(&image);
    painter.fillRect(image.rect(), ToQColor(board_colors::ButtonFace));
    for (int x = 0; x < board.size; ++x)
        for (int y = 0; y < board.size; ++y)
            if (Move { x, y } != lastMove)
                DrawCell(painter, NormalCell(board, view, x, y, board_colors::CellFrame),
                    view.DeformationLevel);
    // Drawn last, so its frame colour covers the border lines it shares with its neighbours.
    if (board.OnBoard(lastMove.x, lastMove.y))
        DrawCell(painter, NormalCell(board, view, lastMove.x, lastMove.y, view.LastMoveFrameColor),
            view.DeformationLevel);
}

QImage BoardPicture(const Board& board, const BoardViewState& view, Move lastMove)
{
    // Each cell beyond the default size adds 17 pixels to both width and height.
    QImage picture(BoardPixelWidthFor(board.size), BoardPixelHeightFor(board.size), QImage::Format_RGB32);
    RenderBoard(picture, board, view, lastMove);
    return picture;
}

bool SaveBoardPicture(const Board& board, const BoardViewState& view, Move lastMove, const std::string& path)
{
    return SavePicture(BoardPicture(board, view, lastMove), path);
}

bool SavePicture(const QImage& picture, const std::string& path)
{
    if (picture.isNull())
        return false;
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The extension is compared without case, so "A.PNG" is saved as PNG.
    const bool png = path.size() >= 4 && ToLowerAscii(path.substr(path.size() - 4)) == ".png";
    if (!picture.save(&file, png ? "PNG" : "BMP")) {
        // Committing after cancelWriting discards the temporary file.
        file.cancelWriting();
        file.commit();
        return false;
    }
    return file.commit();
}

std::optional<Move> BoardCellAt(double X, double Y, int boardSize)
{
    // nearbyint rounds halves to even in the default rounding mode.
    const double col = std::nearbyint((X - ClickOrigin) / CellPixels);
    const double row = std::nearbyint((Y - ClickOrigin) / CellPixels);
    // A NaN position fails every comparison and yields nothing.
    if (!(col >= 0 && col < boardSize && row >= 0 && row < boardSize))
        return std::nullopt;
    return Move { int(col), int(row) };
}

} // namespace korvane
