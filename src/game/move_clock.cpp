#include "game/game.h"

#include "platform/clock.h"
#include "players/pipe_player.h"

#include <algorithm>

namespace korvane {

namespace {

constexpr int TickMs = 100;

bool MemoryOverLimit(std::uint32_t peakKB, int limitMB) { return peakKB > std::uint32_t(limitMB) * 1024; }

} // namespace

void Game::tiTOTimer()
{
    m_moveClock.setInterval(TickMs);
    TGomoPlayer* player = CurPlayerIndex >= 1 && CurPlayerIndex <= 2 ? m_players[CurPlayerIndex].get() : nullptr;
    if (m_pausedAfterMove || !player || !player->IsBusy() || player->GetThinkStart() == 0)
        return;
    const int side = CurPlayerIndex;
    try {
        const double thinking = HPNow() - player->GetThinkStart();
        const TimeOfDay think = DecodeTimeOfDay(thinking);
        const int secs = think.hours * 3600 + think.minutes * 60 + think.seconds;
        const std::int32_t used = player->GetTimeUsed();
        notify([&](GameObserver& o) { o.onThinkTick(side, thinking, used); });
        if (m_settings.memoryLimitOn)
            memoryTick(*player, side);
        ThinkSeconds = secs;
    } catch (const std::exception& error) {
        report(std::string(error.what()) + " (tiTOTimer)");
        return;
    }
    try {
        player->ExternalCheckTO();
    } catch (const std::exception&) {
        report("Error: GomoPlayers[CurPlayerIndex].ExternalCheckTO");
    }
}

void Game::memoryTick(TGomoPlayer& player, int side)
{
    const std::uint32_t peakKB = player.QueryMemory() / 1024;
    const std::uint32_t currentKB = player.CurrentMemory() / 1024;
    MaxMemoryKB[side] = std::max<std::int32_t>(MaxMemoryKB[side], std::int32_t(peakKB));
    notify([&](GameObserver& o) { o.onMemoryTick(side, peakKB, currentKB); });
    if (MemoryOverLimit(peakKB, m_settings.memoryLimitMB)) {
        player.SetMemoryExceeded(true);
        player.SetPeakMemory(peakKB);
    }
}

void Game::OnTimeoutEvent()
{
    report("OnTimeoutEvent");
    const int other = 3 - CurPlayerIndex;
    if (other >= 1 && other <= 2 && dynamic_cast<TGomoPlayer_Pipe*>(m_players[other].get()))
        m_players[other]->StopBrain();
    m_timeoutFlag = true;
}

std::int32_t Game::GameTimeLeft() const
{
    TGomoPlayer* player = CurPlayerIndex >= 1 && CurPlayerIndex <= 2 ? m_players[CurPlayerIndex].get() : nullptr;
    if (!player)
        return 0;
    if (!m_settings.gameLimitOn)
        return NoGameLimit;
    const std::int32_t limit = m_settings.gameLimitS * (m_settings.halfTimeForFirst && CurPlayerIndex == 1 ? 500 : 1000);
    return limit - player->GetTimeUsed();
}

} // namespace korvane
