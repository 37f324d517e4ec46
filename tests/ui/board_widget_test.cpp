/*
 * Tests the board widget together with the controller. It covers mouse-up handling with its beep
 * pattern, the widget picture matching a fresh BoardPicture after moves, painting delayed until
 * the status timer when it is off, and a human move made with real mouse events. DiffersOnlyIn
 * checks that a redraw changed pixels only inside the given cells' 18 x 18 squares.
 */
#include "controller/board_renderer.h"
#include "players/human_player.h"
#include "support/controller_fixture.h"
#include "support/test_support.h"
#include "ui/board_widget.h"
#include "ui/main_window.h"

#include <QApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>
#include <optional>

namespace korvane::test {
namespace {

using MouseUpTest = ControllerTest;

TEST_F(MouseUpTest, BeepsByCellAndIgnoresTheMargins)
{
    // Occupies cell (2, 1), whose centre is the first case's point.
    form->game().PlaceMove(2, 1, 1, 0);
    struct Case {
        double x, y;
        std::vector<std::pair<int, int>> beeps;
    };
    const Case cases[] = {
        { 10 + 17 * 2, 10 + 17, { { 880, 1 }, { 440, 1 }, { 220, 1 } } }, // occupied
        { 10, 10, { { 220, 1 } } }, // empty, no player on move
        { 342, 10, {} }, // right margin
        { 10, 343, {} }, // bottom margin
    };
    for (const Case& c : cases) {
        view.beeps.clear();
        onBoardMouseUp(*form, c.x, c.y);
        EXPECT_EQ(view.beeps, c.beeps) << c.x << "," << c.y;
    }
    form->game().CurPlayerIndex = 0;
    onBoardMouseUp(*form, 10, 10);
    EXPECT_EQ(view.beeps.size(), 1u) << "a side out of range only beeps";
}

// The controller's board drawing reaches the widget's picture.
class BoardWidgetTest : public ::testing::Test {
protected:
    // The picture as the widget holds it, which may lag behind the game while painting is off.
    QImage picture() { return window.board()->picture(); }
    MainForm& form() { return window.controller(); }
    Game& game() { return form().game(); }
    // The board as the game holds it, rendered afresh.
    QImage rendered() { return BoardPicture(game().board, form().boardView, game().LastMove); }

    TempDir home;
    // Declared after home, so the directory exists before the window is built and outlives it on
    // destruction.
    MainWindow window { home.path() };
};

// The pixels in which two pictures differ lie within the given cells.
bool DiffersOnlyIn(const QImage& a, const QImage& b, std::initializer_list<Move> cells)
{
    // Returns false at the first differing pixel outside every given square; identical pictures
    // return true.
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) == b.pixel(x, y))
                continue;
            bool inside = false;
            for (Move c : cells)
                inside |= QRect(CellLeft(c.x) - 2, CellTop(c.y) - 2, 18, 18).contains(x, y);
            if (!inside)
                return false;
        }
    return true;
}

TEST_F(BoardWidgetTest, PlacedStonesRedrawOnlyTheirCells)
{
    const QImage empty = picture();
    EXPECT_EQ(empty, rendered());
    game().PlaceMove(3, 3, 1, 0);
    const QImage first = picture();
    EXPECT_NE(first, empty);
    EXPECT_TRUE(DiffersOnlyIn(empty, first, { { 3, 3 } }));
    // Right after the move, the new stone is drawn in its highlight colour.
    EXPECT_EQ(
        first.pixel(CellLeft(3) + 6, CellTop(3) + 6), ToQColor(board_colors::CrossHighlight).rgb());
    game().PlaceMove(4, 3, 2, 0);
    // The first cross goes back to its normal colour, so its cell is redrawn as well and has to be
    // among the allowed cells.
    EXPECT_TRUE(DiffersOnlyIn(first, picture(), { { 3, 3 }, { 4, 3 } }));
    EXPECT_EQ(picture().pixel(CellLeft(3) + 6, CellTop(3) + 6),
        ToQColor(board_colors::CrossNormal).rgb());
}

TEST_F(BoardWidgetTest, WithPaintingOffStonesWaitForTheRepaintButClearingDraws)
{
    form().controls.paintBox.setChecked(false);
    const QImage before = picture();
    game().PlaceMove(9, 9, 1, 0);
    // With painting off, a placed stone leaves the picture unchanged until onStatusTimer redraws
    // the board and updates the move label.
    EXPECT_EQ(picture(), before);
    form().onStatusTimer();
    EXPECT_EQ(picture(), rendered());
    EXPECT_NE(picture(), before);
    EXPECT_EQ(form().controls.moveLabel.caption(), "Move: 1");
    game().ClearBoard();
    // Clearing the board draws at once even with painting off, bringing back the empty picture.
    EXPECT_EQ(picture(), before);
}

void Click(QWidget* widget, QPointF at)
{
    const QPointF global = widget->mapToGlobal(at);
    // The release carries Qt::NoButton as its buttons state, because no button is still held after
    // it.
    QMouseEvent press(
        QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(
        QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    // sendEvent delivers both events at once and in this order, without the event queue.
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
}

QPointF CellCentre(int x, int y)
{
    // This is the point that the mouse mapping turns exactly into cell (x, y).
    return QPointF(10 + 17 * x, 10 + 17 * y);
}

TEST_F(BoardWidgetTest, ClickOnAnEmptyCellIsTheHumanPlayersMove)
{
    window.show();
    game().CreatePlayer(1, "HOMO-you");
    auto* human = dynamic_cast<HumanPlayer*>(game().PlayerOf(1));
    ASSERT_TRUE(human);
    // Set before the first request; the move comes back through the main-thread hand-over.
    std::optional<Move> delivered;
    // The callback must be set before RequestMove, since the move comes back through it.
    human->OnMove = [&](int x, int y) { delivered = Move { x, y }; };
    game().CurPlayerIndex = 1;
    game().PlaceMove(4, 7, 2, 0);

    human->RequestMove();
    ASSERT_TRUE(WaitUntil([&] { return human->WaitingForClick(); }, 5000));
    Click(window.board(), CellCentre(4, 7));
    PumpEvents(100);
    EXPECT_FALSE(delivered) << "an occupied cell is not a move";
    EXPECT_TRUE(human->WaitingForClick());
    // Off-centre but inside the cell: (95 + 4 − 10) / 17 ≈ 5.24 rounds to 5 and (129 − 4 − 10) /
    // 17 ≈ 6.76 rounds to 7.
    Click(window.board(), CellCentre(5, 7) + QPointF(4, -4));
    ASSERT_TRUE(WaitUntil([&] { return delivered.has_value(); }, 5000));
    EXPECT_EQ(*delivered, (Move { 5, 7 }));
    // Frees the players before the fixture destroys the window.
    game().FreePlayers();
}

} // namespace
} // namespace korvane::test
