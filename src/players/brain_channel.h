#pragma once

// The pipe unit: a brain of the pipe protocol runs as a child process, and the operations below
// start it, introduce the game, ask it for moves, log its messages and kill it. The unit knows
// nothing of players or threads; the pipe player owns one channel per game.

#include "platform/process.h"
#include "players/pipe_limits.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

class BrainDialogue;
class MessageBudget;
class MessageLog;

// A brain line longer than this without a line end is not an answer: a brain that floods its
// output cannot make the organiser hold its text.
constexpr std::size_t MaxBrainLine = 1024 * 1024;
// How many bytes one read from the brain's output takes at most.
constexpr std::size_t ChannelBufferSize = 256;

using BrainDeadline = std::chrono::steady_clock::time_point;
constexpr BrainDeadline NoDeadline = BrainDeadline::max();

// Where LogBrainMessage writes: the controller's log queue (may be null) and the folder of the
// message file.
struct BrainLog {
    MessageLog* queue = nullptr;
    std::string folder;
    // The share of the log that one brain's messages may take in one game; none: no limit.
    std::shared_ptr<MessageBudget> budget;
};

// How much message text of a brain the log takes in one game.
constexpr std::size_t MaxLoggedMessageBytes = 32 * 1024;

// What StartBrainProcess needs beyond the command line.
struct BrainStartOptions {
    // The brain is looked up here first (then in PATH), runs here, and its messages are
    // appended to the message file here.
    std::string homeDir;
    // Runs Windows executables; empty: they are started directly (and fail).
    std::string windowsRunner;
    // Told to the brain by "INFO folder"; empty: the home folder.
    std::string dataFolder;
    // The game's dialogue, which the brain's lines go into (may be null), and the name the
    // brain goes by there.
    std::shared_ptr<BrainDialogue> dialogue;
    std::string speaker;
    PipeLimits limits;
    // Added to moveTimeMs for the wait for the start answer, ms.
    std::int32_t tolerance = 0;
    bool idlePriority = false;
    MessageLog* log = nullptr;
    // Receives each line the brain writes to its standard error (UTF-8, no line end, a very
    // long line cut at 4 KiB), on the thread that starts the brain and asks it for moves, while
    // it waits for an answer; such lines are never taken as answers. Empty: they are dropped.
    std::function<void(std::string_view line)> stderrSink;
    // The brain may outlive the thread that starts it (it is kept between games): its process
    // is started from the program's lasting thread.
    bool outlivesThread = false;
};

// One running brain: its process, the bytes received and not yet consumed, and its stop flag.
// Created by StartBrainProcess on the player's thread and read from by that thread only. StopBrainProcess may come
// from the main thread while a read is blocked, so the channel is shared: whoever holds it last
// frees it and its pipes.
struct BrainChannel {
    // The command line the brain was started with; the source column of its logged messages.
    std::string name;
    std::unique_ptr<ChildProcess> process;
    BrainLog log;
    std::array<char, ChannelBufferSize> buffer {};
    // Valid bytes are buffer[head, count).
    std::size_t head = 0;
    std::size_t count = 0;
    // Set by StopBrainProcess; every step of AskBrainForMove that may block is followed by a look at it.
    std::atomic<bool> stopflag { false };
    // The game's dialogue (may be null) and the name this brain goes by there.
    std::shared_ptr<BrainDialogue> dialogue;
    std::string speaker;
    // Why the brain gave no answer, in words, once a read or a write failed; the reader's.
    std::string failure;
    // Where the brain's standard-error lines go: the game's sink, re-pointed when a kept brain
    // plays its next game. Used on the thread that reads the brain.
    std::shared_ptr<std::function<void(std::string_view line)>> stderrRoute;

    bool Stopped() const { return stopflag.load(); }
    int Pid() const { return process ? process->Pid() : -1; }
};

// Lets another thread give up a start that waits for its brain: Cancel stops the brain being
// started, or, before it exists, makes StartBrainProcess stop it as soon as it does. Either way StartBrainProcess
// then returns none soon. Any thread.
class BrainStartCancel {
public:
    void Cancel();
    bool Cancelled() const;
    // StartBrainProcess: the brain of this start now exists. False once cancelled; the caller stops it.
    bool Attach(const std::shared_ptr<BrainChannel>& channel);
    // The brain being started, once it exists; none before.
    std::shared_ptr<BrainChannel> Channel() const;

private:
    mutable std::mutex m_mutex;
    bool m_cancelled = false;
    std::shared_ptr<BrainChannel> m_channel;
};

