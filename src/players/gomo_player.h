#pragma once

// Player plays one side of one game in a worker thread of its own (a kept thread, which later
// players reuse once this one's loop has ended): it obtains a move when
// asked (ComputeMove of a subclass), keeps the side's game time, and hands the move over to the
// main thread synchronously. The main thread creates, asks, checks, stops and releases players;
// the worker thread runs only the brain's start and the think. Every field is guarded by the
// player's lock.
//
// Players are made by LaunchPlayer, never by a bare constructor: the thread runs virtual calls,
// so it may start only once the whole object exists and must end before any part of it goes.

#include "core/main_thread_invoker.h"
#include "players/pipe_limits.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>

namespace korvane {

class BrainKeeper;
class ReusedThreadJob;

class BrainDialogue;
class MessageLog;

// What a player needs of the organiser around it.
struct PlayerEnvironment {
    // Hand-over to the main thread; without one, callbacks run on the player's thread.
    MainThreadInvoker* invoker = nullptr;
    // Any-thread log queue for brain messages; may be null.
    MessageLog* log = nullptr;
    // The organiser's home folder: brains are looked up and file brains run here.
    std::string homeDir;
    // Runs Windows executables (files beginning "MZ"); empty: start them directly.
    std::string windowsRunner;
    // The brains' own folder, told to pipe brains at start.
    std::string brainFolder;
    // Where file brains run and find the board and write their answer; empty: homeDir.
    std::string protocolDir;
    // The game's dialogue, which the brain's lines go into (may be null), and the name the
    // brain goes by there.
    std::shared_ptr<BrainDialogue> dialogue;
    std::string speaker;
    PipeLimits limits;
    // Brains kept between the games of a match, and the seat this player plays; none: every
    // game starts its brains anew.
    std::shared_ptr<BrainKeeper> keeper;
    int side = 0;
};

constexpr std::int32_t NoGameLimit = 2147483647;
constexpr std::int32_t DefaultMoveLimit = 30000;
constexpr std::int32_t DefaultGameLimit = 180000;

class Player {
public:
    // Starts no thread; see LaunchPlayer.
    Player(std::int32_t tolerance, bool idlePriority, PlayerEnvironment environment);
    virtual ~Player() = default;
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // The class name that error texts carry.
    virtual const char* ClassName() const = 0;

    virtual void ThinkCycle();
    virtual void ComputeMove() = 0;
    virtual void KillBrain(bool keepReader);
    virtual void ExternalCheckTO() {}
    virtual void HumanMove(int x, int y);
    virtual std::string GetErrorText();
    // Binds the player to its brain and starts the game time afresh. Returns at once: a brain
    // that needs starting is started by the player's thread before any move it is asked for.
    virtual bool StartBrain(const std::string& name);
    virtual bool StopBrain();
    void SetOpponentMove(int x, int y);
    virtual bool RequestMove();
    bool PlayForcedMove(int x, int y);
    virtual std::uint32_t QueryMemory();
    void KillBrainDefault() { KillBrain(false); }

    void SetMoveLimit(std::int32_t ms);
    void SetGameLimit(std::int32_t ms);
    std::int32_t GetGameLimit() const;
    std::int32_t GetTimeUsed() const;
    double GetThinkStart() const;
    std::string GetBrainName() const;
    void SetBrainName(const std::string& name);
    bool IsBusy() const;
    // A brain start asked for by StartBrain has not ended yet (it may not have begun).
    bool IsStarting() const;
    std::int32_t GetWaitLimit() const;

    // Why the last think was over the move limit or the game time, once it was; empty before.
    std::string OverTimeText() const;

    // Results the controller reads when it judges a move.
    std::string BrainMessage() const;
    std::uint32_t PeakMemory() const;
    void SetPeakMemory(std::uint32_t value);
    std::uint32_t CurrentMemory() const;
    bool MemoryExceeded() const;
    void SetMemoryExceeded(bool on);

    // Callbacks, run on the main thread. Set before the first request.
    std::function<void(int, int)> OnMove;
    std::function<void()> OnTimeout;

