#pragma once

// PipePlayer plays one side with a brain of the pipe protocol: it starts the brain once
// per game, asks it for every move, and stops it when the main thread's time check finds it out
// of time or when the player is released. A request that can go out at once is written by the
// main thread, which then reads the answer itself as its event loop sees the brain's output (no
// thread is woken for the move); anything but a plain move answer (a line that is no move,
// standard error, the end of the output, a stop) is handed to the player's thread, which reads
// the rest as it reads every other request. StartBrain, ExternalCheckTO, StopBrain, GetErrorText
// and QueryMemory run on the main thread; the brain's start and ComputeMove run on the player's,
// so a brain that is slow to start holds up no window.

#include "core/readable_watch.h"
#include "players/brain_channel.h"
#include "players/gomo_player.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korvane {

class PipePlayer : public Player {
public:
    // boardLines: the game record's lines (two name lines, then 'x,y,t' per stone), sent with
    // the first move request; none: the game starts from the empty board.
    PipePlayer(std::int32_t tolerance, std::optional<std::vector<std::string>> boardLines,
        bool idlePriority, PlayerEnvironment environment);
    ~PipePlayer() override;

    const char* ClassName() const override { return "PipePlayer"; }
    void ComputeMove() override;
    void KillBrain(bool keepReader) override;
    void ExternalCheckTO() override;
    // Why the latest start of this player's brain failed, or else why its brain gave no move;
    // empty while it is starting, after a good start until a move failed, and after a start
    // given up by StopBrain, KillBrain or Terminate.
    std::string GetErrorText() override;
    // Returns true at once; the player's thread starts the brain (the start is charged to the
    // game time). A failed start makes the first move asked for (-1, -1).
    bool StartBrain(const std::string& name) override;
    bool StopBrain() override;
    // Sends the request at once when it can go out without waiting (see SendRequestAtOnce).
    bool RequestMove() override;
    std::uint32_t QueryMemory() override;
    // The record as it stands before the first request (a forced opening adds its stones after
    // the player was made); main thread, while the player is idle. Ignored without board lines.
    void UpdateBoardLines(const std::vector<std::string>& lines);
    // At the end of a game played to its end: hands a brain that is running in good order to
    // the keeper for the seat's next game; false when there is none to keep. Main thread, while
    // the player is idle.
    bool KeepBrain();

protected:
    void RunStart() override;
    void CancelStart() override;

private:
    void StopChannelLocked(bool takeOutReader);
    // Main thread, under the lock, once the request is out: the answer is to be read by the main
    // thread; false where it cannot be (no event loop to watch the brain's output).
    bool WatchAnswerLocked();
    // The main thread reads no more for this request; with handOn, the player's thread takes the
    // think over.
    void EndAnswerWatchLocked(bool handOn);
    // Before the channel goes: the watch of its descriptors goes too (a think it watched is
    // handed on).
    void DropAnswerWatchLocked();
    // The main thread's event loop saw output of the brain whose answer it waits for.
    void OnAnswerReadable();
    // Main thread: a request that goes out whole without waiting for the brain is written here,
    // so that the brain starts thinking without waiting for the player's thread to wake, which
    // then only reads the answer. The first request of a game that tells the board, a brain
    // still starting and a full input are left to the player's thread.
    bool SendRequestAtOnce();
    void ReportFailure(const std::shared_ptr<BrainChannel>& channel);
    // The seat's kept brain sent "RESTART"; none when there is none or it did not answer "OK"
    // (then it is stopped, and one that refused is never kept again in this match).
    std::shared_ptr<BrainChannel> RestartKeptBrain(const std::string& name, const BrainStartOptions& options);

    std::shared_ptr<BrainChannel> m_channel; // Channel: none before the start and once stopped
    // Watches the channel's output while the main thread waits for an answer; main thread only,
    // and let go before the channel is.
    std::unique_ptr<ReadableWatch> m_answerWatch;
    std::optional<std::vector<std::string>> m_boardLines;
    bool m_sendBoard = true;
    // The request SendRequestAtOnce wrote: whether it went out, and the move as the write left it.
    bool m_requestWritten = false;
    int m_requestX = -1, m_requestY = -1;
    // The start under way: what to start, and how to give it up.
    std::string m_startName;
    std::shared_ptr<BrainStartCancel> m_startCancel;
    // Why this player's brain failed to start, or empty.
    std::string m_lastError;
    // Why its brain gave no move, once it failed to.
    std::string m_failure;
};

} // namespace korvane
