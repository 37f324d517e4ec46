#pragma once

// The headless program's face: message boxes become log lines and return at once, beeps go to
// the terminal bell when there is one, and board drawing is left to whoever renders the board
// into a picture. Never blocks. Main thread only.

#include "controller/view.h"

#include <functional>
#include <string>

namespace korvane {

class ConsoleView : public View {
public:
    // Where message-box texts go; by default standard error.
    std::function<void(const std::string&)> messageSink;
    // Renders the board into a BMP file for error pictures; unset: no picture is saved.
    std::function<bool(const std::string&)> boardPicture;

    void ShowMessage(const std::string& text) override;
    void Beep(int frequencyHz, int durationMs) override;
    void ProcessMessages() override;
    void RestoreApplication() override {}
    bool SaveScreenBitmap(const std::string& path) override;
    void SetApplicationTitle(const std::string& title) override { m_title = title; }
    void DrawCell(const CellDrawing&) override {}
    void RepaintBoard() override {}

    const std::string& applicationTitle() const { return m_title; }

private:
    std::string m_title;
};

} // namespace korvane