    // Thread control, main thread only. Resume wakes the thread; Terminate asks its loop to end,
    // gives up a brain start that still waits for its brain, and stops any hand-over of this
    // player that has not begun; Join waits for the end.
    void Resume();
    void Terminate();
    bool Terminated() const;
    bool Finished() const;
    void Join();

protected:
    // Runs fn on the main thread and waits for it, unless the player was released meanwhile.
    void HandOver(const std::function<void()>& fn);
    // Calls one of the controller's callbacks (OnMove, OnTimeout); a player let go for good
    // inside it is freed by its own thread once the callback has returned.
    void RunCallback(const std::function<void()>& fn);
    // The time check shared by the pipe and human players; call under the lock. A brain that is
    // still starting is never out of time here: its start has a deadline of its own.
    bool OutOfTimeLocked() const;
    // "no answer within T ms" for the limit of the think in progress; call under the lock.
    std::string NoAnswerTextLocked() const;
    // After a think of thinkMs, charged already: whether it went over a limit and its
    // tolerance; if so OverTimeText says how. Call under the lock.
    bool OverTimeAfterThinkLocked(std::int32_t thinkMs);
    // The end of a think whose move is in m_moveX/m_moveY: charges its time and judges it
    // against the limits; then the move goes to the controller (OnTimeout first when it was
    // over a limit). ThinkCycle does this on the player's thread with a hand-over; a think whose
    // answer the main thread read ends there with EndThinkOnMainThread.
    struct ThinkEnd {
        int x = -1, y = -1;
        bool overTime = false;
    };
    // Also under the lock: the think ends in one step with the lock held.
    ThinkEnd EndThink(bool forced);
    void DeliverThink(const ThinkEnd& end);
    // Main thread, without the lock: DeliverThink as a hand-over would run it.
    void DeliverOnMainThread(const ThinkEnd& end);
    // Under the lock: the player's thread takes over the think asked for, whose answer the main
    // thread was to read.
    void WakeForThinkLocked();
    // Adds an event of this player's brain to the game's dialogue.
    void NoteEvent(const std::string& text) const;
    // Main thread, under the lock: the thread is to run RunStart before anything else. The time
    // from now to the end of RunStart is charged to the game time.
    void ScheduleStartLocked();
    // Player's thread: starts the brain. Runs without the lock.
    virtual void RunStart() {}
    // Any thread: makes a RunStart that waits for its brain end soon.
    virtual void CancelStart() {}
    const PlayerEnvironment& Environment() const { return m_environment; }

    mutable std::recursive_mutex m_lock;
    std::string m_brainName;
    std::int32_t m_moveLimit = DefaultMoveLimit;
    std::int32_t m_gameLimit = DefaultGameLimit;
    bool m_thinking = false;
    bool m_busy = false;
    std::int32_t m_timeUsed = 0;
    double m_thinkStart = 0;
    bool m_idlePriority;
    int m_moveX = -1, m_moveY = -1;
    int m_oppX = -1, m_oppY = -1;
    std::int32_t m_tolerance;
    std::string m_brainMessage;
    std::uint32_t m_peakMemory = 0;
    bool m_memoryExceeded = false;
    std::uint32_t m_currentMemory = 0;
    bool m_forced = false;
    // The request of the think asked for went out from the main thread at m_thinkStart: the
    // think only waits for the answer.
    bool m_requestOut = false;
    // The main thread reads the answer to that request itself; the player's thread sleeps
    // until it is handed the think (see WakeForThink).
    bool m_answerOnMainThread = false;
    std::string m_overTimeText;

private:
    template <class T, class... Args>
    friend std::shared_ptr<T> LaunchPlayer(Args&&... args);

    enum class StartState { None, Pending, Running };

    void StartThread();
    // The deleter of every launched player.
    static void Release(Player* player);
    void Execute();
    void RunStartCycle();

    PlayerEnvironment m_environment;
    StartState m_start = StartState::None;
    std::condition_variable_any m_wake;
    // Read without the lock by a hand-over that waits for the main thread.
    std::atomic<bool> m_terminated { false };
    bool m_finished = false;
    // Callbacks of this player running now, on any thread.
    int m_callbackDepth = 0;
    // Set when the last owner let go inside a callback; the thread then frees the player.
    bool m_freeOnExit = false;
    // The player's loop (Execute) on a kept thread.
    std::shared_ptr<ReusedThreadJob> m_thread;
};

// Makes a player of type T from the constructor's arguments and starts its thread. Letting go of
// the last copy ends its loop (Terminate, KillBrain(false), Join) before the player is
// destroyed; when that happens inside one of the player's callbacks (OnMove, OnTimeout, on
// whichever thread), the thread finishes its loop after the callback and frees the player then.
template <class T, class... Args>
std::shared_ptr<T> LaunchPlayer(Args&&... args)
{
    static_assert(std::is_base_of_v<Player, T>, "LaunchPlayer makes players only");
    // Owned before the thread exists, so that a failure to start it frees the player.
    std::shared_ptr<T> player(new T(std::forward<Args>(args)...), &Player::Release);
    player->StartThread();
    return player;
}

} // namespace korvane
