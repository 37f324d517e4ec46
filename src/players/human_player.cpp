/*
 * Lets a person move by clicking: ComputeMove, on the player's thread, raises a waiting flag and
 * polls it every 10 ms until HumanMove, on the main thread, stores the click and lowers it.
 */
#include "players/human_player.h"

#include <chrono>
#include <thread>

namespace korvane {

namespace {

constexpr auto ClickPollInterval = std::chrono::milliseconds(10);

} // namespace

void HumanPlayer::ComputeMove()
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

void HumanPlayer::HumanMove(int x, int y)
{
    std::lock_guard guard(m_lock);
    // The move and the flag change under one lock, so the poller never sees the flag down without
    // the move.
    m_moveX = x;
    m_moveY = y;
    m_waitingForClick = false;
}

void HumanPlayer::ExternalCheckTO()
{
    std::lock_guard guard(m_lock);
    if (OutOfTimeLocked() && OnTimeout)
        RunCallback(OnTimeout);
}

bool HumanPlayer::WaitingForClick() const
{
    std::lock_guard guard(m_lock);
    return m_waitingForClick;
}

} // namespace korvane
