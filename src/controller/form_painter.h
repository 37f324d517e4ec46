#pragma once

// FormPainter turns what the game and the tournament report into the window's captions, gauges,
// grids, memos and board drawings. It reads the models it listens to and writes controls; it
// never changes a model. Main thread only.

#include "controller/controls.h"
#include "game/game_observer.h"
#include "tournament/tournament_observer.h"
#include "tournament/tournament_types.h"

#include <random>
#include <vector>

namespace korvane {

class StringGrid;
class MainForm;

// Copies a table's cells into a grid of the same size.
void ShowCells(StringGrid& grid, const TableCells& cells);

class FormPainter : public GameObserver, public TournamentObserver {
public:
    explicit FormPainter(MainForm& form);

    // Game events.
    void onReport(const std::string& text) override;
    void onBoardCleared() override;
    void onGameStarted(const PlayerSlot& first, const PlayerSlot& second) override;
    void onStonePlaced(const PlacedStone& stone) override;
    void onFive(const FiveCells& five, StoneMark mark) override;
    void onThinkTick(int side, double thinkingDays, std::int32_t gameUsedMs) override;
    void onMemoryTick(int side, std::uint32_t peakKB, std::uint32_t currentKB) override;
    void onGameTimeCharged(int side, std::int32_t usedMs) override;
    void onNotice(const std::string& text) override;
    void onPausedAfterMove() override;
    void onSecondBrainChanged(const std::string& name) override;
    void onBoardFilesWritten(const PlayerSlot& first, const PlayerSlot& second) override;
    void onGameEnded(const GameOutcome& outcome) override;

    // Tournament events.
    void onRosterChanged(const std::vector<std::string>& names) override;
    void onGamesCountLoaded(int games) override;
    void onRulesLoaded(const TournamentRules& rules) override;
    void onLeagueLoaded(const League& league) override;
    void onTablesReset() override;
    void onPairStarted(const std::string& first, const std::string& second) override;
    void onStartSideChanged(int side) override;
    void onOpeningChosen(int index) override;
    void onGameFinished(const GameOutcome& outcome, int played, int total) override;
    void onPairMerged(int first, int second, int played, int total) override;
    void onResultsChanged() override;
    void onTournamentFinished() override;
    void onTournamentLoaded(bool finished) override;
    void onSaveFailed(const std::string& text) override;
    void onBooksLearnt(const LearnReport& report) override;

    // Draws the whole board as the game holds it.
    void RedrawBoard();
    // Marks black's forbidden points while black is to move under renju (with the toggle on),
    // and clears the marks of points no longer forbidden.
    void ShowForbiddenPoints();

private:
    void drawCell(int x, int y, Rgb frame, Rgb markColor, int markType);
    void showScores();

    MainForm& m_form;
    std::mt19937 m_random;
    std::vector<Move> m_forbiddenShown;
};

} // namespace korvane
