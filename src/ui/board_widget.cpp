#include "ui/board_widget.h"

#include "controller/board_renderer.h"
#include "controller/controller.h"

#include <QMouseEvent>
#include <QPainter>

namespace korvane {

BoardWidget::BoardWidget(MainForm& form, QWidget* parent)
    : QWidget(parent)
    , m_form(form)
    , m_picture(BoardPixelWidth, BoardPixelHeight, QImage::Format_RGB32)
{
    setObjectName(QStringLiteral("PaintBoxBoard"));
    setFixedSize(BoardPixelWidth, BoardPixelHeight);
    setAttribute(Qt::WA_OpaquePaintEvent);
    repaintBoard();
}

void BoardWidget::drawCell(const CellDrawing& cell)
{
    if (!m_form.game().board.OnBoard(cell.x, cell.y))
        return;
    if (m_picture.width() != BoardPixelWidthFor(m_form.game().board.size)) {
        repaintBoard();
        return;
    }
    {
        QPainter painter(&m_picture);
        DrawCell(painter, cell, m_form.boardView.DeformationLevel);
    }
    // The frame reaches two pixels beyond the cell's drawing box on every side.
    update(CellLeft(cell.x) - 2, CellTop(cell.y) - 2, CellPixels + 1, CellPixels + 1);
}

void BoardWidget::repaintBoard()
{
    // A board of another size gets a paint box of its own size, and the panel around it grows.
    const int size = m_form.game().board.size;
    if (m_picture.width() != BoardPixelWidthFor(size)) {
        const QSize grown = QSize(BoardPixelWidthFor(size), BoardPixelHeightFor(size)) - m_picture.size();
        m_picture = QImage(BoardPixelWidthFor(size), BoardPixelHeightFor(size), QImage::Format_RGB32);
        setFixedSize(m_picture.size());
        if (parentWidget())
            parentWidget()->setFixedSize(parentWidget()->size() + grown);
    }
    RenderBoard(m_picture, m_form.game().board, m_form.boardView, m_form.game().LastMove);
    update();
}

void BoardWidget::paintEvent(QPaintEvent* event)
{
    // The picture always holds the board as last drawn, so an exposed part is copied from it.
    QPainter painter(this);
    painter.drawImage(event->rect(), m_picture, event->rect());
}

void BoardWidget::mouseReleaseEvent(QMouseEvent* event)
{
    onBoardMouseUp(m_form, event->position().x(), event->position().y());
    event->accept();
}

void onBoardMouseUp(MainForm& form, double X, double Y)
{
    const auto cell = BoardCellAt(X, Y, form.game().board.size);
    if (!cell)
        return;
    View& view = form.view();
    if (!form.game().IsFreeCell(cell->x, cell->y)) {
        for (int frequency : { 880, 440, 220 })
            view.Beep(frequency, 1);
        return;
    }
    view.Beep(220, 1);
    form.onBoardClicked(cell->x, cell->y);
}

} // namespace korvane
