/*
 * Carries out the organiser's actions on the machine: a terminal bell, switching the computer off,
 * and finding the program's own folder. PowerOff splits the command, resolves its executable,
 * starts it through SpawnDetached in a session of its own with no standard streams, then polls its
 * exit for a few seconds. ProgramDirectory reads the /proc/self/exe link.
 */
#include "platform/system_actions.h"

#include "platform/process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace korvane {

namespace {

constexpr auto kPowerOffWait = std::chrono::seconds(5);
constexpr auto kPowerOffPollStep = std::chrono::milliseconds(20);

// Spawns argv with no standard streams in a new session; -1 when it cannot be started.
pid_t SpawnDetached(const std::string& path, std::vector<std::string> argv)
{
    std::vector<char*> cargv;
    for (std::string& arg : argv)
        cargv.push_back(arg.data());
    cargv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptors 0 to 2 are each opened on /dev/null, so the command never touches the
    // organiser's terminal or pipes.
    for (int fd = 0; fd <= 2; ++fd)
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", O_RDWR, 0);
    // Descriptors from 3 up are closed in the child, so no open file of the organiser passes to
    // it.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attr, &signals);
    // The mask was handed to attr while still empty; SIGPIPE is added only afterwards, so it is
    // just reset to its default action in the child, not blocked.
    sigaddset(&signals, SIGPIPE);
    posix_spawnattr_setsigdefault(&attr, &signals);
    posix_spawnattr_setflags(
        &attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    if (posix_spawn(&pid, path.c_str(), &actions, &attr, cargv.data(), environ) != 0)
        pid = -1;
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

} // namespace

void Beep(int frequencyHz, int durationMs)
{
    (void)frequencyHz;
    if (isatty(STDERR_FILENO) == 1) {
        ssize_t ignored = write(STDERR_FILENO, "\a", 1);
        (void)ignored;
    }
    if (durationMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(durationMs));
}

void PowerOff(const std::string& command)
{
    const std::vector<std::string> argv = SplitCommandLine(command);
    if (argv.empty())
        return;
    const std::string path = ResolveExecutable(argv.front(), std::string());
    if (path.empty())
        return;
    const pid_t pid = SpawnDetached(path, argv);
    if (pid < 0)
        return;
    const auto deadline = std::chrono::steady_clock::now() + kPowerOffWait;
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        // A reaped command, or a wait error other than an interruption, ends the wait early.
        if (done == pid || (done < 0 && errno != EINTR))
            return;
        std::this_thread::sleep_for(kPowerOffPollStep);
    }
    // Still running: the machine is going down, so it is left to finish.
}

std::string ProgramDirectory()
{
    std::vector<char> buf(4096);
    const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
    // A link that fills the whole buffer may be cut short, so it counts as unknown.
    if (n <= 0 || static_cast<std::size_t>(n) >= buf.size())
        return {};
    const std::string exe(buf.data(), static_cast<std::size_t>(n));
    const std::size_t slash = exe.find_last_of('/');
    if (slash == std::string::npos)
        return {};
    // "/usr/bin/korvane" gives "/usr/bin"; "/korvane" gives "/" rather than an empty string.
    return slash == 0 ? "/" : exe.substr(0, slash);
}

} // namespace korvane
