#pragma once

#include "platform/command_line.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvane {

// Makes a write to a pipe whose reader has gone fail with EPIPE instead of killing the
// organiser. Called once at program start.
void IgnoreSigpipe();

struct ProcessOptions {
    bool idlePriority = false;
    bool mergeStderr = true; // otherwise the child's stderr goes to /dev/null
    // When set, the child's standard error has a pipe of its own and each of its lines (the
    // bytes as written, no line end, cut at 4 KiB) is handed here, on the thread that is in
    // Read or WaitForExit at the time. mergeStderr is then ignored.
    std::function<void(std::string_view line)> stderrLines;
    // "NAME=value" entries added to (or replacing those of) the organiser's environment.
    std::vector<std::string> environment;
    // One of the organiser's own helpers (wine's server and prefix start): what it leaves
    // behind is never killed with another child.
    bool helper = false;
    // Standard input, output and error (unless stderrLines takes it) on /dev/null, for a child
    // that talks to nobody: its output can never fill a pipe that no one reads. Read then gives
    // end of file at once and Write fails.
    bool nullStdio = false;
    std::string workingDir; // empty: inherit ours
};

enum class ReadStatus { Data, EndOfFile, Error, Cancelled, Timeout };

// A child process with its standard input and output on pipes, in a session of its own. It dies
// with the organiser (strictly: with the thread that started it, so a child is started from a
// thread that outlives it), and killing it kills everything it started, however that detached
// (see process_tree.h).
// Threads: one reader thread calls Read; Write is called by one thread at a time; Kill,
// CancelRead, WaitForExit, HasExited and Pid may be called from any thread, also while the
// reader is blocked. The destructor runs when no other thread uses the object any more.
class ChildProcess {
public:
    // argv[0] is a path, or a bare name looked up in PATH; nothing goes through a shell.
    // Returns null with a text in *error when the program cannot be started.
    static std::unique_ptr<ChildProcess> Start(
        const std::vector<std::string>& argv, const ProcessOptions& options, std::string* error);

    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The process id; it names this child only until the child has been reaped.
    int Pid() const { return m_pid; }

    // Writes all bytes to the child's standard input; false when that failed (e.g. the child
    // closed its input), with the system's text in *error when given. Never raises SIGPIPE,
    // whatever the signal disposition.
    bool Write(std::string_view bytes, std::string* error = nullptr);
    // A Write of this many bytes would not wait for the child to read: they fit into its input
    // at once, whole. Only for the thread that writes, before its Write.
    bool CanWriteAtOnce(std::size_t bytes) const;

    // Blocks until output, end of file, an error, or cancellation (CancelRead or Kill), or
    // until timeoutMs has passed (Timeout; negative: no limit). Output that carries no bytes
    // does not extend the time.
    ReadStatus Read(char* buf, std::size_t size, std::size_t* got, int timeoutMs = -1);

    // What ReadAtOnce found.
    enum class QuickRead {
        Data, // bytes of standard output, and nothing waits on standard error
        Nothing, // neither has anything yet
        LeftToRead, // standard error has something, the output ended or failed, or reads are
                    // cancelled: Read deals with it as it always does
    };
    // Read without waiting, for the reader while it is the only one: takes standard output's
    // bytes only when standard error has none, so that lines written there first still come
    // first, through Read.
    QuickRead ReadAtOnce(char* buf, std::size_t size, std::size_t* got);
    // The descriptors Read waits on for the child's output: standard output, then standard error
    // (-1 once it ended or when it has no pipe). Standard error's may close in Read only.
    std::pair<int, int> OutputFds() const { return { m_stdoutFd, m_stderrFd }; }

    // Wakes a blocked Read at once; every later Read returns Cancelled.
    void CancelRead();

    // Waits at most timeoutMs (negative: no limit) for the child to exit and reaps it. The
    // exit status is the exit code, or 128 + signal number for a child killed by a signal.
    bool WaitForExit(int timeoutMs, int* exitStatus = nullptr);

    // Kills the child and everything it started, reaps them and cancels reads. Idempotent.
    void Kill();

    // True once the child has exited; what it started is then killed and reaped with it.
    bool HasExited();

    // The tag its descendants carry in their environment.
    const std::string& Tag() const { return m_tag; }

    // Once reaped: the most memory the child itself held, in bytes, as the kernel kept it.
    std::uint64_t PeakBytesAtExit() const { return m_peakBytesAtExit.load(); }

private:
    ChildProcess() = default;
    bool ReapIfExitedLocked();
    void FinishLocked(bool killChild);
    void ServeStderr();
    void HandOnStderrLineLocked();

    int m_pid = -1;
    int m_stdinFd = -1;
    int m_stdoutFd = -1;
    int m_cancelFd = -1;
    int m_pidFd = -1;
    int m_stderrFd = -1;
    std::string m_tag;
    std::function<void(std::string_view line)> m_stderrLines;
    std::mutex m_stderrMutex;
    std::string m_stderrLine;
    bool m_stderrCut = false;
    std::atomic<std::uint64_t> m_peakBytesAtExit { 0 };
    std::atomic<bool> m_cancelled { false };
    std::mutex m_reapMutex;
    bool m_reaped = false;
    int m_exitStatus = -1;
};

} // namespace korvane
