#include "players/file_player.h"

#include "platform/process.h"
#include "platform/process_memory.h"
#include "platform/text_file.h"
#include "platform/wine_prefix.h"
#include "platform/codepage.h"
#include "players/brain_dialogue.h"
#include "players/protocol_files.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <limits>
#include <vector>

namespace korvane {

namespace {

constexpr std::string_view ExeSuffix = ".exe";

bool EndsWithExe(const std::string& word)
{
    if (word.size() < ExeSuffix.size())
        return false;
    return std::equal(ExeSuffix.begin(), ExeSuffix.end(), word.end() - ExeSuffix.size(),
        [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

// "X.exe" when such a file is there (home folder first, then PATH), otherwise the bare "X".
// The path is made absolute because the brain starts in the home folder.
std::string ResolveBrainProgram(const std::string& program, const std::string& homeDir)
{
    std::string path = ResolveBrainExecutable(program, homeDir);
    if (path.empty() && EndsWithExe(program))
        path = ResolveBrainExecutable(program.substr(0, program.size() - ExeSuffix.size()), homeDir);
    if (path.empty())
        return path;
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.string();
}

std::uint32_t ClampToUInt32(std::uint64_t bytes)
{
    return static_cast<std::uint32_t>(
        std::min<std::uint64_t>(bytes, std::numeric_limits<std::uint32_t>::max()));
}

} // namespace

FilePlayer::FilePlayer(std::int32_t tolerance, bool idlePriority,
    PlayerEnvironment environment, std::string brainParams)
    : Player(tolerance, idlePriority, std::move(environment))
    , m_brainParams(std::move(brainParams))
{
}

std::string FilePlayer::CommandLine() const
{
    std::lock_guard guard(m_lock);
    return FileBrainCommandLine(m_brainName, m_brainParams);
}

void FilePlayer::ComputeMove()
{
    // Nothing may escape: a file player has no time check of its own, so a lost move would
    // leave the game waiting for ever.
    int x = -1, y = -1;
    std::string message;
    std::string failure;
    try {
        bool timedOut = false;
        const std::string ending = RunBrain(timedOut);
        const std::string answer = ReadBrainFiles(x, y, message);
        // A brain out of time has lost by that, whatever it answered.
        if (timedOut)
            failure = ending;
        else if (x == -1 && y == -1)
            failure = !answer.empty() ? "answer " + QuotedAnswer(answer) + " is not a move"
                : !ending.empty()     ? ending
                                      : "wrote no answer";
    } catch (const std::exception& error) {
        KillBrain(false);
        x = -1;
        y = -1;
        message.clear();
        failure = error.what();
    }
    std::lock_guard guard(m_lock);
    m_moveX = x;
    m_moveY = y;
    m_brainMessage = message;
    m_failure = failure;
}

std::string FilePlayer::GetErrorText()
{
    std::lock_guard guard(m_lock);
    return m_failure;
}

std::string FilePlayer::RunBrain(bool& timedOut)
{
    std::string why;
    const std::shared_ptr<ChildProcess> process = StartProcess(why);
    if (!process) {
        why = NotStartedText(why);
        NoteEvent(why);
        return why;
    }
    int status = 0;
    const bool exited = process->WaitForExit(GetWaitLimit(), &status);
    timedOut = !exited;
    std::string ending;
    if (exited) {
        if (status != 0)
            ending = ExitText(status);
        NoteEvent(ExitText(status));
    } else {
        process->Kill();
        std::lock_guard guard(m_lock);
        ending = NoAnswerTextLocked();
        NoteEvent("stopped: " + ending);
    }
    {
        std::lock_guard guard(m_lock);
        if (m_process == process)
            m_process.reset();
        // The kernel kept the run's peak: a brain that grew between two looks is caught too.
        m_peakMemory = std::max(m_peakMemory, ClampToUInt32(process->PeakBytesAtExit()));
    }
    if (!exited)
        HandOver([this] {
            if (OnTimeout)
                OnTimeout();
        });
    return ending;
}

// A Windows brain's wine is made ready before the brain runs, outside the lock: a new prefix
// takes long, and the main thread must not wait for it.
void FilePlayer::PrepareWindowsRunner()
{
    const std::string& runner = Environment().windowsRunner;
    if (runner.empty())
        return;
    const std::vector<std::string> words = SplitCommandLine(CommandLine());
    const std::string path
        = words.empty() ? std::string() : ResolveBrainProgram(words.front(), Environment().homeDir);
    if (!path.empty() && IsWindowsExecutable(path))
        PrepareWine(runner, [this] { return Terminated(); });
}

std::shared_ptr<ChildProcess> FilePlayer::StartProcess(std::string& why)
{
    // Without this, a brain that writes nothing would deliver its previous move.
    RemoveOldAnswers(ProtocolDir());
    const std::string& homeDir = Environment().homeDir;
    PrepareWindowsRunner();
    std::lock_guard guard(m_lock);
    // A player released meanwhile starts nothing: its KillBrain has already run.
    if (Terminated())
        return nullptr;
    const std::string commandLine = CommandLine();
    const std::vector<std::string> words = SplitCommandLine(commandLine);
    if (words.empty()) {
        why = "an empty brain name";
        return nullptr;
    }
    std::string path = ResolveBrainProgram(words.front(), homeDir);
    // The brain runs in the protocol folder: a path relative to ours would not lead there.
    if (!path.empty() && path.front() != '/')
        path = JoinPath(CurrentDirectory(), path);
    if (path.empty()) {
        why = DescribeMissingBrainCommand(commandLine, homeDir);
        return nullptr;
    }
    NoteEvent("run: " + commandLine);
    const std::vector<std::string> args(words.begin() + 1, words.end());
    ProcessOptions options;
    options.idlePriority = m_idlePriority;
    // The file protocol has no dialogue on the standard streams; a brain that prints anyway
    // must not stall on a pipe nobody reads. What it says on standard error is kept in the
    // game's dialogue, read while the run is waited for.
    options.nullStdio = true;
    if (auto dialogue = Environment().dialogue)
        options.stderrLines = [dialogue, speaker = Environment().speaker](std::string_view line) {
            dialogue->Add(speaker, BrainDialogue::Kind::Stderr, Cp1250ToUtf8(line));
        };
    options.workingDir = ProtocolDir();
    const std::vector<std::string> argv = BuildLaunchArgv(path, args, Environment().windowsRunner);
    if (argv.front() != path)
        options.environment = WindowsBrainEnvironment();
    m_process = ChildProcess::Start(argv, options, &why);
    return m_process;
}

std::string FilePlayer::ReadBrainFiles(int& x, int& y, std::string& message) const
{
    x = -1;
    y = -1;
    message.clear();
    const std::string answer = ReadBrainAnswer(ProtocolDir());
    if (!answer.empty() && Environment().dialogue)
        Environment().dialogue->Add(Environment().speaker, BrainDialogue::Kind::Received, answer);
    const std::string messagePath = HomeFile(BrainMessageFileName);
    if (FileExists(messagePath)) {
        ReadFirstLine(messagePath, MaxAnswerLine, message);
        TruncateFile(messagePath);
    }
    int t = 0;
    if (!answer.empty())
        ParseMoveText(answer, x, y, t);
    return answer;
}

void FilePlayer::KillBrain(bool)
{
    std::lock_guard guard(m_lock);
    if (!m_process)
        return;
    m_process->Kill();
    m_process.reset();
}

std::uint32_t FilePlayer::QueryMemory()
{
    std::lock_guard guard(m_lock);
    // With no brain running, or one that is already gone, the counters read 0.
    ProcessMemory memory;
    if (m_process && !m_process->HasExited())
        QueryTreeMemory(m_process->Pid(), m_process->Tag(), memory);
    m_peakMemory = std::max(m_peakMemory, ClampToUInt32(memory.peakBytes));
    m_currentMemory = ClampToUInt32(memory.currentBytes);
    return m_peakMemory;
}

std::string FilePlayer::HomeFile(const char* name) const
{
    return JoinPath(ProtocolDir(), name);
}

const std::string& FilePlayer::ProtocolDir() const
{
    const PlayerEnvironment& environment = Environment();
    return environment.protocolDir.empty() ? environment.homeDir : environment.protocolDir;
}

} // namespace korvane
