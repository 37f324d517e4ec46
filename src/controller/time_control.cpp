/*
 * Updates the clock and memory displays while a player thinks, and handles game-time limits.
 * tiTOTimer works on the player to move. It shows thinking time, game time used and, when chosen,
 * memory use, then runs the move clock and asks the player to check its own time-out. The label
 * helpers take durations as fractions of a day and memory in kilobytes. GameTimeLeft gives the
 * remaining game budget of the side to move. OnTimeoutEvent stops the other side's pipe brain and
 * sets TimeoutFlag.
 */
#include "controller/controller.h"

#include "core/text_util.h"
#include "platform/clock.h"
#include "players/pipe_player.h"

#include <cmath>

namespace korvane {

std::string MemoryLabelText(std::uint32_t kilobytes)
{
    // Up to 1024 kB the text stays in kilobytes. Above that, 1536 kB gives 1536 / 10.24 = 150
    // hundredths, so "1.50", then trailing zeros are dropped to give "1.5 MB". 2048 kB gives
    // "2.00", which becomes "2 MB".
    if (kilobytes <= 1024)
        return StrFormat("%u kB", kilobytes);
    // Hundredths of a megabyte, written in the shortest form with "." as the separator.
    const long long hundredths = std::llround(std::nearbyint(kilobytes / 10.24));
    std::string text = StrFormat("%lld.%02lld", hundredths / 100, hundredths % 100);
    // The "%lld." format always leaves a '.', so this loop stops there at the latest.
    while (text.back() == '0')
        text.pop_back();
    if (text.back() == '.')
        text.pop_back();
    return text + " MB";
}

std::string ThinkLabelText(double days)
{
    const TimeOfDay time = DecodeTimeOfDay(days);
    // Hours fold into the seconds and only tenths of a second show; 1 min 5.37 s gives "65.3 s".
    return StrFormat("%d.%d s", time.hours * 3600 + time.minutes * 60 + time.seconds, time.ms / 100);
}

std::string GameTimeLabelText(double days)
{
    const TimeOfDay time = DecodeTimeOfDay(days);
    // Hours are dropped here, so a time of an hour or more shows only the part past the full hour.
    return StrFormat("%d.%d s", time.minutes * 60 + time.seconds, time.ms / 100);
}

void TForm_Ostrevan::tiTOTimer()
{
    auto& c = controls;
    c.tiTO.setInterval(100);
    TGomoPlayer* player = CurPlayerIndex >= 1 && CurPlayerIndex <= 2 ? GomoPlayers[CurPlayerIndex].get() : nullptr;
    // Nothing is shown when paused after a move, when no valid player is to move, or when that
    // player is not busy or has a zero think start.
    if (PausedAfterMove || !player || !player->IsBusy() || player->GetThinkStart() == 0)
        return;
    const int side = CurPlayerIndex;
    const bool wasArmed = c.tiTO.enabled();
    // The timer is switched off for the update; after an exception it is put back to the state it
    // had on entry.
    c.tiTO.setEnabled(false);
    try {
        const double thinking = HPNow() - player->GetThinkStart();
        const TimeOfDay think = DecodeTimeOfDay(thinking);
        const int secs = think.hours * 3600 + think.minutes * 60 + think.seconds;
        (side == 1 ? c.laThink1 : c.laThink2).setCaption(ThinkLabelText(thinking));
        (side == 1 ? c.gThink1 : c.gThink2).setPosition(secs * 1000 + think.ms);
        if (c.chbxMem.checked())
            memoryTick(*player, side);
        runMoveClock();
        const std::int32_t used = player->GetTimeUsed();
        (side == 1 ? c.laMThink1 : c.laMThink2).setCaption(GameTimeLabelText(used / MsPerDay));
        if (c.chbxTOPartie.checked())
            (side == 1 ? c.GaugeMThink1 : c.GaugeMThink2).setPosition(used);
        ThinkSeconds = secs;
    } catch (const std::exception& error) {
        c.tiTO.setEnabled(wasArmed);
        ReportMessage(std::string(error.what()) + " (tiTOTimer)");
        return;
    }
    try {
        // Reached only after the display update succeeded; a failure here is reported without the
        // exception's text.
        player->ExternalCheckTO();
    } catch (const std::exception&) {
        ReportMessage("Error: GomoPlayers[CurPlayerIndex].ExternalCheckTO");
    }
}

void TForm_Ostrevan::memoryTick(TGomoPlayer& player, int side)
{
    auto& c = controls;
    // Both readings are divided by 1024 to get the kilobytes that the labels, gauges and limit
    // test use.
    const std::uint32_t peakKB = player.QueryMemory() / 1024;
    const std::uint32_t currentKB = player.CurrentMemory() / 1024;
    // MaxMemoryKB keeps the highest peak per side across ticks. laMxMM1 shows side 1's maximum,
    // whichever side is being updated.
    MaxMemoryKB[side] = std::max<std::int32_t>(MaxMemoryKB[side], std::int32_t(peakKB));
    c.laMxMM1.setCaption(std::to_string(MaxMemoryKB[1]));
    (side == 1 ? c.laMemory1 : c.laMemory2).setCaption(MemoryLabelText(peakKB));
    (side == 1 ? c.gauMem1 : c.gauMem2).setPosition(int(peakKB));
    (side == 1 ? c.gActMem1 : c.gActMem2).setPosition(int(currentKB));
    // Over the limit, the player is flagged and given the peak that crossed it.
    if (MemoryOverLimit(peakKB, c.seMem.value())) {
        player.SetMemoryExceeded(true);
        player.SetPeakMemory(peakKB);
    }
}

// The limit is in megabytes: 64 allows up to 65536 kB, and 65537 kB is over.
bool MemoryOverLimit(std::uint32_t peakKB, int limitMB) { return peakKB > std::uint32_t(limitMB) * 1024; }

void TForm_Ostrevan::OnTimeoutEvent()
{
    ReportMessage("OnTimeoutEvent");
    // 3 - CurPlayerIndex maps 1 to 2 and 2 to 1; any other index falls outside 1..2 and stops
    // nothing.
    const int other = 3 - CurPlayerIndex;
    if (other >= 1 && other <= 2 && dynamic_cast<TGomoPlayer_Pipe*>(GomoPlayers[other].get()))
        GomoPlayers[other]->StopBrain();
    TimeoutFlag = true;
}

std::int32_t TForm_Ostrevan::GameTimeLeft()
{
    auto& c = controls;
    TGomoPlayer* player = CurPlayerIndex >= 1 && CurPlayerIndex <= 2 ? GomoPlayers[CurPlayerIndex].get() : nullptr;
    if (!player)
        return 0;
    if (!c.chbxTOPartie.checked())
        return NoGameLimit;
    // The limit is seTOPartie × 1000 ms, halved for player 1 when half time is checked; 300 gives
    // 300000 ms, or 150000 with half time.
    const std::int32_t limit = c.seTOPartie.value() * (c.chbxHalfTime.checked() && CurPlayerIndex == 1 ? 500 : 1000);
    return limit - player->GetTimeUsed();
}

void TForm_Ostrevan::chbxPaintClick() { controls.tiTO.setInterval(controls.chbxPaint.checked() ? 100 : 1000); }

} // namespace korvane
