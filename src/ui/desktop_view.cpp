#include "ui/desktop_view.h"

#include "platform/system_actions.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

namespace korvane {

void DesktopView::ShowMessage(const std::string& text)
{
    QMessageBox::information(m_window, QStringLiteral("Korvane"), QString::fromStdString(text));
}

void DesktopView::Beep(int frequencyHz, int durationMs) { korvane::Beep(frequencyHz, durationMs); }

void DesktopView::ProcessMessages() { QApplication::processEvents(); }

void DesktopView::RestoreApplication()
{
    if (m_window && m_window->isMinimized())
        m_window->showNormal();
}

bool DesktopView::SaveScreenBitmap(const std::string& path)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    QPixmap picture;
    if (screen)
        picture = screen->grabWindow(0);
    // Where the display server refuses a screen grab, the window itself is the picture.
    if (picture.isNull() && m_window)
        picture = m_window->grab();
    return !picture.isNull() && picture.save(QString::fromStdString(path), "BMP");
}

void DesktopView::SetApplicationTitle(const std::string& title)
{
    QApplication::setApplicationDisplayName(QString::fromStdString(title));
}

} // namespace korvane