// Starts the brain and sends the start sequence; returns the channel once the brain answered
// "ok" (any letter case) within moveTimeMs + tolerance, else none with the failed stage in
// lastError ("createprocess", "Brain info write error (start)", "Brain error at start: " + the
// answer). A command line that does not begin with "pbrain-" gives none and no error text.
// A cancelled start gives none (its error text means nothing then). Player's thread.
std::shared_ptr<BrainChannel> StartBrainProcess(const std::string& commandLine,
    const BrainStartOptions& options, std::string& lastError, BrainStartCancel* cancel = nullptr);

// How a brain kept from the last game took "RESTART".
enum class RestartResult {
    Restarted, // it answered "OK" in time and plays on
    Refused, // it answered something else, or nothing within the start limit
    Crashed, // it had ended, or its pipe failed
};

// Readies a brain kept from the match's last game for the next one: the channel goes to the new
// game's dialogue, log budget and standard-error sink, the kernel's memory peaks of its processes
// start afresh, and it is sent "RESTART" and given the start limit (moveTimeMs + tolerance)
// to answer "OK". On anything but Restarted, why says what happened; the caller stops it.
// Player's thread.
RestartResult RestartBrainProcess(BrainChannel& channel, const BrainStartOptions& options, std::string& why);

// Asks for one move: (x, y) holds the opponent's last move, or (-1, -1) when the brain opens;
// on success it holds the brain's answer. On a failed dialogue (x, y) is (-1, -1); after the
// channel was stopped it is left as it was. No channel fails at once. Player's thread.
bool AskBrainForMove(BrainChannel* channel, int& x, int& y, std::int32_t timeLeft, bool sendBoard,
    const std::vector<std::string>* boardLines);
// AskBrainForMove in two halves, which may run on two threads one after the other: the request
// written (false as AskBrainForMove fails then), and the answer read.
bool SendMoveRequest(BrainChannel* channel, int& x, int& y, std::int32_t timeLeft, bool sendBoard,
    const std::vector<std::string>* boardLines);
bool ReadMoveAnswer(BrainChannel* channel, int& x, int& y);
// What TakeMoveAnswerAtOnce got to.
enum class AnswerProgress {
    Move, // the answer was a move, now in (x, y)
    Waiting, // no whole answer yet: call again once the brain has written more
    LeftToReader, // anything else (a line that is no move, a long line, standard error, the end of
                  // the output, a stop): ReadMoveAnswer takes it from where this left it
};
// The answer to a request already sent, from what the brain has written so far, without
// waiting: takes MESSAGE and DEBUG lines as ReadMoveAnswer does and a move answer with the same
// effects (dialogue, log), and leaves everything else unread. For the channel's only reader.
AnswerProgress TakeMoveAnswerAtOnce(BrainChannel& channel, int& x, int& y);
// The request of a move without the board would go out whole without waiting for the brain to
// read; only for the thread that writes to the channel.
bool CanSendMoveRequestAtOnce(const BrainChannel& channel, int x, int y, std::int32_t timeLeft);

// The start of a stop: marks the channel stopped and wakes a read blocked on it, so that the
// request ends as stopped (its move left as it was) and StopBrainProcess may kill the process
// under it. Any thread.
void TakeOutReader(BrainChannel& channel);

// Sets the stop flag and kills the brain's whole process group; always true. Any thread.
bool StopBrainProcess(BrainChannel& channel);

// Writes text + CR LF in code page 1250; a failed write is reported to the log queue.
bool WritePipeLine(BrainChannel& channel, std::string_view text);

// The next non-empty line (UTF-8); empty when the pipe fails, the channel is stopped, the
// deadline passes or the line grows beyond MaxBrainLine.
std::string ReadPipeLine(BrainChannel& channel, BrainDeadline deadline = NoDeadline);

// The next line that is not a MESSAGE or DEBUG line.
std::string ReadPipeAnswer(BrainChannel& channel, BrainDeadline deadline = NoDeadline);

// Logs the part of text after "message" (any case), headed by the source name; texts without
// the word are not logged. Any thread.
void LogBrainMessage(const BrainLog& log, std::string_view text, std::string_view source);

// Puts a line into the log queue and the message file as it is.
void WriteLogLine(const BrainLog& log, const std::string& line);

// Once a brain's messages went beyond its share of the game's log: how much was dropped.
void LogDroppedMessages(const BrainChannel& channel);

} // namespace korvane
