#include "players/brain_channel.h"

#include "core/message_log.h"
#include "core/int_text.h"
#include "core/text_util.h"
#include "platform/codepage.h"
#include "platform/lasting_thread.h"
#include "platform/process_memory.h"
#include "players/brain_dialogue.h"
#include "platform/text_file.h"
#include "platform/wine_prefix.h"

#include <algorithm>
#include <cstring>

namespace korvane {

namespace {

constexpr std::string_view NoName = "Noname";
constexpr std::string_view LogKeyword = "message";

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Position of the first "message" in any letter case. Every line to and from a brain passes
// here, so it builds no lower-case copy.
std::size_t FindKeyword(std::string_view text)
{
    for (std::size_t at = 0; at + LogKeyword.size() <= text.size(); ++at) {
        std::size_t i = 0;
        while (i < LogKeyword.size() && LowerAscii(text[at + i]) == LogKeyword[i])
            ++i;
        if (i == LogKeyword.size())
            return at;
    }
    return std::string_view::npos;
}

// Length in bytes of the UTF-8 character that begins at text[at].
std::size_t CharLength(std::string_view text, std::size_t at)
{
    std::size_t length = 1;
    while (
        at + length < text.size() && (static_cast<unsigned char>(text[at + length]) & 0xC0) == 0x80)
        ++length;
    return length;
}

// Milliseconds left to the deadline (-1: none); 0 once it has passed, even when output waits,
// so that a brain that keeps talking cannot push the deadline back.
int WaitMs(BrainDeadline deadline)
{
    if (deadline == NoDeadline)
        return -1;
    const auto left
        = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::clamp<std::int64_t>(left.count(), 0, 1 << 30));
}

// Keeps in the channel why its brain gave no answer, and adds it to the game's dialogue.
void NoteFailure(BrainChannel& channel, std::string failure)
{
    if (channel.Stopped())
        return;
    channel.failure = std::move(failure);
    if (channel.dialogue)
        channel.dialogue->Add(channel.speaker, BrainDialogue::Kind::Event, channel.failure);
}

void NoteReadFailure(BrainChannel& channel, ReadStatus status)
{
    if (status == ReadStatus::EndOfFile)
        NoteFailure(channel, EndOfOutputText(*channel.process));
    else if (status == ReadStatus::Timeout)
        NoteFailure(channel, std::string(NoAnswerInTime));
    else if (status == ReadStatus::Error)
        NoteFailure(channel, "its output could not be read");
}

bool ReadMore(BrainChannel& channel, BrainDeadline deadline)
{
    const int wait = WaitMs(deadline);
    std::size_t got = 0;
    if (!channel.process)
        return false;
    const ReadStatus status = wait == 0
        ? ReadStatus::Timeout
        : channel.process->Read(channel.buffer.data(), channel.buffer.size(), &got, wait);
    if (status != ReadStatus::Data) {
        NoteReadFailure(channel, status);
        return false;
    }
    channel.head = 0;
    channel.count = got;
    LogBrainMessage(channel.log, "> readfile: buf=" + std::to_string(got), NoName);
    return true;
}

// Writes each line + CR LF in code page 1250, all in one write; a failed write is reported to
// the log queue.
bool WriteLines(BrainChannel& channel, const std::vector<std::string>& lines)
{
    std::string bytes;
    for (const std::string& line : lines) {
        LogBrainMessage(channel.log, "pwrite: " + line, NoName);
        if (channel.dialogue)
            channel.dialogue->Add(channel.speaker, BrainDialogue::Kind::Sent, line);
        bytes += Utf8ToCp1250(line);
        bytes += "\r\n";
    }
    std::string error;
    if (channel.process && channel.process->Write(bytes, &error))
        return true;
    if (channel.process)
        NoteFailure(channel, WriteFailureText(*channel.process, error));
    // A write into a brain we stopped ourselves is expected and not worth a report.
    if (channel.log.queue && !channel.Stopped())
        channel.log.queue->QueueLog(HeaderLine("write", error));
    return false;
}

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool IsValidUtf8(std::string_view bytes)
{
    for (std::size_t at = 0; at < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[at]);
        const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3
            : (lead >> 3) == 0x1E                                       ? 4
                                                                        : 0;
        if (length == 0 || at + length > bytes.size())
            return false;
        std::uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t i = 1; i < length; ++i) {
            const auto next = static_cast<unsigned char>(bytes[at + i]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3F);
        }
        const std::uint32_t least[] = { 0, 0, 0x80, 0x800, 0x10000 };
        if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        at += length;
    }
    return true;
}

