#pragma once

#include "platform/command_line.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

// Makes a write to a pipe whose reader has gone fail with EPIPE instead of killing the
// organiser. Called once at program start.
void IgnoreSigpipe();

struct ProcessOptions {
    bool idlePriority = false;
    bool mergeStderr = true; // otherwise the child's stderr goes to /dev/null
    // Standard input, output and error all on /dev/null, for a child that talks to nobody: its
    // output can never fill a pipe that no one reads. Read then gives end of file at once and
    // Write fails.
    bool nullStdio = false;
    std::string workingDir; // empty: inherit ours
};

enum class ReadStatus { Data, EndOfFile, Error, Cancelled, Timeout };

// A child process with its standard input and output on pipes, in a session of its own so
// that killing its process group also kills everything it started.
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

    // Blocks until output, end of file, an error, or cancellation (CancelRead or Kill), or
    // until timeoutMs has passed (Timeout; negative: no limit). Output that carries no bytes
    // does not extend the time.
    ReadStatus Read(char* buf, std::size_t size, std::size_t* got, int timeoutMs = -1);

    // Wakes a blocked Read at once; every later Read returns Cancelled.
    void CancelRead();

    // Waits at most timeoutMs (negative: no limit) for the child to exit and reaps it. The
    // exit status is the exit code, or 128 + signal number for a child killed by a signal.
    bool WaitForExit(int timeoutMs, int* exitStatus = nullptr);

    // Kills the whole process group, reaps the child and cancels reads. Idempotent.
    void Kill();

    bool HasExited();

private:
    ChildProcess() = default;
    bool ReapIfExitedLocked();
    void FinishLocked(bool killChild);

    int m_pid = -1;
    int m_stdinFd = -1;
    int m_stdoutFd = -1;
    int m_cancelFd = -1;
    int m_pidFd = -1;
    std::atomic<bool> m_cancelled { false };
    std::mutex m_reapMutex;
    bool m_reaped = false;
    int m_exitStatus = -1;
};

} // namespace korvane
