#pragma once

// The desktop program's face for the controller: modal message boxes, beeps, pending events,
// screen pictures and the board view. Main thread only.

#include "controller/view.h"

class QWidget;

namespace korvane {

class BoardWidget;

class DesktopView : public View {
public:
    explicit DesktopView(QWidget* window)
        : m_window(window)
    {
    }

    // The board view; until it is set, board drawing is skipped.
    void setBoard(BoardWidget* board) { m_board = board; }

    void ShowMessage(const std::string& text) override;
    std::optional<std::string> InputQuery(const std::string& caption, const std::string& prompt) override;
    bool AskYesNo(const std::string& question) override;
    void Beep(int frequencyHz, int durationMs) override;
    void ProcessMessages() override;
    void RestoreApplication() override;
    bool SaveScreenBitmap(const std::string& path) override;
    void SetApplicationTitle(const std::string& title) override;
    void SetStayOnTop(bool on) override;
    void DrawCell(const CellDrawing& cell) override;
    void RepaintBoard() override;

private:
    QWidget* m_window;
    BoardWidget* m_board = nullptr;
};

} // namespace korvane
