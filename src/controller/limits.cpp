#include "controller/controller.h"

#include "core/text_util.h"
#include "platform/clock.h"
#include "platform/process_memory.h"

#include <cmath>

namespace korvane {

void TForm_Ostrevan::se_TimeOutChange()
{
    auto& c = controls;
    const int maximum = c.se_TimeOut.value() * 1000 + c.seToler.value();
    c.gThink1.setMaxValue(maximum);
    c.gThink2.setMaxValue(maximum);
    SettingsChanged();
}

void TForm_Ostrevan::seTOPartieChange()
{
    auto& c = controls;
    const int maximum = c.seTOPartie.value() * 1000;
    c.GaugeMThink1.setMaxValue(maximum);
    c.GaugeMThink2.setMaxValue(maximum);
    SettingsChanged();
}

void TForm_Ostrevan::chbxTOPartieClick()
{
    controls.seTOPartie.setEnabled(controls.chbxTOPartie.checked());
    SettingsChanged();
}

void TForm_Ostrevan::seMemChange()
{
    auto& c = controls;
    const int maximum = c.seMem.value() * 1024;
    for (Gauge* gauge : { &c.gauMem1, &c.gauMem2, &c.gActMem1, &c.gActMem2 })
        gauge->setMaxValue(maximum);
    SettingsChanged();
}

void TForm_Ostrevan::chbxMemClick()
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

void TForm_Ostrevan::tiMemTimer()
{
    auto& c = controls;
    if (!c.chbxPaint.checked()) {
        c.laMove.setCaption(StrFormat("Tah: %d", m_game->MoveCount));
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
    if (!t.TournamentFinished && !c.bbTournament.enabled()) {
        const double elapsed = HPNow() - t.TournamentStartTime;
        c.laTurnTime.setCaption(StrFormat(" %s ", FormatClock(elapsed).c_str()));
        if (elapsed > 0)
            c.gTimePct.setPosition(int(std::nearbyint(t.TotalThinkTime / elapsed * 100)));
    }
}

} // namespace korvane
