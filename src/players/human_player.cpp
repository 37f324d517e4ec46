#include "players/human_player.h"

#include <chrono>
#include <thread>

namespace korvane {

namespace {

constexpr auto ClickPollInterval = std::chrono::milliseconds(10);

} // namespace

void TGomoPlayer_Homo::ComputeMove()
{
    {
        std::lock_guard guard(m_lock);
        m_waitingForClick = true;
    }
    // A released player stops waiting, so its thread ends with the game.
    for (;;) {
        if (!WaitingForClick() || Terminated())
            return;
        std::this_thread::sleep_for(ClickPollInterval);
    }
}

void TGomoPlayer_Homo::HumanMove(int x, int y)
{
    std::lock_guard guard(m_lock);
    m_moveX = x;
    m_moveY = y;
    m_waitingForClick = false;
}

void TGomoPlayer_Homo::ExternalCheckTO()
{
    std::lock_guard guard(m_lock);
    if (OutOfTimeLocked() && OnTimeout)
        RunCallback(OnTimeout);
}

bool TGomoPlayer_Homo::WaitingForClick() const
{
    std::lock_guard guard(m_lock);
    return m_waitingForClick;
}

} // namespace korvane