// A line of the brain's standard error as text: UTF-8 as it is, anything else read as code
// page 1250, the brain's own.
std::string StderrText(std::string_view line)
{
    return IsValidUtf8(line) ? std::string(line) : Cp1250ToUtf8(line);
}

// A Windows brain's wine is made ready before its start is timed: a new prefix takes far longer
// than any brain's start, and must never be interrupted by a stop of the brain.
void PrepareWindowsRunner(
    const std::string& commandLine, const BrainStartOptions& options, BrainStartCancel* cancel)
{
    if (options.windowsRunner.empty())
        return;
    const std::vector<std::string> words = SplitCommandLine(commandLine);
    const std::string path
        = words.empty() ? std::string() : ResolveBrainExecutable(words.front(), options.homeDir);
    if (path.empty() || !IsWindowsExecutable(path))
        return;
    PrepareWine(options.windowsRunner, [cancel] { return cancel && cancel->Cancelled(); });
}

// Starts the brain's process; none, with the reason in why, when it cannot be started.
std::shared_ptr<BrainChannel> LaunchBrain(
    const std::string& commandLine, const BrainStartOptions& options, std::string& why)
{
    const std::vector<std::string> words = SplitCommandLine(commandLine);
    const std::string path = ResolveBrainExecutable(words.front(), options.homeDir);
    if (path.empty()) {
        why = DescribeMissingBrainCommand(commandLine, options.homeDir);
        return nullptr;
    }
    ProcessOptions processOptions;
    processOptions.idlePriority = options.idlePriority;
    // Standard error is never an answer: libraries and wine write diagnostics there.
    processOptions.mergeStderr = false;
    auto stderrRoute = std::make_shared<std::function<void(std::string_view)>>(options.stderrSink);
    processOptions.stderrLines = [stderrRoute](std::string_view line) {
        if (*stderrRoute)
            (*stderrRoute)(StderrText(line));
    };
    processOptions.workingDir = options.homeDir;
    const std::vector<std::string> args(words.begin() + 1, words.end());
    const std::vector<std::string> argv = BuildLaunchArgv(path, args, options.windowsRunner);
    if (argv.front() != path)
        processOptions.environment = WindowsBrainEnvironment();
    std::unique_ptr<ChildProcess> process;
    const auto start = [&] { process = ChildProcess::Start(argv, processOptions, &why); };
    if (options.outlivesThread)
        RunOnLastingThread(start);
    else
        start();
    if (!process)
        return nullptr;
    auto channel = std::make_shared<BrainChannel>();
    channel->name = commandLine;
    channel->dialogue = options.dialogue;
    channel->speaker = options.speaker;
    channel->process = std::move(process);
    channel->stderrRoute = std::move(stderrRoute);
    channel->log = BrainLog { options.log, options.homeDir, std::make_shared<MessageBudget>(MaxLoggedMessageBytes) };
    return channel;
}

bool SendStartSequence(BrainChannel& channel, const PipeLimits& limits, const std::string& dataFolder)
{
    std::vector<std::string> lines {
        "START " + std::to_string(limits.boardSize),
        "INFO timeout_match " + std::to_string(limits.gameTimeMs),
        "INFO timeout_turn " + std::to_string(limits.moveTimeMs),
        "INFO max_memory " + std::to_string(limits.maxMemoryBytes),
        "INFO game_type 2",
        "INFO folder " + dataFolder,
    };
    if (limits.ruleNumber != 0)
        lines.push_back("INFO rule " + std::to_string(limits.ruleNumber));
    for (const std::string& line : lines) {
        if (!WritePipeLine(channel, line))
            return false;
    }
    return true;
}

