#include "players/pipe_player.h"

#include "platform/clock.h"
#include "platform/process_memory.h"
#include "core/message_log.h"
#include "players/brain_dialogue.h"
#include "players/brain_keeper.h"

#include <algorithm>
#include <limits>

namespace korvane {

namespace {

// Moves delivered when the dialogue failed, and when the answer came after the brain was stopped.
constexpr int FailedMove = -1;
constexpr int LateMove = -100;

std::uint32_t ClampToUint32(std::uint64_t bytes)
{
    return static_cast<std::uint32_t>(
        std::min<std::uint64_t>(bytes, std::numeric_limits<std::uint32_t>::max()));
}

} // namespace

PipePlayer::PipePlayer(std::int32_t tolerance,
    std::optional<std::vector<std::string>> boardLines, bool idlePriority,
    PlayerEnvironment environment)
    : Player(tolerance, idlePriority, std::move(environment))
    , m_boardLines(std::move(boardLines))
{
}

PipePlayer::~PipePlayer()
{
    // Only a player let go without its channel stopped may still hold a watch; its notifiers go
    // later, switched off.
    m_answerWatch.reset();
}

bool PipePlayer::StartBrain(const std::string& name)
{
    Player::StartBrain(name);
    std::lock_guard guard(m_lock);
    StopChannelLocked(false);
    if (m_startCancel)
        m_startCancel->Cancel();
    m_startCancel = std::make_shared<BrainStartCancel>();
    m_startName = name;
    m_lastError.clear();
    m_failure.clear();
    ScheduleStartLocked();
    return true;
}

void PipePlayer::RunStart()
{
    std::string name;
    BrainStartOptions options;
    std::shared_ptr<BrainStartCancel> cancel;
    {
        std::lock_guard guard(m_lock);
        name = m_startName;
        cancel = m_startCancel;
        options.homeDir = Environment().homeDir;
        options.windowsRunner = Environment().windowsRunner;
        options.dataFolder = Environment().brainFolder;
        options.dialogue = Environment().dialogue;
        options.speaker = Environment().speaker;
        if (auto dialogue = Environment().dialogue)
            options.stderrSink = [dialogue, speaker = options.speaker](std::string_view line) {
                dialogue->Add(speaker, BrainDialogue::Kind::Stderr, line);
            };
        options.limits = Environment().limits;
        options.tolerance = m_tolerance;
        options.idlePriority = m_idlePriority;
        options.log = Environment().log;
        options.outlivesThread = Environment().keeper != nullptr;
    }
    if (!cancel)
        return;
    std::string error;
    std::shared_ptr<BrainChannel> channel = RestartKeptBrain(name, options);
    if (!channel)
        channel = StartBrainProcess(name, options, error, cancel.get());
    std::lock_guard guard(m_lock);
    // A start given up meanwhile leaves no brain and no error: the brain did not fail, it was
    // stopped. The cancel is tested under the lock, where KillBrain gives the start up.
    if (cancel->Cancelled() || m_startCancel != cancel) {
        if (channel)
            StopBrainProcess(*channel);
        if (m_startCancel == cancel)
            m_startCancel.reset();
        return;
    }
    m_startCancel.reset();
    m_channel = std::move(channel);
    m_lastError = std::move(error);
}

std::shared_ptr<BrainChannel> PipePlayer::RestartKeptBrain(
    const std::string& name, const BrainStartOptions& options)
{
    const std::shared_ptr<BrainKeeper> keeper = Environment().keeper;
    const int side = Environment().side;
    if (!keeper)
        return nullptr;
    std::shared_ptr<BrainChannel> kept = keeper->Take(side, name);
    if (!kept)
        return nullptr;
    std::string why;
    const RestartResult result = RestartBrainProcess(*kept, options, why);
    if (result == RestartResult::Restarted)
        return kept;
    if (result == RestartResult::Refused)
        keeper->Refuse(side, name);
    const std::string event = why + (result == RestartResult::Refused ? "; started anew for every later game of the match"
                                                                       : "; started anew");
    if (options.dialogue)
        options.dialogue->Add(options.speaker, BrainDialogue::Kind::Event, event);
    if (options.log)
        options.log->QueueLog(name + ": " + event);
    StopBrainProcess(*kept);
    return nullptr;
}

bool PipePlayer::KeepBrain()
{
    std::shared_ptr<BrainChannel> channel;
    {
        std::lock_guard guard(m_lock);
        const std::shared_ptr<BrainKeeper> keeper = Environment().keeper;
        if (!keeper || !m_channel || m_channel->Stopped() || !m_failure.empty() || !m_lastError.empty())
            return false;
        DropAnswerWatchLocked();
        channel = std::move(m_channel);
    }
    Environment().keeper->Keep(Environment().side, m_startName, std::move(channel));
    return true;
}

void PipePlayer::CancelStart()
{
    std::lock_guard guard(m_lock);
    if (m_startCancel)
        m_startCancel->Cancel();
}

bool PipePlayer::RequestMove()
{
    {
        std::lock_guard guard(m_lock);
        if (SendRequestAtOnce() && m_requestWritten && WatchAnswerLocked()) {
            m_forced = false;
            m_busy = true;
            return false;
        }
        // The player's thread reads this answer: the main thread no longer watches.
        EndAnswerWatchLocked(false);
    }
    return Player::RequestMove();
}

bool PipePlayer::SendRequestAtOnce()
{
    std::lock_guard guard(m_lock);
    m_requestOut = false;
    if (!m_channel || IsStarting() || (m_sendBoard && m_boardLines.has_value()))
        return false;
    const std::int64_t left = std::int64_t(m_gameLimit) - m_timeUsed;
    const auto timeLeft = std::int32_t(std::clamp<std::int64_t>(left, 1, NoGameLimit));
    if (!CanSendMoveRequestAtOnce(*m_channel, m_oppX, m_oppY, timeLeft))
        return false;
    m_thinkStart = HPNow();
    m_thinking = true;
    m_requestOut = true;
    m_sendBoard = false;
    m_requestX = m_oppX;
    m_requestY = m_oppY;
    m_requestWritten = SendMoveRequest(m_channel.get(), m_requestX, m_requestY, timeLeft, false, nullptr);
    return true;
}

bool PipePlayer::WatchAnswerLocked()
{
    MainThreadInvoker* invoker = Environment().invoker;
    if (!invoker || !invoker->OnMainThread() || !m_channel || !m_channel->process)
        return false;
    const auto [output, errors] = m_channel->process->OutputFds();
    // Standard error's pipe may have been closed by the player's thread since the last watch.
    if (m_answerWatch && !m_answerWatch->Watches({ output, errors }))
        m_answerWatch.reset();
    if (!m_answerWatch)
        m_answerWatch = std::make_unique<ReadableWatch>(std::initializer_list<int> { output, errors }, [this] { OnAnswerReadable(); });
    m_answerOnMainThread = true;
    m_answerWatch->SetOn(true);
    return true;
}

void PipePlayer::EndAnswerWatchLocked(bool handOn)
{
    if (m_answerWatch)
        m_answerWatch->SetOn(false);
    if (m_answerOnMainThread && handOn)
        WakeForThinkLocked();
    m_answerOnMainThread = false;
}

void PipePlayer::DropAnswerWatchLocked()
{
    EndAnswerWatchLocked(true);
    m_answerWatch.reset();
}

void PipePlayer::OnAnswerReadable()
{
    ThinkEnd end;
    {
        std::lock_guard guard(m_lock);
        // Between thinks the watch stays on, so that a think switches nothing; output that comes
        // meanwhile waits for the next request's reader, unwatched until then.
        if (!m_answerOnMainThread) {
            EndAnswerWatchLocked(false);
            return;
        }
        int x = m_requestX, y = m_requestY;
        const AnswerProgress progress = m_channel ? TakeMoveAnswerAtOnce(*m_channel, x, y) : AnswerProgress::LeftToReader;
        if (progress == AnswerProgress::Waiting)
            return;
        if (progress != AnswerProgress::Move) {
            EndAnswerWatchLocked(true);
            return;
        }
        m_moveX = x;
        m_moveY = y;
        // The think ends under the same lock, so the player's thread never sees it half over.
        end = EndThink(false);
    }
    // The player may be let go inside; nothing of it is touched afterwards.
    DeliverOnMainThread(end);
}

void PipePlayer::ComputeMove()
{
    int x, y;
    bool sendBoard, requestOut, requestWritten;
    std::shared_ptr<BrainChannel> channel;
    std::vector<std::string> boardLines;
    {
        std::lock_guard guard(m_lock);
        requestOut = m_requestOut;
        requestWritten = m_requestWritten;
        x = requestOut ? m_requestX : m_oppX;
        y = requestOut ? m_requestY : m_oppY;
        sendBoard = !requestOut && m_sendBoard && m_boardLines.has_value();
        m_sendBoard = false;
        channel = m_channel;
        if (sendBoard)
            boardLines = *m_boardLines;
    }
    bool ok;
    if (requestOut) {
        ok = requestWritten && ReadMoveAnswer(channel.get(), x, y);
    } else {
        const std::int64_t left = std::int64_t(GetGameLimit()) - GetTimeUsed();
        const auto timeLeft = std::int32_t(std::clamp<std::int64_t>(left, 1, NoGameLimit));
        ok = AskBrainForMove(channel.get(), x, y, timeLeft, sendBoard, sendBoard ? &boardLines : nullptr);
    }
    if (!ok) {
        {
            std::lock_guard guard(m_lock);
            m_moveX = FailedMove;
            m_moveY = FailedMove;
            // A brain stopped by the time check has its reason already.
            if (channel && m_channel == channel)
                m_failure = channel->failure.empty() ? "gave no move" : channel->failure;
        }
        ReportFailure(channel);
        return;
    }
    std::lock_guard guard(m_lock);
    const bool present = m_channel != nullptr;
    m_moveX = present ? x : LateMove;
    m_moveY = present ? y : LateMove;
}

// The brain failed by itself. Only silence is a time-out: a crash, an exit, a closed output, an
// overlong line or an answer that is not a move reach the controller as the failed move, an
// error with its reason. When the time check has stopped the brain meanwhile, it has called
// OnTimeout already; the test runs on the main thread, where the time check runs, so the two
// cannot both call it.
void PipePlayer::ReportFailure(const std::shared_ptr<BrainChannel>& channel)
{
    {
        std::lock_guard guard(m_lock);
        if (!channel || m_channel != channel || channel->failure != NoAnswerInTime)
            return;
    }
    HandOver([this, channel] {
        std::lock_guard guard(m_lock);
        if (m_channel == channel && OnTimeout)
            OnTimeout();
    });
}

void PipePlayer::KillBrain(bool keepReader)
{
    std::lock_guard guard(m_lock);
    if (m_startCancel)
        m_startCancel->Cancel();
    StopChannelLocked(keepReader);
}

void PipePlayer::StopChannelLocked(bool takeOutReader)
{
    // A think whose answer the main thread waited for goes to the player's thread, which ends it
    // as it ends a think whose brain was stopped under it.
    DropAnswerWatchLocked();
    if (!m_channel)
        return;
    if (takeOutReader)
        TakeOutReader(*m_channel);
    StopBrainProcess(*m_channel);
    m_channel.reset();
}

void PipePlayer::ExternalCheckTO()
{
    std::lock_guard guard(m_lock);
    if (!m_channel || !OutOfTimeLocked())
        return;
    m_failure = NoAnswerTextLocked();
    NoteEvent("stopped: " + m_failure);
    // The reader is taken out before the stop, and Channel is none before OnTimeout: the
    // dialogue that wakes up then neither reports a second timeout nor delivers a late answer.
    StopChannelLocked(true);
    if (OnTimeout)
        RunCallback(OnTimeout);
}

std::string PipePlayer::GetErrorText()
{
    std::lock_guard guard(m_lock);
    return m_lastError.empty() ? m_failure : m_lastError;
}

bool PipePlayer::StopBrain()
{
    KillBrain(false);
    return false;
}

std::uint32_t PipePlayer::QueryMemory()
{
    std::lock_guard guard(m_lock);
    // A brain still starting counts as well: its memory at START is the brain's.
    const std::shared_ptr<BrainChannel> channel
        = m_channel ? m_channel : m_startCancel ? m_startCancel->Channel() : nullptr;
    ProcessMemory memory;
    if (!channel || !channel->process
        || !QueryTreeMemory(channel->Pid(), channel->process->Tag(), memory))
        return 0;
    m_peakMemory = std::max(m_peakMemory, ClampToUint32(memory.peakBytes));
    m_currentMemory = ClampToUint32(memory.currentBytes);
    return m_peakMemory;
}

void PipePlayer::UpdateBoardLines(const std::vector<std::string>& lines)
{
    std::lock_guard guard(m_lock);
    // Only the first request sends them; later calls copy nothing.
    if (m_boardLines && m_sendBoard)
        m_boardLines = lines;
}

} // namespace korvane
