#include "platform/wine_prefix.h"

#include "platform/command_line.h"
#include "platform/process.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace korvane {

namespace {

constexpr const char* QuietWine = "WINEDEBUG=-all";
// The server stays this long after its last client, so that games of native brains between
// Windows ones do not make every Windows brain wait for a new server.
constexpr const char* ServerPersistence = "-p30";
constexpr int ServerStartMs = 20000;
// A new prefix takes from seconds to a minute or two on a slow machine.
constexpr int PrefixStartMs = 180000;
constexpr int CancelLookMs = 100;

struct PrefixState {
    bool prepared = false;
    // A prefix start given up by a stop, still running: the next preparation waits for it.
    std::unique_ptr<ChildProcess> unfinished;
};

std::mutex g_mutex;
std::map<std::string, PrefixState> g_prefixes;

std::string PrefixPath()
{
    if (const char* prefix = std::getenv("WINEPREFIX"); prefix && *prefix)
        return prefix;
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.wine";
}

// The server that belongs to the runner: beside it, else on the PATH.
std::string ServerPath(const std::vector<std::string>& runner)
{
    const std::string resolved = runner.empty() ? std::string() : ResolveExecutable(runner.front(), {});
    if (!resolved.empty()) {
        const std::string beside = std::filesystem::path(resolved).parent_path() / "wineserver";
        if (access(beside.c_str(), X_OK) == 0)
            return beside;
    }
    return ResolveExecutable("wineserver", {});
}

// Whether a server for the prefix runs: wine keeps its socket in a folder named after the
// prefix's device and inode, below /tmp/.wine-UID.
bool ServerRunning(const std::string& prefix)
{
    struct stat info {};
    if (stat(prefix.c_str(), &info) != 0)
        return false;
    char name[64];
    std::snprintf(name, sizeof name, "/tmp/.wine-%u/server-%llx-%llx/socket", unsigned(getuid()),
        static_cast<unsigned long long>(info.st_dev), static_cast<unsigned long long>(info.st_ino));
    return access(name, F_OK) == 0;
}

ProcessOptions HelperOptions()
{
    ProcessOptions options;
    options.helper = true;
    options.nullStdio = true;
    options.environment = WindowsBrainEnvironment();
    return options;
}

// Waits for the helper in steps, asking cancelled between them; true when it exited.
bool WaitForHelper(ChildProcess& helper, int limitMs, const std::function<bool()>& cancelled)
{
    for (int waited = 0; waited < limitMs; waited += CancelLookMs) {
        if (helper.WaitForExit(CancelLookMs))
            return true;
        if (cancelled && cancelled())
            return false;
    }
    return false;
}

bool Fail(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

std::vector<std::string> WindowsBrainEnvironment() { return { QuietWine }; }

bool PrepareWine(const std::string& runner, const std::function<bool()>& cancelled, std::string* error)
{
    std::lock_guard lock(g_mutex);
    const std::string prefix = PrefixPath();
    PrefixState& state = g_prefixes[prefix];
    if (state.prepared && ServerRunning(prefix))
        return true;
    if (state.unfinished) {
        if (!WaitForHelper(*state.unfinished, PrefixStartMs, cancelled))
            return Fail(error, "wine's prefix start is still running");
        state.unfinished.reset();
    }
    std::error_code ignored;
    std::filesystem::create_directories(prefix, ignored);
    const std::vector<std::string> words = SplitCommandLine(runner);
    // The server first, persistent: started by the organiser, it is a helper, and so is every
    // process wine starts for the prefix through it. One that runs already just says so.
    if (const std::string server = ServerPath(words); !server.empty()) {
        auto started = ChildProcess::Start({ server, ServerPersistence }, HelperOptions(), error);
        if (started)
            started->WaitForExit(ServerStartMs);
    }
    std::vector<std::string> boot = words;
    boot.push_back("wineboot");
    auto wineboot = ChildProcess::Start(boot, HelperOptions(), error);
    if (!wineboot)
        return false;
    if (!WaitForHelper(*wineboot, PrefixStartMs, cancelled)) {
        // Killing it half way would leave the prefix broken: it finishes on its own.
        state.unfinished = std::move(wineboot);
        return Fail(error, "wine's prefix start did not finish");
    }
    state.prepared = true;
    return true;
}

} // namespace korvane