// Stone lines 'x,y,t' go out as 'x,y,1' (the brain's own) or 'x,y,2', alternating so that the
// last stone is the opponent's. A line without a comma has no cell and is skipped.
void AddBoardLines(std::vector<std::string>& lines, const std::vector<std::string>* boardLines)
{
    lines.push_back("BOARD");
    if (boardLines) {
        const std::vector<std::string>& record = *boardLines;
        char owner = record.size() % 2 == 0 ? '1' : '2';
        for (std::size_t i = 2; i < record.size(); ++i, owner = owner == '1' ? '2' : '1') {
            const std::size_t comma = record[i].rfind(',');
            if (comma != std::string::npos)
                lines.push_back(record[i].substr(0, comma + 1) + owner);
        }
    }
    lines.push_back("DONE");
}

// The lines of one move request: the time left, then the position or the opponent's move.
std::vector<std::string> RequestLines(
    int x, int y, std::int32_t timeLeft, bool sendBoard, const std::vector<std::string>* boardLines)
{
    std::vector<std::string> lines { "INFO time_left " + std::to_string(timeLeft) };
    if (sendBoard)
        AddBoardLines(lines, boardLines);
    else if (x == -1 && y == -1)
        lines.push_back("BEGIN");
    else
        lines.push_back("TURN " + std::to_string(x) + "," + std::to_string(y));
    return lines;
}

// An answer is two integers around a comma that is not its first character.
bool IsMoveAnswer(std::string_view answer)
{
    const std::size_t comma = answer.find(',');
    return comma != std::string_view::npos && comma != 0 && TryStrToInt(answer.substr(0, comma))
        && TryStrToInt(answer.substr(comma + 1));
}

bool ParseMoveAnswer(BrainChannel& channel, const std::string& answer, int& x, int& y)
{
    const std::size_t comma = answer.find(',');
    if (answer.empty() || comma == std::string::npos || comma == 0)
        return false;
    const std::string_view before = std::string_view(answer).substr(0, comma);
    const std::string_view after = std::string_view(answer).substr(comma + 1);
    // Only a line with the keyword reaches the log, and only an answer that holds it can give
    // one here (the lines of a parsed move never do), so a plain move builds no line.
    if (FindKeyword(answer) != std::string::npos)
        LogBrainMessage(channel.log, "p_getmove out: \"" + std::string(before) + "," + std::string(after) + "\"",
            NoName);
    const auto parsedX = TryStrToInt(before);
    const auto parsedY = TryStrToInt(after);
    if (!parsedX || !parsedY)
        return false;
    x = *parsedX;
    y = *parsedY;
    return true;
}

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

bool IsMessageLine(std::string_view line)
{
    return StartsWithNoCase(line, "message ") || StartsWithNoCase(line, "debug ");
}

// A whole line the brain wrote, as the dialogue and the log get it.
std::string ReceiveLine(BrainChannel& channel, std::string_view line)
{
    std::string text = Cp1250ToUtf8(line);
    if (channel.dialogue)
        channel.dialogue->Add(channel.speaker, BrainDialogue::Kind::Received, text);
    LogBrainMessage(channel.log, "> result: " + text, channel.name);
    return text;
}

// Reads that TakeMoveAnswerAtOnce makes at most: a brain that floods its output with messages
// is left to the reader, whose wait the main thread does not share.
constexpr int MaxReadsAtOnce = 16;

