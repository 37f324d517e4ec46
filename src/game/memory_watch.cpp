/*
 * Schedules the memory watch of a thinking brain. startMemoryWatch arms the timer with the wait
 * for no growth seen so far. Each memoryWatchTick reads the peak, works out the growth since the
 * look kept in m_lastMemoryLook, and arms the timer again with NextMemoryLookMs.
 */
#include "game/memory_watch.h"

#include "game/game.h"
#include "platform/clock.h"

#include <algorithm>
#include <cmath>

namespace korvane {

int NextMemoryLookMs(
    std::uint32_t peakKB, std::uint32_t previousPeakKB, double sinceMs, int limitMB)
{
    const double observedKBPerMs
        = sinceMs > 0 && peakKB > previousPeakKB ? (peakKB - previousPeakKB) / sinceMs : 0;
    const double growth = std::max(observedKBPerMs, AssumedGrowthKBPerMs);
    // Half of the allowed overshoot (half the limit) in the time to the next look: the rest is
    // for the look itself and the kill.
    const double overshootKB = double(limitMB) * 1024 / 2;
    // With an 80 MB limit, overshootKB is 40960. At the assumed 102.4 kB/ms the wait is 40960 / 2
    // / 102.4 = 200 ms, and at 409.6 kB/ms it is 50 ms. The clamp keeps the wait within 10..250
    // ms.
    const double waitMs = overshootKB / 2 / growth;
    return int(std::clamp(std::floor(waitMs), double(MinMemoryLookMs), double(MaxMemoryLookMs)));
}

void Game::startMemoryWatch()
{
    m_memoryWatch.stop();
    // The timer is stopped first so that an earlier game's watch does not run on. There is no
    // watch in a replay or without a limit.
    if (!m_settings.memoryLimitOn || m_replay)
        return;
    m_lastMemoryLook = { 0, HPNow() };
    m_memoryWatch.start(NextMemoryLookMs(0, 0, 0, m_settings.memoryLimitMB));
}

void Game::memoryWatchTick()
{
    Player* player = movingPlayer();
    // Outside a think or a start, the function returns without arming the timer again.
    if (!m_running || m_pausedAfterMove || !player || !(player->IsBusy() || player->IsStarting()))
        return;
    const std::uint32_t peakKB = memoryTick(*player, CurPlayerIndex);
    const double now = HPNow();
    const int next = NextMemoryLookMs(peakKB, m_lastMemoryLook.peakKB,
        (now - m_lastMemoryLook.at) * MsPerDay, m_settings.memoryLimitMB);
    m_lastMemoryLook = { peakKB, now };
    // Once the brain is over its limit no further look is scheduled: memoryTick has already marked
    // it and, if it was busy, killed it.
    if (!player->MemoryExceeded())
        m_memoryWatch.start(next);
}

} // namespace korvane
