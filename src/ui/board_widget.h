#pragma once

// The paint box of the board: keeps the board's picture in a backing image, redraws one cell
// or the whole board when the controller asks, and turns mouse clicks into moves of a human
// player. Main thread only.

#include "controller/view.h"

#include <QImage>
#include <QWidget>

namespace korvane {

class MainForm;

class BoardWidget : public QWidget {
    Q_OBJECT

public:
    explicit BoardWidget(MainForm& form, QWidget* parent = nullptr);

    // Draws one cell into the picture and refreshes only that cell on screen.
    void drawCell(const CellDrawing& cell);
    // Draws the whole board from the controller's state.
    void repaintBoard();
    const QImage& picture() const { return m_picture; }
    MainForm& form() { return m_form; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    MainForm& m_form;
    QImage m_picture;
};

// A mouse button released over the board at (X, Y): an occupied cell only beeps three times; an
// empty one beeps once and goes to the player on move, which takes it if it is a human.
// Positions outside the cells are ignored.
void onBoardMouseUp(MainForm& form, double X, double Y);

} // namespace korvane
