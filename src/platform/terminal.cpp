#include "platform/terminal.h"

#include <atomic>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace korvane {

namespace {

std::atomic<bool> g_stopRequested { false };
std::atomic<int> g_stopSignal { 0 };

void OnStopSignal(int signal)
{
    g_stopSignal = signal;
    g_stopRequested = true;
}

} // namespace

bool StdoutIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

void CatchStopSignals()
{
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // A closed terminal or a lost session is a stop like any other: the brains go, the files
    // stay whole.
    sigaction(SIGHUP, &action, nullptr);
}

bool StopRequested() { return g_stopRequested.load(); }

std::string StopSignalName()
{
    switch (g_stopSignal.load()) {
    case SIGINT:
        return "SIGINT";
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP";
    default:
        return {};
    }
}

void IgnoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

} // namespace korvane

namespace korvane {

std::string PrivateRuntimeDirectory()
{
    const std::string path = "/tmp/korvane-runtime-" + std::to_string(getuid());
    mkdir(path.c_str(), 0700);
    chmod(path.c_str(), 0700);
    return path;
}

} // namespace korvane
