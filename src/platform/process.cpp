#include "platform/process.h"

#include "platform/brain_environment.h"
#include "platform/process_tree.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace korvane {

namespace {

constexpr int kIdleNice = 19;
// The stack the child runs on until exec.
constexpr std::size_t kChildStackSize = 256 * 1024;
// A line of standard error longer than this is handed on cut; the rest up to its end is dropped.
constexpr std::size_t kMaxStderrLine = 4096;
constexpr int kStderrReadsPerServe = 16;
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
    int err[2] = { -1, -1 };
    int status[2] = { -1, -1 };
    int devNull = -1;
    int cancel = -1;

    ~LaunchFds()
    {
        for (int* fd : { &in[0], &in[1], &out[0], &out[1], &err[0], &err[1], &status[0],
                 &status[1], &devNull, &cancel })
            CloseFd(*fd);
    }
    bool Open(bool needDevNull, bool needErrPipe)
    {
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0
            || pipe2(status, O_CLOEXEC) != 0)
            return false;
        // Our end never blocks: standard error is read only as far as it holds something.
        if (needErrPipe && (pipe2(err, O_CLOEXEC) != 0 || fcntl(err[0], F_SETFL, O_NONBLOCK) != 0))
            return false;
        cancel = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (cancel < 0)
            return false;
        if (needDevNull)
            devNull = open("/dev/null", O_RDWR | O_CLOEXEC);
        return !needDevNull || devNull >= 0;
    }
    // Where the child's standard error goes.
    int ErrTarget(const ProcessOptions& options) const
    {
        if (options.stderrLines)
            return err[1];
        if (options.nullStdio)
            return devNull;
        return options.mergeStderr ? out[1] : devNull;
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

// Everything the child needs, prepared before it exists: between clone and exec no allocation
// is safe, and the child runs on the parent's memory.
struct ChildPlan {
    const LaunchFds* fds = nullptr;
    const ProcessOptions* options = nullptr;
    int errFd = -1;
    pid_t parent = 0;
    const char* path = nullptr;
    char* const* argv = nullptr;
    char* const* envp = nullptr;
};

// Runs between clone and exec, so only async-signal-safe calls are allowed here.
[[noreturn]] void RunChild(const ChildPlan& plan)
{
    const LaunchFds& fds = *plan.fds;
    const ProcessOptions& options = *plan.options;
    // The child dies with the organiser, however the organiser ends. Should the organiser have
    // died before this line, the child has been handed to another parent already: it goes too.
    // A helper is spared: wine's prefix start, cut off half way, would leave the prefix broken.
    if (!options.helper) {
        prctl(PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0);
        if (getppid() != plan.parent)
            _exit(127);
    }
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
    int err = fcntl(plan.errFd, F_DUPFD_CLOEXEC, 3);
    if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
        FailInChild(fds.status[1], ExecStage::Redirect);
    // Descriptors the organiser got without close-on-exec (inherited ones, library sockets)
    // are no business of a brain.
    CloseOnExecFrom(3);
    if (!options.workingDir.empty() && chdir(options.workingDir.c_str()) != 0)
        FailInChild(fds.status[1], ExecStage::WorkingDir);
    execve(plan.path, plan.argv, plan.envp);
    FailInChild(fds.status[1], ExecStage::Exec);
}

int ChildEntry(void* plan) { RunChild(*static_cast<const ChildPlan*>(plan)); }

std::vector<char*> PointersTo(std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// The organiser's environment without its secrets (see brain_environment.h), with the child's
// tag and the options' own variables in place.
std::vector<std::string> ChildEnvironment(const std::string& tag, const ProcessOptions& options)
{
    std::vector<std::string> variables = options.environment;
    variables.push_back(std::string(ProcessTagVariable) + "=" + tag);
    auto overridden = [&variables](std::string_view entry) {
        const std::size_t equals = entry.find('=');
        return std::any_of(variables.begin(), variables.end(), [&](const std::string& own) {
            return own.compare(0, own.find('='), entry.substr(0, equals)) == 0;
        });
    };
    std::vector<std::string> environment;
    for (std::string& entry : BrainEnvironment(environ))
        if (!overridden(entry))
            environment.push_back(std::move(entry));
    environment.insert(environment.end(), variables.begin(), variables.end());
    return environment;
}

void UnpoisonChildStack([[maybe_unused]] void* stack)
{
#if defined(__SANITIZE_ADDRESS__)
    __asan_unpoison_memory_region(stack, kChildStackSize);
#endif
}

// Starts the child as vfork does: it shares our memory and we wait until it has become the
// program (or failed), so no page table is copied, which with Qt loaded would be most of what a
// brain's start costs. Unlike posix_spawn it lets the child ask to die with the organiser.
// Returns the child's id, or -1 with errno set.
pid_t CloneChild(const ChildPlan& plan)
{
    void* stack = mmap(nullptr, kChildStackSize, PROT_READ | PROT_WRITE,
        MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (stack == MAP_FAILED)
        return -1;
    // The child's frames end in exec, never returning: under the address sanitizer their red
    // zones would stay marked in the memory shadow we share, and the next stack mapped at this
    // address would start with them. Clear the marks before the child runs and after it is gone.
    UnpoisonChildStack(stack);
    // No handler of ours may run in the child while it uses our memory: every signal waits
    // until the child has put the default dispositions in place.
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old);
    const pid_t pid = clone(ChildEntry, static_cast<char*>(stack) + kChildStackSize,
        CLONE_VM | CLONE_VFORK | SIGCHLD, const_cast<ChildPlan*>(&plan));
    const int cloneError = errno;
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    UnpoisonChildStack(stack);
    munmap(stack, kChildStackSize);
    errno = cloneError;
    return pid;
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

namespace {

// Set once the program ignores SIGPIPE: a write to a closed pipe then only fails, and the
// writes to brains need no guard (four system calls fewer for every request).
std::atomic<bool> g_sigpipeIgnored { false };

} // namespace

void IgnoreSigpipe()
{
    struct sigaction ignore { };
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    if (sigaction(SIGPIPE, &ignore, nullptr) == 0)
        g_sigpipeIgnored = true;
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

    BecomeSubreaper();
    ReapAdoptedZombies();
    const bool errPipe = static_cast<bool>(options.stderrLines);
    LaunchFds fds;
    if (!fds.Open(options.nullStdio || (!errPipe && !options.mergeStderr), errPipe))
        return fail(std::strerror(errno));
    const std::string tag = options.helper ? std::string(HelperTag) : NewProcessTag();
    std::vector<std::string> args = argv;
    std::vector<std::string> environment = ChildEnvironment(tag, options);
    const std::vector<char*> cargv = PointersTo(args);
    const std::vector<char*> envp = PointersTo(environment);
    const ChildPlan plan { &fds, &options, fds.ErrTarget(options), getpid(), path.c_str(),
        cargv.data(), envp.data() };
    // Registered before any sweep can see it: a sweep must never reap a child of ours.
    auto registry = LockChildRegistry();
    const pid_t pid = CloneChild(plan);
    if (pid < 0)
        return fail(std::strerror(errno));
    RegisterOwnChildLocked(pid);
    registry.unlock();

    // Our copies of the child's ends go at once: the child's death is then end of file.
    for (int* fd : { &fds.in[0], &fds.out[1], &fds.err[1], &fds.status[1], &fds.devNull })
        CloseFd(*fd);
    ExecFailure failure {};
    if (!ExecSucceeded(fds.status[0], &failure)) {
        int ignored = 0;
        while (waitpid(pid, &ignored, 0) < 0 && errno == EINTR) { }
        UnregisterOwnChild(pid);
        if (error)
            *error = FailureText(failure, options);
        return nullptr;
    }
    std::unique_ptr<ChildProcess> child(new ChildProcess());
    child->m_pid = pid;
    child->m_tag = tag;
    child->m_pidFd = OpenPidFd(pid);
    child->m_stderrLines = options.stderrLines;
    std::swap(child->m_stdinFd, fds.in[1]);
    std::swap(child->m_stdoutFd, fds.out[0]);
    std::swap(child->m_stderrFd, fds.err[0]);
    std::swap(child->m_cancelFd, fds.cancel);
    return child;
}

ChildProcess::~ChildProcess()
{
    Kill();
    for (int* fd : { &m_stdinFd, &m_stdoutFd, &m_stderrFd, &m_cancelFd, &m_pidFd })
        CloseFd(*fd);
}

bool ChildProcess::Write(std::string_view bytes, std::string* error)
{
    int failure = 0;
    {
        std::optional<SigpipeGuard> guard;
        if (!g_sigpipeIgnored)
            guard.emplace();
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

bool ChildProcess::CanWriteAtOnce(std::size_t bytes) const
{
    // A pipe with room for one more buffer takes a write of up to PIPE_BUF bytes whole, without
    // waiting; no one else writes meanwhile.
    if (bytes > PIPE_BUF || m_stdinFd < 0)
        return false;
    pollfd input { m_stdinFd, POLLOUT, 0 };
    return ::poll(&input, 1, 0) == 1 && (input.revents & POLLOUT) != 0 && (input.revents & (POLLERR | POLLHUP)) == 0;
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
        // Standard error is served in the same wait, so a brain that talks there never holds
        // up, nor passes for, its answer.
        pollfd fds[3]
            = { { m_stdoutFd, POLLIN, 0 }, { m_cancelFd, POLLIN, 0 }, { m_stderrFd, POLLIN, 0 } };
        const int ready = poll(fds, m_stderrFd >= 0 ? 3 : 2, wait);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return ReadStatus::Error;
        }
        if (ready == 0)
            return ReadStatus::Timeout;
        if (fds[1].revents != 0)
            return ReadStatus::Cancelled;
        if (m_stderrFd >= 0 && fds[2].revents != 0)
            ServeStderr();
        if (fds[0].revents & (POLLIN | POLLHUP)) {
            ssize_t n = read(m_stdoutFd, buf, size);
            if (n > 0) {
                *got = static_cast<std::size_t>(n);
                return ReadStatus::Data;
            }
            if (n == 0) {
                // The brain's last words on standard error come before its end.
                ServeStderr();
                return ReadStatus::EndOfFile;
            }
            if (errno != EINTR && errno != EAGAIN)
                return ReadStatus::Error;
        } else if (fds[0].revents != 0) {
            return ReadStatus::Error;
        }
    }
}

ChildProcess::QuickRead ChildProcess::ReadAtOnce(char* buf, std::size_t size, std::size_t* got)
{
    *got = 0;
    if (size == 0 || m_cancelled.load())
        return QuickRead::LeftToRead;
    pollfd fds[2] = { { m_stdoutFd, POLLIN, 0 }, { m_stderrFd, POLLIN, 0 } };
    const int ready = poll(fds, m_stderrFd >= 0 ? 2 : 1, 0);
    if (ready == 0)
        return QuickRead::Nothing;
    if (ready < 0 || (m_stderrFd >= 0 && fds[1].revents != 0) || fds[0].revents != POLLIN)
        return QuickRead::LeftToRead;
    const ssize_t n = read(m_stdoutFd, buf, size);
    if (n <= 0)
        return QuickRead::LeftToRead;
    *got = static_cast<std::size_t>(n);
    return QuickRead::Data;
}

// Reads what standard error holds (a bounded amount, so that a flood there cannot starve the
// answer); each complete line goes to the sink. At its end the last unfinished line goes too,
// and the pipe is closed.
void ChildProcess::ServeStderr()
{
    std::lock_guard lock(m_stderrMutex);
    char chunk[4096];
    for (int round = 0; round < kStderrReadsPerServe && m_stderrFd >= 0; ++round) {
        const ssize_t n = read(m_stderrFd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN)
            return;
        if (n <= 0) {
            if (!m_stderrLine.empty() || m_stderrCut)
                HandOnStderrLineLocked();
            CloseFd(m_stderrFd);
            return;
        }
        for (const char c : std::string_view(chunk, static_cast<std::size_t>(n))) {
            if (c == '\n' || c == '\r') {
                if (!m_stderrLine.empty() || m_stderrCut)
                    HandOnStderrLineLocked();
            } else if (m_stderrLine.size() < kMaxStderrLine) {
                m_stderrLine += c;
            } else {
                m_stderrCut = true;
            }
        }
    }
}

void ChildProcess::HandOnStderrLineLocked()
{
    if (m_stderrLines)
        m_stderrLines(m_stderrLine);
    m_stderrLine.clear();
    m_stderrCut = false;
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
        bool exited = false;
        {
            std::lock_guard lock(m_reapMutex);
            exited = ReapIfExitedLocked();
            if (exited && exitStatus)
                *exitStatus = m_exitStatus;
        }
        if (exited) {
            // Outside the lock: the sink may be slow, and Kill must not wait for it.
            ServeStderr();
            return true;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (timeoutMs >= 0 && left.count() <= 0)
            return false;
        if (m_pidFd >= 0) {
            // The pidfd turns readable when the child exits, whoever reaps it. Standard error is
            // served meanwhile, so that a child that talks there never blocks on a full pipe.
            pollfd fds[2] = { { m_pidFd, POLLIN, 0 }, { m_stderrFd, POLLIN, 0 } };
            poll(fds, m_stderrFd >= 0 ? 2 : 1, timeoutMs < 0 ? -1 : static_cast<int>(left.count()));
            if (m_stderrFd >= 0 && fds[1].revents != 0)
                ServeStderr();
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
        UnregisterOwnChild(m_pid);
        return true;
    }
    if (info.si_pid != m_pid)
        return false;
    FinishLocked(false);
    return true;
}

// Kills whatever is left of the child (its process group, its descendants and what they left
// to the organiser) and reaps it. Signals go out only while the child is unreaped, when its id
// cannot have been given to another process.
void ChildProcess::FinishLocked(bool killChild)
{
    if (m_reaped)
        return;
    // A helper's group and descendants are helpers too (wine's prefix start leaves its desktop
    // process in its group): only the helper itself is ever killed.
    if (m_tag != HelperTag)
        KillProcessTree(m_pid, m_tag, killChild);
    else if (killChild)
        kill(m_pid, SIGKILL);
    int status = 0;
    rusage usage {};
    pid_t reaped = -1;
    do
        reaped = wait4(m_pid, &status, 0, &usage);
    while (reaped < 0 && errno == EINTR);
    m_reaped = true;
    UnregisterOwnChild(m_pid);
    m_exitStatus = reaped == m_pid ? ExitCodeOf(status) : -1;
    if (reaped == m_pid)
        m_peakBytesAtExit = static_cast<std::uint64_t>(usage.ru_maxrss) * 1024;
}

} // namespace korvane
