#pragma once

// A view for controller tests: remembers what the controller asked of it, writes a small file
// for each screen picture, and lets queued events run when asked to.

#include "controller/view.h"

#include <string>
#include <vector>

namespace korvane::test {

class RecordingView : public View {
public:
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    void Beep(int frequencyHz, int durationMs) override { beeps.push_back({ frequencyHz, durationMs }); }
    void ProcessMessages() override;
    void RestoreApplication() override { ++restores; }
    bool SaveScreenBitmap(const std::string& path) override;
    void SetApplicationTitle(const std::string& title) override { this->title = title; }
    void DrawCell(const CellDrawing& cell) override { cells.push_back(cell); }
    void RepaintBoard() override { ++repaints; }
    void SetStayOnTop(bool on) override { stayOnTop = on; }
    // Answers the questions with inputAnswers in turn (cancelled when none is left).
    std::optional<std::string> InputQuery(const std::string& caption, const std::string&) override
    {
        questions.push_back(caption);
        if (inputAnswers.empty())
            return std::nullopt;
        std::string answer = inputAnswers.front();
        inputAnswers.erase(inputAnswers.begin());
        return answer;
    }
    std::vector<std::string> inputAnswers;
    std::vector<std::string> questions;

    std::vector<std::string> messages;
    std::vector<std::pair<int, int>> beeps;
    std::vector<std::string> pictures;
    std::vector<CellDrawing> cells;
    std::string title;
    int restores = 0;
    bool stayOnTop = false;
    int repaints = 0;
};

} // namespace korvane::test
