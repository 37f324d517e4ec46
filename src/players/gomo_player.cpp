#include "players/gomo_player.h"

#include "core/text_util.h"
#include "platform/clock.h"
#include "platform/reused_threads.h"
#include "players/brain_dialogue.h"

#include <algorithm>
#include <cmath>

namespace korvane {

Player::Player(std::int32_t tolerance, bool idlePriority, PlayerEnvironment environment)
    : m_idlePriority(idlePriority)
    , m_tolerance(tolerance)
    , m_environment(std::move(environment))
{
}

void Player::StartThread()
{
    // The thread starts asleep: it waits for a start, a request or the end. It is a kept one:
    // a player's loop starts twice a game.
    m_thread = RunOnReusedThread([this] { Execute(); });
}

void Player::Release(Player* player)
{
    // A think blocked on its brain ends only once the brain is gone.
    player->Terminate();
    player->KillBrain(false);
    {
        std::lock_guard guard(player->m_lock);
        // Let go inside one of its own callbacks: the thread cannot join itself, and on the
        // main thread the thread waits for the callback to return. The thread frees the player
        // once its loop has ended; it needs the lock for that, so it cannot do so before this.
        const bool ownThread = player->m_thread && player->m_thread->OnItsThread();
        if (player->m_thread && (ownThread || player->m_callbackDepth > 0)) {
            player->m_freeOnExit = true;
            return;
        }
    }
    player->Join();
    delete player;
}

void Player::Execute()
{
    for (;;) {
        bool start;
        {
            std::unique_lock guard(m_lock);
            m_wake.wait(guard, [this] {
                return (m_busy && !m_answerOnMainThread) || m_start == StartState::Pending || m_terminated;
            });
            if (m_terminated)
                break;
            start = m_start == StartState::Pending;
            if (start)
                m_start = StartState::Running;
        }
        // The start comes first, so that a move asked for meanwhile is served by a ready brain.
        if (start)
            RunStartCycle();
        else
            ThinkCycle();
    }
    bool freeSelf;
    {
        std::unique_lock guard(m_lock);
        m_finished = true;
        freeSelf = m_freeOnExit;
        // Let go inside a callback that the main thread runs without this thread waiting for it
        // (a move it read itself): the player goes only once that callback has returned.
        if (freeSelf)
            m_wake.wait(guard, [this] { return m_callbackDepth == 0; });
    }
    if (freeSelf)
        delete this;
}

void Player::RunStartCycle()
{
    RunStart();
    std::lock_guard guard(m_lock);
    // A new StartBrain meanwhile has made the start pending again; its own cycle charges it.
    if (m_start != StartState::Running)
        return;
    m_start = StartState::None;
    const double now = HPNow();
    m_timeUsed = DaysToMs(now - m_thinkStart);
    // Until the think begins, the time check must not see the start as part of the move.
    m_thinkStart = now;
}

void Player::ScheduleStartLocked()
{
    m_thinkStart = HPNow();
    m_start = StartState::Pending;
    m_wake.notify_all();
}

void Player::ThinkCycle()
{
    bool forced;
    {
        std::lock_guard guard(m_lock);
        if (!m_requestOut)
            m_thinkStart = HPNow();
        m_thinking = true;
        forced = m_forced;
    }
    if (forced)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    else
        ComputeMove();
    const ThinkEnd end = EndThink(forced);
    HandOver([this, end] { DeliverThink(end); });
}

Player::ThinkEnd Player::EndThink(bool forced)
{
    std::lock_guard guard(m_lock);
    ThinkEnd end;
    m_busy = false;
    m_requestOut = false;
    m_answerOnMainThread = false;
    const std::int32_t thinkMs = DaysToMs(HPNow() - m_thinkStart);
    m_timeUsed += thinkMs;
    m_thinking = false;
    end.x = m_moveX;
    end.y = m_moveY;
    // Every think counts, however short: the clock's first look comes only after a while.
    // A failed move has been judged already (the time check stopped it, or it is an error).
    end.overTime = !forced && end.x >= 0 && OverTimeAfterThinkLocked(thinkMs);
    return end;
}

void Player::DeliverThink(const ThinkEnd& end)
{
    if (end.overTime && OnTimeout)
        OnTimeout();
    if (OnMove)
        OnMove(end.x, end.y);
}

void Player::DeliverOnMainThread(const ThinkEnd& end)
{
    // As a hand-over would: a released player delivers nothing.
    if (!Terminated())
        RunCallback([this, end] { DeliverThink(end); });
}

void Player::WakeForThinkLocked()
{
    m_answerOnMainThread = false;
    m_wake.notify_all();
}

bool Player::OverTimeAfterThinkLocked(std::int32_t thinkMs)
{
    const std::int64_t gameUsed = std::int64_t(m_timeUsed) - m_tolerance;
    if (thinkMs - std::int64_t(m_tolerance) > m_moveLimit)
        m_overTimeText = StrFormat("answered after %d ms, over the move limit %d ms + tolerance %d ms", thinkMs,
            m_moveLimit, m_tolerance);
    else if (m_gameLimit != NoGameLimit && gameUsed > m_gameLimit)
        m_overTimeText = StrFormat("used %d ms of game time, over the game limit %d ms + tolerance %d ms",
            m_timeUsed, m_gameLimit, m_tolerance);
    else
        return false;
    NoteEvent("out of time: " + m_overTimeText);
    return true;
}

std::string Player::OverTimeText() const
{
    std::lock_guard guard(m_lock);
    return m_overTimeText;
}

void Player::HandOver(const std::function<void()>& fn)
{
    // The check runs on the main thread, where players are released: a released player never
    // delivers into a later game.
    auto guarded = [this, &fn] {
        if (!Terminated())
            RunCallback(fn);
    };
    if (Terminated())
        return;
    // A release while the hand-over waits gives it up, so joining the thread from the main
    // thread cannot deadlock.
    if (m_environment.invoker)
        m_environment.invoker->RunSync(guarded, &m_terminated);
    else
        guarded();
}

void Player::RunCallback(const std::function<void()>& fn)
{
    {
        std::lock_guard guard(m_lock);
        ++m_callbackDepth;
    }
    fn();
    std::lock_guard guard(m_lock);
    // The thread may free the player as soon as the lock is let go (see Execute).
    if (--m_callbackDepth == 0 && m_freeOnExit)
        m_wake.notify_all();
}

void Player::KillBrain(bool)
{
    std::lock_guard guard(m_lock);
}

void Player::HumanMove(int, int) {}

std::string Player::GetErrorText() { return {}; }

bool Player::StartBrain(const std::string& name)
{
    std::lock_guard guard(m_lock);
    m_timeUsed = 0;
    m_brainName = name;
    return true;
}

bool Player::StopBrain() { return true; }

void Player::SetOpponentMove(int x, int y)
{
    std::lock_guard guard(m_lock);
    m_oppX = x;
    m_oppY = y;
}

bool Player::RequestMove()
{
    {
        std::lock_guard guard(m_lock);
        m_forced = false;
        m_busy = true;
    }
    Resume();
    return false;
}

bool Player::PlayForcedMove(int x, int y)
{
    {
        std::lock_guard guard(m_lock);
        m_forced = true;
        m_busy = true;
        m_moveX = x;
        m_moveY = y;
    }
    Resume();
    return false;
}

std::uint32_t Player::QueryMemory()
{
    std::lock_guard guard(m_lock);
    m_currentMemory = 0;
    return 0;
}

void Player::SetMoveLimit(std::int32_t ms)
{
    std::lock_guard guard(m_lock);
    m_moveLimit = ms;
}

void Player::SetGameLimit(std::int32_t ms)
{
    std::lock_guard guard(m_lock);
    m_gameLimit = ms;
}

std::int32_t Player::GetGameLimit() const
{
    std::lock_guard guard(m_lock);
    return m_gameLimit;
}

std::int32_t Player::GetTimeUsed() const
{
    std::lock_guard guard(m_lock);
    // A start under way counts like a think: its time is the brain's.
    if (!m_thinking && m_start == StartState::None)
        return m_timeUsed;
    return m_timeUsed + DaysToMs(HPNow() - m_thinkStart);
}

double Player::GetThinkStart() const
{
    std::lock_guard guard(m_lock);
    return m_thinkStart;
}

std::string Player::GetBrainName() const
{
    std::lock_guard guard(m_lock);
    return m_brainName;
}

void Player::SetBrainName(const std::string& name)
{
    std::lock_guard guard(m_lock);
    m_brainName = name;
}

bool Player::IsBusy() const
{
    std::lock_guard guard(m_lock);
    return m_busy;
}

bool Player::IsStarting() const
{
    std::lock_guard guard(m_lock);
    return m_start != StartState::None;
}

std::int32_t Player::GetWaitLimit() const
{
    std::lock_guard guard(m_lock);
    const std::int64_t left = std::min<std::int64_t>(m_moveLimit, std::int64_t(m_gameLimit) - m_timeUsed);
    return std::int32_t(std::clamp<std::int64_t>(left + m_tolerance, 1, NoGameLimit));
}

bool Player::OutOfTimeLocked() const
{
    if (m_start != StartState::None)
        return false;
    const std::int64_t elapsed = std::int64_t(DaysToMs(HPNow() - m_thinkStart)) - m_tolerance;
    return elapsed > m_moveLimit || m_timeUsed + elapsed > m_gameLimit;
}

std::string Player::NoAnswerTextLocked() const
{
    // The limit that stopped the brain, and the tolerance it was given on top.
    const std::int64_t gameLeft = std::max<std::int64_t>(std::int64_t(m_gameLimit) - m_timeUsed, 0);
    const bool moveLimit = m_moveLimit <= gameLeft;
    const std::int64_t limit = moveLimit ? m_moveLimit : gameLeft;
    return StrFormat("no answer within %lld ms (%s %lld ms + tolerance %d ms)",
        static_cast<long long>(limit + m_tolerance), moveLimit ? "move limit" : "game time left",
        static_cast<long long>(limit), int(m_tolerance));
}

void Player::NoteEvent(const std::string& text) const
{
    if (m_environment.dialogue)
        m_environment.dialogue->Add(m_environment.speaker, BrainDialogue::Kind::Event, text);
}

std::string Player::BrainMessage() const
{
    std::lock_guard guard(m_lock);
    return m_brainMessage;
}

std::uint32_t Player::PeakMemory() const
{
    std::lock_guard guard(m_lock);
    return m_peakMemory;
}

void Player::SetPeakMemory(std::uint32_t value)
{
    std::lock_guard guard(m_lock);
    m_peakMemory = value;
}

std::uint32_t Player::CurrentMemory() const
{
    std::lock_guard guard(m_lock);
    return m_currentMemory;
}

bool Player::MemoryExceeded() const
{
    std::lock_guard guard(m_lock);
    return m_memoryExceeded;
}

void Player::SetMemoryExceeded(bool on)
{
    std::lock_guard guard(m_lock);
    m_memoryExceeded = on;
}

void Player::Resume() { m_wake.notify_all(); }

void Player::Terminate()
{
    {
        std::lock_guard guard(m_lock);
        m_terminated = true;
    }
    CancelStart();
    m_wake.notify_all();
    if (m_environment.invoker)
        m_environment.invoker->WakeWaiters();
}

bool Player::Terminated() const
{
    std::lock_guard guard(m_lock);
    return m_terminated;
}

bool Player::Finished() const
{
    std::lock_guard guard(m_lock);
    return m_finished;
}

void Player::Join()
{
    if (m_thread && !m_thread->OnItsThread())
        m_thread->Wait();
}

} // namespace korvane
