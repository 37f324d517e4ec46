#include "game/game.h"

#include "platform/clock.h"
#include "players/pipe_player.h"

#include <algorithm>
#include <cmath>

namespace korvane {

namespace {

constexpr int TickMs = 100;
// With no gauge on show, a pipe brain's think is looked at once a second, and at its deadline.
constexpr int IdleTickMs = 1000;
// The tick at a deadline comes this much after it, so the player's own check finds it passed.
constexpr int PastDeadlineMs = 1;

bool MemoryOverLimit(std::uint32_t peakKB, int limitMB) { return peakKB > std::uint32_t(limitMB) * 1024; }

} // namespace

void Game::onMoveClockTick()
{
    m_moveClock.setInterval(TickMs);
    Player* player = movingPlayer();
    if (m_pausedAfterMove || !player || !player->IsBusy() || player->GetThinkStart() == 0)
        return;
    const int side = CurPlayerIndex;
    try {
        const double thinking = HPNow() - player->GetThinkStart();
        const TimeOfDay think = DecodeTimeOfDay(thinking);
        const int secs = think.hours * 3600 + think.minutes * 60 + think.seconds;
        const std::int32_t used = player->GetTimeUsed();
        notify([&](GameObserver& o) { o.onThinkTick(side, thinking, used); });
        // The memory has a watch of its own (memory_watch.cpp), as fast as the brain grows.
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
    slowDownIdleClock(*player);
}

// Every wake-up of the main thread costs the organiser CPU while the brains think. When nobody
// watches the gauges, a pipe brain needs the clock only for its limits: the next tick comes
// right after the moment the player's own check would find it out of time, and never later
// than the 100 ms clock would have found it. Other players keep the 100 ms tick: a human is
// told at every tick, and a file brain's memory can only be read while its run lasts.
void Game::slowDownIdleClock(Player& player)
{
    if (m_settings.thinkGaugesShown || !m_moveClock.isActive() || player.IsStarting()
        || !dynamic_cast<PipePlayer*>(&player))
        return;
    const double elapsedMs = (HPNow() - player.GetThinkStart()) * MsPerDay;
    const double toDeadlineMs = player.GetWaitLimit() - elapsedMs + PastDeadlineMs;
    const int next = int(std::clamp(std::ceil(toDeadlineMs), double(TickMs), double(IdleTickMs)));
    if (next > TickMs) {
        m_moveClock.setInterval(next);
        m_idleTicks = true;
    }
}

// The memory is looked at again when the move arrives: the kernel keeps the peak, so a brain
// that grew between two ticks, at its start, or answered before the first tick is caught.
void Game::catchUpMemoryTick(Player& player, int side, double /*thinkDays*/)
{
    if (m_settings.memoryLimitOn)
        memoryTick(player, side);
}

std::uint32_t Game::memoryTick(Player& player, int side)
{
    const std::uint32_t peakKB = player.QueryMemory() / 1024;
    // A brain stopped for its memory can no longer be measured: the gauges keep the figure it
    // was stopped at rather than falling to 0.
    if (peakKB == 0 && player.MemoryExceeded())
        return peakKB;
    const std::uint32_t currentKB = player.CurrentMemory() / 1024;
    MaxMemoryKB[side] = std::max<std::int32_t>(MaxMemoryKB[side], std::int32_t(peakKB));
    m_sideStats[side].peakMemoryKB = std::max(m_sideStats[side].peakMemoryKB, peakKB);
    notify([&](GameObserver& o) { o.onMemoryTick(side, peakKB, currentKB); });
    if (MemoryOverLimit(peakKB, m_settings.memoryLimitMB)) {
        player.SetMemoryExceeded(true);
        player.SetPeakMemory(peakKB);
        // Over its limit a brain has lost; it is stopped at once rather than left to take the
        // machine's memory. Its move then arrives empty and is rejected for the memory.
        if (player.IsBusy())
            player.KillBrain(true);
    }
    return peakKB;
}

void Game::OnTimeoutEvent()
{
    report("OnTimeoutEvent");
    const int other = 3 - CurPlayerIndex;
    if (other >= 1 && other <= 2 && dynamic_cast<PipePlayer*>(m_players[other].get()))
        m_players[other]->StopBrain();
    m_timeoutFlag = true;
}

std::int32_t Game::GameTimeLeft() const
{
    Player* player = movingPlayer();
    if (!player)
        return 0;
    if (!m_settings.gameLimitOn)
        return NoGameLimit;
    const std::int32_t limit = m_settings.gameLimitS * (m_settings.halfTimeForFirst && CurPlayerIndex == 1 ? 500 : 1000);
    return limit - player->GetTimeUsed();
}

} // namespace korvane
