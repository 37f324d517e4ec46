#pragma once

// What the controller asks of the program's face: message boxes, beeps, letting pending window
// messages run, screen pictures and the board view. The desktop program answers with widgets;
// the headless program with a console view that never blocks. Main thread only.

#include "controller/controls.h"

#include <array>
#include <optional>
#include <string>

namespace korvane {

// One cell of the board view as the controller asks for it to be drawn.
struct CellDrawing {
    int x = 0;
    int y = 0;
    std::array<int, 20> jitter {};
    Rgb frameColor = 0;
    Rgb fillColor = 0;
    Rgb markColor = 0;
    int markType = 0; // 0 none, 1 cross, 2 ring, 3 a point forbidden to black
};

class View {
public:
    virtual ~View() = default;

    // Shows text to the operator. The desktop waits for "OK"; the headless view logs and returns.
    virtual void ShowMessage(const std::string& text) = 0;
    // Asks the operator for a line of text; nothing when the question is cancelled (or nobody
    // can be asked).
    virtual std::optional<std::string> InputQuery(const std::string& /*caption*/, const std::string& /*prompt*/)
    {
        return std::nullopt;
    }
    // Asks the operator a question that a "Yes" or a "No" answers; "No" is the default, and the
    // answer when nobody can be asked.
    virtual bool AskYesNo(const std::string& /*question*/) { return false; }
    virtual void Beep(int frequencyHz, int durationMs) = 0;
    // Lets queued events (timers, clicks, player hand-overs) run.
    virtual void ProcessMessages() = 0;
    // Brings the organiser's windows back from a minimised state.
    virtual void RestoreApplication() = 0;
    // Saves a picture of the organiser's window (or of the board where no window exists).
    virtual bool SaveScreenBitmap(const std::string& path) = 0;
    // The text of the task-bar button.
    virtual void SetApplicationTitle(const std::string& title) = 0;
    // Keeps the main window above all other windows, or not.
    virtual void SetStayOnTop(bool) {}
    // Board view: one cell, or the whole board.
    virtual void DrawCell(const CellDrawing& cell) = 0;
    virtual void RepaintBoard() = 0;
};

} // namespace korvane
