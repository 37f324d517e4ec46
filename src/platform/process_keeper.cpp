#include "platform/process_keeper.h"

#include "platform/process_tree.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/prctl.h>
#include <thread>
#include <unistd.h>

namespace korvane {

namespace {

// A process that SIGKILL cannot end is stuck in the kernel; the keeper gives up on it then.
constexpr auto SweepDeadline = std::chrono::seconds(5);
constexpr auto SweepPollStep = std::chrono::milliseconds(5);
// The descriptor the keeper waits on.
constexpr int KeeperPipeFd = 3;

int g_keeperPipe = -1;

std::string MakeRunId()
{
    std::random_device device;
    char id[64];
    std::snprintf(id, sizeof id, "%d-%08x", int(getpid()), unsigned(device()));
    return id;
}

// Sends SIGKILL to every live process of the run; how many there were.
int KillRound(const std::string& prefix)
{
    DIR* dir = opendir("/proc");
    if (!dir)
        return 0;
    int found = 0;
    const pid_t self = getpid();
    while (dirent* item = readdir(dir)) {
        char* end = nullptr;
        const long pid = std::strtol(item->d_name, &end, 10);
        if (pid <= 0 || *end != '\0' || pid == self)
            continue;
        if (ProcessTagOf(int(pid)).rfind(prefix, 0) != 0)
            continue;
        if (kill(pid_t(pid), SIGKILL) == 0)
            ++found;
    }
    closedir(dir);
    return found;
}

[[noreturn]] void RunKeeper(const std::string& runId)
{
    prctl(PR_SET_NAME, "korvane-keeper", 0, 0, 0);
    // Away from the terminal's signals: a Ctrl-C meant for the organiser must not end its keeper.
    setsid();
    signal(SIGINT, SIG_IGN);
    signal(SIGHUP, SIG_IGN);
    signal(SIGPIPE, SIG_IGN);
    const int devNull = open("/dev/null", O_RDWR);
    for (int fd = 0; fd < 3 && devNull >= 0; ++fd)
        dup2(devNull, fd);
    // Nothing of the organiser's stays open here: neither its files nor its locks.
    if (close_range(KeeperPipeFd + 1, ~0U, 0) != 0)
        for (int fd = KeeperPipeFd + 1; fd < 65536; ++fd)
            close(fd);
    // Only the organiser holds the other end: the read returns when it has ended.
    char byte;
    for (;;) {
        const ssize_t n = read(KeeperPipeFd, &byte, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
    }
    KillProcessesOfRun(runId);
    _exit(0);
}

} // namespace

const std::string& RunId()
{
    static const std::string id = MakeRunId();
    return id;
}

bool StartProcessKeeper()
{
    if (g_keeperPipe >= 0)
        return true;
    const std::string& runId = RunId();
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return false;
    auto registry = LockChildRegistry();
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (pid == 0) {
        close(fds[1]);
        if (fds[0] != KeeperPipeFd) {
            dup2(fds[0], KeeperPipeFd);
            close(fds[0]);
        }
        RunKeeper(runId);
    }
    // The keeper is the organiser's own child: no sweep of a brain's processes takes it.
    RegisterOwnChildLocked(pid);
    close(fds[0]);
    g_keeperPipe = fds[1];
    return true;
}

int KillProcessesOfRun(const std::string& runId)
{
    if (runId.empty())
        return 0;
    const std::string prefix = runId + ".";
    const auto deadline = std::chrono::steady_clock::now() + SweepDeadline;
    int killed = 0;
    for (;;) {
        const int found = KillRound(prefix);
        killed += found;
        if (found == 0 || std::chrono::steady_clock::now() > deadline)
            return killed;
        std::this_thread::sleep_for(SweepPollStep);
    }
}

} // namespace korvane
