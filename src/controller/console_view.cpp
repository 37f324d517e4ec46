/*
 * Sends messages to a sink or to standard error, passes beeps on, and saves the board picture only
 * through a callback set from outside.
 */
#include "controller/console_view.h"

#include "platform/system_actions.h"

#include <QCoreApplication>
#include <cstdio>

namespace korvane {

void ConsoleView::ShowMessage(const std::string& text)
{
    if (messageSink)
        messageSink(text);
    else
        std::fprintf(stderr, "message: %s\n", text.c_str());
}

void ConsoleView::Beep(int frequencyHz, int durationMs) { korvane::Beep(frequencyHz, durationMs); }

void ConsoleView::ProcessMessages() { QCoreApplication::processEvents(); }

bool ConsoleView::SaveScreenBitmap(const std::string& path)
{
    // Returns false when no callback is set.
    return boardPicture && boardPicture(path);
}

} // namespace korvane
