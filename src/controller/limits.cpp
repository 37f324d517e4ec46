/*
 * Turns limit settings into gauge ranges and refreshes the status display on a timer. Each limit
 * handler rescales its gauges and reports the change through SettingsChanged. onStatusTimer
 * updates the move caption, the memory gauges and the tournament clock.
 */
#include "controller/controller.h"

#include "core/text_util.h"
#include "platform/clock.h"
#include "platform/process_memory.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>

namespace korvane {

void MainForm::onMoveLimitChanged()
{
    auto& c = controls;
    // The move limit in milliseconds plus the tolerance: 5 seconds with tolerance 300 gives 5300.
    const int maximum = c.moveLimitEdit.value() * 1000 + c.toleranceEdit.value();
    c.firstThinkGauge.setMaxValue(maximum);
    c.secondThinkGauge.setMaxValue(maximum);
    SettingsChanged();
}

void MainForm::onGameLimitChanged()
{
    auto& c = controls;
    const int maximum = c.gameLimitEdit.value() * 1000;
    c.firstGameTimeGauge.setMaxValue(maximum);
    c.secondGameTimeGauge.setMaxValue(maximum);
    SettingsChanged();
}

void MainForm::onGameLimitBoxClicked()
{
    controls.gameLimitEdit.setEnabled(controls.gameLimitBox.checked());
    SettingsChanged();
}

void MainForm::onMemoryLimitChanged()
{
    auto& c = controls;
    // The edit value times 1024: 64 gives 65536 for all four memory gauges.
    const int maximum = c.memoryLimitEdit.value() * 1024;
    for (Gauge* gauge : { &c.firstPeakMemoryGauge, &c.secondPeakMemoryGauge, &c.firstMemoryGauge, &c.secondMemoryGauge })
        gauge->setMaxValue(maximum);
    SettingsChanged();
}

void MainForm::onMemoryLimitBoxClicked()
{
    controls.memoryLimitEdit.setEnabled(controls.memoryLimitBox.checked());
    // Calls the change handler so the gauges and settings follow the box state.
    onMemoryLimitChanged();
}

namespace {

// Percent in use, as the status bar shows it: (total - available + 1) div (total div 100 + 1).
int UsedPercent(std::uint64_t total, std::uint64_t available)
{
    const std::uint64_t used = total >= available ? total - available : 0;
    // With total 16000 and available 4000: 12001 / 161 = 74. The +1 keeps the divisor above zero
    // for totals under 100.
    return int((used + 1) / (total / 100 + 1));
}

} // namespace

std::string MoveCaption(int moveNumber)
{
    return QCoreApplication::translate("Korvane", "Move: %1").arg(moveNumber).toStdString();
}

std::string ElapsedClockText(double days)
{
    // Converts days to whole seconds, with negatives as zero. Hours are not wrapped, so 1.5 days
    // reads 36:00:00.
    const long long seconds = std::max(0LL, std::llround(days * 86400.0));
    return StrFormat("%02lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

void MainForm::onStatusTimer()
{
    auto& c = controls;
    if (!c.paintBox.checked()) {
        c.moveLabel.setCaption(MoveCaption(m_game->MoveCount));
        m_view.RepaintBoard();
    }
    SystemMemory memory {};
    if (QuerySystemMemory(memory)) {
        c.ramGauge.setPosition(UsedPercent(memory.totalPhys, memory.availPhys));
        c.virtualMemoryGauge.setPosition(UsedPercent(memory.totalCommit, memory.availCommit));
    }
    // Red above 95 percent physical or 80 percent virtual use, otherwise lime.
    c.ramGauge.setColor(c.ramGauge.position() > 95 ? colors::Red : colors::Lime);
    c.virtualMemoryGauge.setColor(c.virtualMemoryGauge.position() > 80 ? colors::Red : colors::Lime);
    const Tournament& t = *m_tournament;
    if (!t.TournamentFinished && !c.startTournamentButton.enabled() && t.TournamentMode) {
        c.tournamentTimeLabel.setCaption(StrFormat(" %s ", ElapsedClockText(t.ElapsedTime()).c_str()));
        // The gauge beside it is the tournament's progress: games played of all its games.
        const int total = t.TotalGames();
        if (total > 0)
            c.gamesDoneGauge.setPosition(std::clamp(t.GamesDone() * 100 / total, 0, 100));
    }
}

} // namespace korvane
