#include "platform/process.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace korvane {

namespace {

constexpr int kIdleNice = 19;
// Upper bound of the descriptor sweep when close_range is missing.
constexpr rlim_t kMaxFdSweep = 65536;
// How often WaitForExit looks again when the kernel offers no pidfd to wait on.
constexpr auto kExitPollStep = std::chrono::milliseconds(5);

// What the child reports through the status pipe when it cannot become the program.
enum class ExecStage : int { Exec, WorkingDir, Redirect };
struct ExecFailure {
    ExecStage stage;
    int error;
};

void CloseFd(int& fd)
{
    if (fd >= 0)
        close(fd);
    fd = -1;
}

int ExitCodeOf(int waitStatus)
{
    if (WIFEXITED(waitStatus))
        return WEXITSTATUS(waitStatus);
    if (WIFSIGNALED(waitStatus))
        return 128 + WTERMSIG(waitStatus);
    return -1;
}

int OpenPidFd(pid_t pid)
{
#ifdef SYS_pidfd_open
    return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

// The pipes of one start; every descriptor is close-on-exec, so a child started by another
// thread at the same moment inherits none of them.
struct LaunchFds {
    int in[2] = { -1, -1 };
    int out[2] = { -1, -1 };
    int status[2] = { -1, -1 };
    int devNull = -1;
    int cancel = -1;

    ~LaunchFds()
    {
        for (int* fd :
            { &in[0], &in[1], &out[0], &out[1], &status[0], &status[1], &devNull, &cancel })
            CloseFd(*fd);
    }
    bool Open(bool needDevNull)
    {
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0
            || pipe2(status, O_CLOEXEC) != 0)
            return false;
        cancel = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (cancel < 0)
            return false;
        if (needDevNull)
            devNull = open("/dev/null", O_RDWR | O_CLOEXEC);
        return !needDevNull || devNull >= 0;
    }
};

void CloseOnExecFrom(int first)
{
#ifdef CLOSE_RANGE_CLOEXEC
    if (close_range(static_cast<unsigned>(first), ~0U, CLOSE_RANGE_CLOEXEC) == 0)
        return;
#endif
    rlimit limit {};
    const rlim_t last = getrlimit(RLIMIT_NOFILE, &limit) == 0 ? limit.rlim_cur : 1024;
    for (rlim_t fd = static_cast<rlim_t>(first); fd < last && fd < kMaxFdSweep; ++fd)
        fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
}

[[noreturn]] void FailInChild(int statusFd, ExecStage stage)
{
    ExecFailure failure { stage, errno };
    ssize_t ignored = write(statusFd, &failure, sizeof failure);
    (void)ignored;
    _exit(127);
}

// Runs between fork and exec, so only async-signal-safe calls are allowed here.
[[noreturn]] void RunChild(const LaunchFds& fds, int errFd, const ProcessOptions& options,
    const char* path, char* const* argv)
{
    setsid();
    // Ignored signals and the signal mask survive exec; the organiser ignores SIGPIPE,
    // but a brain must get the ordinary dispositions.
    struct sigaction dfl { };
    dfl.sa_handler = SIG_DFL;
    for (int sig = 1; sig < NSIG; ++sig)
        if (sig != SIGKILL && sig != SIGSTOP)
            sigaction(sig, &dfl, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (options.idlePriority) {
        sched_param param {};
        if (sched_setscheduler(0, SCHED_IDLE, &param) != 0)
            setpriority(PRIO_PROCESS, 0, kIdleNice);
    }
    // Lift the sources above 2 first, so that no dup2 overwrites a source still needed.
    int in = fcntl(options.nullStdio ? fds.devNull : fds.in[0], F_DUPFD_CLOEXEC, 3);
    int out = fcntl(options.nullStdio ? fds.devNull : fds.out[1], F_DUPFD_CLOEXEC, 3);
    int err = fcntl(errFd, F_DUPFD_CLOEXEC, 3);
    if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
        FailInChild(fds.status[1], ExecStage::Redirect);
    // Descriptors the organiser got without close-on-exec (inherited ones, library sockets)
    // are no business of a brain.
    CloseOnExecFrom(3);
    if (!options.workingDir.empty() && chdir(options.workingDir.c_str()) != 0)
        FailInChild(fds.status[1], ExecStage::WorkingDir);
    execv(path, argv);
    FailInChild(fds.status[1], ExecStage::Exec);
}

// Everything the child needs is prepared before fork: after it, no allocation is safe.
pid_t ForkChild(const LaunchFds& fds, const ProcessOptions& options, const std::string& path,
    std::vector<std::string> args)
{
    std::vector<char*> cargv;
    for (std::string& arg : args)
        cargv.push_back(arg.data());
    cargv.push_back(nullptr);
    const int errFd = options.mergeStderr && !options.nullStdio ? fds.out[1] : fds.devNull;
    const pid_t pid = fork();
    if (pid == 0)
        RunChild(fds, errFd, options, path.c_str(), cargv.data());
    return pid;
}

// posix_spawn starts the child without copying the organiser's page tables as fork does; with
// Qt loaded that copy is most of what a brain's start costs the organiser. It cannot fall back
// from the idle scheduling class to a nice value, so idle brains keep to fork, as does a start
// whose pipes landed on the standard descriptors (the organiser started with them closed),
// which a plain sequence of dup2 could overwrite.
bool CanSpawn(const LaunchFds& fds, int errFd, const ProcessOptions& options)
{
    const int in = options.nullStdio ? fds.devNull : fds.in[0];
    const int out = options.nullStdio ? fds.devNull : fds.out[1];
    return !options.idlePriority && in > 2 && out > 2 && errFd > 2;
}

// Starts the child as ForkChild does; returns the error number of a failed start, or 0.
int SpawnChild(const LaunchFds& fds, int errFd, const ProcessOptions& options,
    const std::string& path, std::vector<std::string> args, pid_t* pid)
{
    std::vector<char*> cargv;
    for (std::string& arg : args)
        cargv.push_back(arg.data());
    cargv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, options.nullStdio ? fds.devNull : fds.in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, options.nullStdio ? fds.devNull : fds.out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errFd, 2);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    if (!options.workingDir.empty())
        posix_spawn_file_actions_addchdir_np(&actions, options.workingDir.c_str());
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(
        &attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    const int error = posix_spawn(pid, path.c_str(), &actions, &attr, cargv.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    return error;
}

// Reads the child's report: false with *failure filled when exec did not happen.
bool ExecSucceeded(int statusFd, ExecFailure* failure)
{
    std::size_t got = 0;
    auto* bytes = reinterpret_cast<char*>(failure);
    while (got < sizeof *failure) {
        ssize_t n = read(statusFd, bytes + got, sizeof *failure - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    return got < sizeof *failure;
}

std::string FailureText(const ExecFailure& failure, const ProcessOptions& options)
{
    std::string text = "createprocess: ";
    if (failure.stage == ExecStage::WorkingDir)
        text += options.workingDir + ": ";
    return text + std::strerror(failure.error);
}

// The text of a failed spawn: a working directory that cannot be entered is named, as the
// forked child names it.
std::string SpawnFailureText(int error, const ProcessOptions& options)
{
    const bool badDir
        = !options.workingDir.empty() && access(options.workingDir.c_str(), X_OK) != 0;
    return FailureText({ badDir ? ExecStage::WorkingDir : ExecStage::Exec, error }, options);
}

// Blocks SIGPIPE in the calling thread for one write and swallows the SIGPIPE that write
// may raise, so a failed write never reaches a handler or the default action.
class SigpipeGuard {
public:
    SigpipeGuard()
    {
        sigset_t pipeSet;
        sigemptyset(&pipeSet);
        sigaddset(&pipeSet, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSet, &m_oldMask);
        sigset_t pending;
        sigpending(&pending);
        m_wasPending = sigismember(&pending, SIGPIPE) == 1;
    }
    ~SigpipeGuard()
    {
        if (!m_wasPending) {
            sigset_t pipeSet;
            sigemptyset(&pipeSet);
            sigaddset(&pipeSet, SIGPIPE);
            timespec zero {};
            while (sigtimedwait(&pipeSet, nullptr, &zero) == SIGPIPE) { }
        }
        pthread_sigmask(SIG_SETMASK, &m_oldMask, nullptr);
    }
    SigpipeGuard(const SigpipeGuard&) = delete;
    SigpipeGuard& operator=(const SigpipeGuard&) = delete;

private:
    sigset_t m_oldMask;
    bool m_wasPending = false;
};

} // namespace

void IgnoreSigpipe()
{
    struct sigaction ignore { };
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
}

std::unique_ptr<ChildProcess> ChildProcess::Start(
    const std::vector<std::string>& argv, const ProcessOptions& options, std::string* error)
{
    auto fail = [error](const std::string& text) {
        if (error)
            *error = "createprocess: " + text;
        return nullptr;
    };
    if (argv.empty() || argv.front().empty())
        return fail("empty command line");
    std::string path = argv.front();
    if (path.find('/') == std::string::npos)
        path = ResolveExecutable(path, std::string());
    if (path.empty())
        return fail(std::strerror(ENOENT));

    LaunchFds fds;
    if (!fds.Open(!options.mergeStderr || options.nullStdio))
        return fail(std::strerror(errno));
    const int errFd = options.mergeStderr && !options.nullStdio ? fds.out[1] : fds.devNull;
    const bool spawned = CanSpawn(fds, errFd, options);
    pid_t pid = -1;
    if (spawned) {
        if (const int spawnError = SpawnChild(fds, errFd, options, path, argv, &pid);
            spawnError != 0) {
            if (error)
                *error = SpawnFailureText(spawnError, options);
            return nullptr;
        }
    } else {
        pid = ForkChild(fds, options, path, argv);
        if (pid < 0)
            return fail(std::strerror(errno));
    }

    // Our copies of the child's ends go at once: the child's death is then end of file.
    for (int* fd : { &fds.in[0], &fds.out[1], &fds.status[1], &fds.devNull })
        CloseFd(*fd);
    ExecFailure failure {};
    if (!spawned && !ExecSucceeded(fds.status[0], &failure)) {
        int ignored = 0;
        while (waitpid(pid, &ignored, 0) < 0 && errno == EINTR) { }
        if (error)
            *error = FailureText(failure, options);
        return nullptr;
    }
    std::unique_ptr<ChildProcess> child(new ChildProcess());
    child->m_pid = pid;
    child->m_pidFd = OpenPidFd(pid);
    std::swap(child->m_stdinFd, fds.in[1]);
    std::swap(child->m_stdoutFd, fds.out[0]);
    std::swap(child->m_cancelFd, fds.cancel);
    return child;
}

ChildProcess::~ChildProcess()
{
    Kill();
    for (int* fd : { &m_stdinFd, &m_stdoutFd, &m_cancelFd, &m_pidFd })
        CloseFd(*fd);
}

bool ChildProcess::Write(std::string_view bytes, std::string* error)
{
    int failure = 0;
    {
        SigpipeGuard guard;
        while (!bytes.empty()) {
            ssize_t n = write(m_stdinFd, bytes.data(), bytes.size());
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                failure = n < 0 ? errno : EIO;
                break;
            }
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
    }
    // The guard's cleanup changes errno, so the write's own error was kept aside.
    if (failure != 0 && error)
        *error = std::strerror(failure);
    return failure == 0;
}

ReadStatus ChildProcess::Read(char* buf, std::size_t size, std::size_t* got, int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    *got = 0;
    if (size == 0)
        return ReadStatus::Error;
    while (true) {
        if (m_cancelled.load())
            return ReadStatus::Cancelled;
        int wait = -1;
        if (timeoutMs >= 0) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
            wait = static_cast<int>(std::max<std::int64_t>(left.count(), 0));
        }
        pollfd fds[2] = { { m_stdoutFd, POLLIN, 0 }, { m_cancelFd, POLLIN, 0 } };
        const int ready = poll(fds, 2, wait);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return ReadStatus::Error;
        }
        if (ready == 0)
            return ReadStatus::Timeout;
        if (fds[1].revents != 0)
            return ReadStatus::Cancelled;
        if (fds[0].revents & (POLLIN | POLLHUP)) {
            ssize_t n = read(m_stdoutFd, buf, size);
            if (n > 0) {
                *got = static_cast<std::size_t>(n);
                return ReadStatus::Data;
            }
            if (n == 0)
                return ReadStatus::EndOfFile;
            if (errno != EINTR && errno != EAGAIN)
                return ReadStatus::Error;
        } else if (fds[0].revents != 0) {
            return ReadStatus::Error;
        }
    }
}

void ChildProcess::CancelRead()
{
    m_cancelled.store(true);
    std::uint64_t one = 1;
    ssize_t ignored = write(m_cancelFd, &one, sizeof one);
    (void)ignored;
}

bool ChildProcess::WaitForExit(int timeoutMs, int* exitStatus)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
        {
            std::lock_guard lock(m_reapMutex);
            if (ReapIfExitedLocked()) {
                if (exitStatus)
                    *exitStatus = m_exitStatus;
                return true;
            }
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (timeoutMs >= 0 && left.count() <= 0)
            return false;
        if (m_pidFd >= 0) {
            // The pidfd turns readable when the child exits, whoever reaps it.
            pollfd pfd { m_pidFd, POLLIN, 0 };
            poll(&pfd, 1, timeoutMs < 0 ? -1 : static_cast<int>(left.count()));
        } else {
            auto step = std::chrono::milliseconds(kExitPollStep);
            std::this_thread::sleep_for(timeoutMs < 0 ? step : std::min(left, step));
        }
    }
}

void ChildProcess::Kill()
{
    CancelRead();
    std::lock_guard lock(m_reapMutex);
    FinishLocked(true);
}

bool ChildProcess::HasExited()
{
    std::lock_guard lock(m_reapMutex);
    return ReapIfExitedLocked();
}

// Looks whether the child has exited without reaping it yet, so that its id still holds the
// process group while FinishLocked sweeps the group.
bool ChildProcess::ReapIfExitedLocked()
{
    if (m_reaped)
        return true;
    siginfo_t info {};
    if (waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
        if (errno == EINTR)
            return false;
        m_reaped = true; // reaped behind our back; nothing of ours is left to wait for
        return true;
    }
    if (info.si_pid != m_pid)
        return false;
    FinishLocked(false);
    return true;
}

// Kills whatever is left in the child's process group and reaps the child. Signals go out only
// while the child is unreaped, when its id cannot have been given to another process.
void ChildProcess::FinishLocked(bool killChild)
{
    if (m_reaped)
        return;
    kill(-m_pid, SIGKILL);
    if (killChild)
        kill(m_pid, SIGKILL);
    int status = 0;
    pid_t reaped = -1;
    do
        reaped = waitpid(m_pid, &status, 0);
    while (reaped < 0 && errno == EINTR);
    m_reaped = true;
    m_exitStatus = reaped == m_pid ? ExitCodeOf(status) : -1;
}

} // namespace korvane