bool AnswerLoop(BrainChannel& channel, int& x, int& y, bool ok)
{
    for (;;) {
        if (!ok) {
            x = -1;
            y = -1;
            LogBrainMessage(channel.log, "p_getmove fatal command error", NoName);
            return false;
        }
        if (channel.Stopped())
            return false;
        const std::string answer = ReadPipeAnswer(channel);
        if (channel.Stopped())
            return false;
        if (StartsWithNoCase(answer, "suggest ")) {
            ok = WritePipeLine(channel, "PLAY " + answer.substr(8));
            continue;
        }
        ok = ParseMoveAnswer(channel, answer, x, y);
        if (ok)
            return true;
        if (!answer.empty())
            NoteFailure(channel, "answer " + QuotedAnswer(answer) + " is not a move");
    }
}

} // namespace

void BrainStartCancel::Cancel()
{
    std::lock_guard guard(m_mutex);
    m_cancelled = true;
    // Killing the brain ends the wait for its answer at once.
    if (m_channel)
        StopBrainProcess(*m_channel);
}

bool BrainStartCancel::Cancelled() const
{
    std::lock_guard guard(m_mutex);
    return m_cancelled;
}

bool BrainStartCancel::Attach(const std::shared_ptr<BrainChannel>& channel)
{
    std::lock_guard guard(m_mutex);
    if (m_cancelled)
        return false;
    m_channel = channel;
    return true;
}

std::shared_ptr<BrainChannel> BrainStartCancel::Channel() const
{
    std::lock_guard guard(m_mutex);
    return m_channel;
}

std::shared_ptr<BrainChannel> StartBrainProcess(const std::string& commandLine,
    const BrainStartOptions& options, std::string& lastError, BrainStartCancel* cancel)
{
    const BrainLog log { options.log, options.homeDir, nullptr };
    LogBrainMessage(log, "p_start: " + commandLine, NoName);
    lastError.clear();
    if (!StartsWithNoCase(commandLine, "pbrain-"))
        return nullptr;
    PrepareWindowsRunner(commandLine, options, cancel);
    // The deadline is fixed before the process exists, so a slow start counts against it too.
    const auto deadline = std::chrono::steady_clock::now()
        + std::chrono::milliseconds(
            std::int64_t(options.limits.moveTimeMs) + std::max(options.tolerance, 0));
    if (cancel && cancel->Cancelled())
        return nullptr;
    std::string why;
    auto channel = LaunchBrain(commandLine, options, why);
    if (!channel) {
        lastError = NotStartedText(why);
        if (options.dialogue)
            options.dialogue->Add(options.speaker, BrainDialogue::Kind::Event, lastError);
        return nullptr;
    }
    if (cancel && !cancel->Attach(channel)) {
        StopBrainProcess(*channel);
        return nullptr;
    }
    if (!SendStartSequence(*channel, options.limits, options.dataFolder.empty() ? options.homeDir : options.dataFolder)) {
        lastError = StartErrorPrefix + channel->failure;
        StopBrainProcess(*channel);
        return nullptr;
    }
    const std::string answer = ReadPipeAnswer(*channel, deadline);
    if (!EqualsNoCase(answer, "ok")) {
        if (!answer.empty())
            lastError = StartErrorPrefix + QuotedAnswer(answer);
        else if (channel->failure == NoAnswerInTime)
            lastError = StartErrorPrefix
                + StrFormat("no answer within %lld ms",
                    static_cast<long long>(options.limits.moveTimeMs) + std::max(options.tolerance, 0));
        else
            lastError = StartErrorPrefix + channel->failure;
        StopBrainProcess(*channel);
        return nullptr;
    }
    LogBrainMessage(log, "> brain started: " + std::to_string(channel->Pid()), NoName);
    return channel;
}

