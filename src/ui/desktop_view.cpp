/*
 * Carries out the controller's view requests on the desktop. Dialogs are modal to the main window,
 * beeps go to the platform function and event pumping goes to Qt. Board drawing goes to the board
 * widget once setBoard has given one; before that it is skipped.
 */
#include "ui/desktop_view.h"

#include "controller/board_renderer.h"
#include "controller/controller.h"
#include "platform/system_actions.h"
#include "ui/board_widget.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QWidget>

namespace korvane {

void DesktopView::ShowMessage(const std::string& text)
{
    QMessageBox::information(m_window, QStringLiteral("Korvane"), QString::fromStdString(text));
}

// Gives back no value when the dialog is cancelled, so an empty entry that was confirmed still
// comes back as an empty string.
std::optional<std::string> DesktopView::InputQuery(const std::string& caption, const std::string& prompt)
{
    bool ok = false;
    const QString text = QInputDialog::getText(
        m_window, QString::fromStdString(caption), QString::fromStdString(prompt), QLineEdit::Normal, {}, &ok);
    if (!ok)
        return std::nullopt;
    return text.toStdString();
}

bool DesktopView::AskYesNo(const std::string& question)
{
    // No is the default button, so pressing Enter without a choice answers false.
    return QMessageBox::question(m_window, QStringLiteral("Korvane"), QString::fromStdString(question),
               QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes;
}

void DesktopView::Beep(int frequencyHz, int durationMs)
{
    // The qualified name calls the free platform function; an unqualified call here would reach
    // this member again.
    korvane::Beep(frequencyHz, durationMs);
}

void DesktopView::ProcessMessages()
{
    // Runs the events already pending and returns at once; it does not wait for new ones.
    QApplication::processEvents();
}

void DesktopView::RestoreApplication()
{
    if (m_window && m_window->isMinimized())
        m_window->showNormal();
}

// The grabbed window comes first. When there is no window or the grab is empty, the board is drawn
// instead from the game's board, the board view and the last move. The result is false only when
// there is no board widget either.
bool DesktopView::SaveScreenBitmap(const std::string& path)
{
    // The organiser's own window only: nothing else on the screen goes into a file.
    QPixmap picture;
    if (m_window)
        picture = m_window->grab();
    if (!picture.isNull())
        return SavePicture(picture.toImage(), path);
    if (!m_board)
        return false;
    const MainForm& form = m_board->form();
    return SaveBoardPicture(form.game().board, form.boardView, form.game().LastMove, path);
}

void DesktopView::SetStayOnTop(bool on)
{
    // Without a window the request is dropped.
    if (!m_window)
        return;
    const bool visible = m_window->isVisible();
    m_window->setWindowFlag(Qt::WindowStaysOnTopHint, on);
    // Changing a window flag hides the window; show it again as it was.
    if (visible)
        m_window->show();
}

void DesktopView::SetApplicationTitle(const std::string& title)
{
    QApplication::setApplicationDisplayName(QString::fromStdString(title));
}

void DesktopView::DrawCell(const CellDrawing& cell)
{
    if (m_board)
        m_board->drawCell(cell);
}

void DesktopView::RepaintBoard()
{
    if (m_board)
        m_board->repaintBoard();
}

} // namespace korvane
