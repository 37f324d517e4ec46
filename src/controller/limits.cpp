#include "controller/controller.h"

#include "core/text_util.h"
#include "platform/clock.h"
#include "platform/process_memory.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>

namespace korvane {

void MainForm::se_TimeOutChange()
{
    auto& c = controls;
    const int maximum = c.se_TimeOut.value() * 1000 + c.seToler.value();
    c.gThink1.setMaxValue(maximum);
    c.gThink2.setMaxValue(maximum);
    SettingsChanged();
}

void MainForm::seTOPartieChange()
{
    auto& c = controls;
    const int maximum = c.seTOPartie.value() * 1000;
    c.GaugeMThink1.setMaxValue(maximum);
    c.GaugeMThink2.setMaxValue(maximum);
    SettingsChanged();
}

void MainForm::chbxTOPartieClick()
{
    controls.seTOPartie.setEnabled(controls.chbxTOPartie.checked());
    SettingsChanged();
}

void MainForm::seMemChange()
{
    auto& c = controls;
    const int maximum = c.seMem.value() * 1024;
    for (Gauge* gauge : { &c.gauMem1, &c.gauMem2, &c.gActMem1, &c.gActMem2 })
        gauge->setMaxValue(maximum);
    SettingsChanged();
}

void MainForm::chbxMemClick()
{
    controls.seMem.setEnabled(controls.chbxMem.checked());
    seMemChange();
}

namespace {

// Percent in use, as the status bar shows it: (total - available + 1) div (total div 100 + 1).
int UsedPercent(std::uint64_t total, std::uint64_t available)
{
    const std::uint64_t used = total >= available ? total - available : 0;
    return int((used + 1) / (total / 100 + 1));
}

} // namespace

std::string MoveCaption(int moveNumber)
{
    return QCoreApplication::translate("Korvane", "Move: %1").arg(moveNumber).toStdString();
}

std::string ElapsedClockText(double days)
{
    const long long seconds = std::max(0LL, std::llround(days * 86400.0));
    return StrFormat("%02lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

void MainForm::tiMemTimer()
{
    auto& c = controls;
    if (!c.chbxPaint.checked()) {
        c.laMove.setCaption(MoveCaption(m_game->MoveCount));
        m_view.RepaintBoard();
    }
    SystemMemory memory {};
    if (QuerySystemMemory(memory)) {
        c.RamGauge.setPosition(UsedPercent(memory.totalPhys, memory.availPhys));
        c.VirtualGauge.setPosition(UsedPercent(memory.totalCommit, memory.availCommit));
    }
    c.RamGauge.setColor(c.RamGauge.position() > 95 ? colors::Red : colors::Lime);
    c.VirtualGauge.setColor(c.VirtualGauge.position() > 80 ? colors::Red : colors::Lime);
    const Tournament& t = *m_tournament;
    if (!t.TournamentFinished && !c.bbTournament.enabled() && t.TournamentMode) {
        c.laTurnTime.setCaption(StrFormat(" %s ", ElapsedClockText(t.ElapsedTime()).c_str()));
        // The gauge beside it is the tournament's progress: games played of all its games.
        const int total = t.TotalGames();
        if (total > 0)
            c.gTimePct.setPosition(std::clamp(t.GamesDone() * 100 / total, 0, 100));
    }
}

} // namespace korvane