RestartResult RestartBrainProcess(BrainChannel& channel, const BrainStartOptions& options, std::string& why)
{
    channel.dialogue = options.dialogue;
    channel.speaker = options.speaker;
    channel.failure.clear();
    channel.log = BrainLog { options.log, options.homeDir, std::make_shared<MessageBudget>(MaxLoggedMessageBytes) };
    if (channel.stderrRoute)
        *channel.stderrRoute = options.stderrSink;
    if (channel.process)
        ResetTreePeakMemory(channel.Pid(), channel.process->Tag());
    LogBrainMessage(channel.log, "p_restart: " + channel.name, NoName);
    const std::int64_t limitMs = std::int64_t(options.limits.moveTimeMs) + std::max(options.tolerance, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    if (channel.Stopped() || !WritePipeLine(channel, "RESTART")) {
        why = "ended between games" + (channel.failure.empty() ? std::string() : ": " + channel.failure);
        return RestartResult::Crashed;
    }
    const std::string answer = ReadPipeAnswer(channel, deadline);
    if (EqualsNoCase(answer, "ok"))
        return RestartResult::Restarted;
    if (!answer.empty()) {
        why = "answered RESTART with " + QuotedAnswer(answer);
        return RestartResult::Refused;
    }
    if (channel.failure == NoAnswerInTime) {
        why = StrFormat("did not answer RESTART within %lld ms", static_cast<long long>(limitMs));
        return RestartResult::Refused;
    }
    why = "ended between games: " + channel.failure;
    return RestartResult::Crashed;
}

bool AskBrainForMove(BrainChannel* channel, int& x, int& y, std::int32_t timeLeft, bool sendBoard,
    const std::vector<std::string>* boardLines)
{
    return SendMoveRequest(channel, x, y, timeLeft, sendBoard, boardLines) && ReadMoveAnswer(channel, x, y);
}

bool SendMoveRequest(BrainChannel* channel, int& x, int& y, std::int32_t timeLeft, bool sendBoard,
    const std::vector<std::string>* boardLines)
{
    if (!channel || channel->Stopped())
        return false;
    LogBrainMessage(channel->log, StrFormat("p_getmove in: %d,%d", x, y), NoName);
    // The whole request goes out in one write, so that the brain wakes once for it.
    const bool written = WriteLines(*channel, RequestLines(x, y, timeLeft, sendBoard, boardLines));
    if (channel->Stopped())
        return false;
    if (!written) {
        x = -1;
        y = -1;
        LogBrainMessage(channel->log, "p_getmove fatal cannot write", NoName);
        return false;
    }
    return true;
}

bool ReadMoveAnswer(BrainChannel* channel, int& x, int& y)
{
    return channel && AnswerLoop(*channel, x, y, true);
}

AnswerProgress TakeMoveAnswerAtOnce(BrainChannel& channel, int& x, int& y)
{
    if (channel.Stopped() || !channel.process)
        return AnswerProgress::LeftToReader;
    char* const buffer = channel.buffer.data();
    for (int reads = 0;;) {
        char* const begin = buffer + channel.head;
        char* const end = buffer + channel.count;
        char* const stop = std::find_if(begin, end, IsLineEnd);
        if (stop == begin && stop != end) {
            ++channel.head;
            continue;
        }
        if (stop == end) {
            // The unfinished line moves to the front, and what comes next is read after it.
            std::memmove(buffer, begin, std::size_t(end - begin));
            channel.count = std::size_t(end - begin);
            channel.head = 0;
            if (channel.count == channel.buffer.size() || reads == MaxReadsAtOnce)
                return AnswerProgress::LeftToReader;
            std::size_t got = 0;
            const auto read = channel.process->ReadAtOnce(buffer + channel.count, channel.buffer.size() - channel.count, &got);
            if (read == ChildProcess::QuickRead::Nothing)
                return AnswerProgress::Waiting;
            if (read == ChildProcess::QuickRead::LeftToRead)
                return AnswerProgress::LeftToReader;
            channel.count += got;
            ++reads;
            continue;
        }
        const std::string_view line(begin, std::size_t(stop - begin));
        const bool message = IsMessageLine(line);
        if (!message && !IsMoveAnswer(line))
            return AnswerProgress::LeftToReader;
        channel.head = std::size_t(stop - buffer);
        const std::string text = ReceiveLine(channel, line);
        if (!message)
            return ParseMoveAnswer(channel, text, x, y) ? AnswerProgress::Move : AnswerProgress::LeftToReader;
    }
}

bool CanSendMoveRequestAtOnce(const BrainChannel& channel, int x, int y, std::int32_t timeLeft)
{
    std::size_t bytes = 0;
    for (const std::string& line : RequestLines(x, y, timeLeft, false, nullptr))
        bytes += line.size() + 2;
    return channel.process && !channel.Stopped() && channel.process->CanWriteAtOnce(bytes);
}

namespace {

// Once, whoever comes first: the reader that wakes sees the stop, not a failed read.
void MarkStopped(BrainChannel& channel)
{
    if (!channel.stopflag.exchange(true) && channel.dialogue)
        channel.dialogue->Add(channel.speaker, BrainDialogue::Kind::Event, "stopped by the organiser");
}

} // namespace

void TakeOutReader(BrainChannel& channel)
{
    MarkStopped(channel);
    if (channel.process)
        channel.process->CancelRead();
}

bool StopBrainProcess(BrainChannel& channel)
{
    MarkStopped(channel);
    LogBrainMessage(channel.log, "p_stop: " + std::to_string(channel.Pid()), NoName);
    LogDroppedMessages(channel);
    // No farewell: the whole group goes at once and is reaped, so nothing of the brain outlives
    // its game. The pipes close when the last holder of the channel lets it go.
    if (channel.process)
        channel.process->Kill();
    return true;
}

bool WritePipeLine(BrainChannel& channel, std::string_view text)
{
    return WriteLines(channel, { std::string(text) });
}

std::string ReadPipeLine(BrainChannel& channel, BrainDeadline deadline)
{
    LogBrainMessage(channel.log, "pread, buf=" + std::to_string(channel.count - channel.head), channel.name);
    std::string line;
    for (;;) {
        const char* begin = channel.buffer.data() + channel.head;
        const char* end = channel.buffer.data() + channel.count;
        const char* stop = std::find_if(begin, end, IsLineEnd);
        line.append(begin, stop);
        channel.head = static_cast<std::size_t>(stop - channel.buffer.data());
        if (line.size() > MaxBrainLine) {
            NoteFailure(channel, std::string(LineTooLong));
            return {};
        }
        if (stop != end) {
            // The line end stays in the buffer; the next read skips it as an empty line.
            if (!line.empty())
                return ReceiveLine(channel, line);
            ++channel.head;
            continue;
        }
        if (!ReadMore(channel, deadline))
            return {};
    }
}

std::string ReadPipeAnswer(BrainChannel& channel, BrainDeadline deadline)
{
    for (;;) {
        std::string line = ReadPipeLine(channel, deadline);
        if (!IsMessageLine(line))
            return line;
    }
}

void WriteLogLine(const BrainLog& log, const std::string& line)
{
    if (log.queue)
        log.queue->QueueLog(line);
    // The copy of the brains' messages in the home folder, unless the log has just written the
    // line into that very file (a game played without a tournament folder).
    const std::string copy = JoinPath(log.folder, MessageLogFileName);
    if (!log.queue || !log.queue->WritesTo(copy))
        AppendTextLine(copy, line, true);
}

void LogDroppedMessages(const BrainChannel& channel)
{
    if (!channel.log.budget)
        return;
    if (const std::string notice = channel.log.budget->TakeDroppedNotice(); !notice.empty())
        WriteLogLine(channel.log, HeaderLine(channel.name, notice));
}

void LogBrainMessage(const BrainLog& log, std::string_view text, std::string_view source)
{
    const std::size_t at = FindKeyword(text);
    if (at == std::string_view::npos)
        return;
    std::size_t rest = at + LogKeyword.size();
    if (rest < text.size())
        rest += CharLength(text, rest);
    const std::string line = HeaderLine(source, text.substr(rest));
    if (log.budget && !log.budget->Take(line.size())) {
        if (log.budget->JustRanOut())
            WriteLogLine(log, HeaderLine(source, StrFormat("over %zu bytes of messages in this game: the rest are dropped",
                MaxLoggedMessageBytes)));
        return;
    }
    WriteLogLine(log, line);
}

} // namespace korvane
