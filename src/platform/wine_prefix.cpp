#include "platform/wine_prefix.h"

#include "platform/command_line.h"
#include "platform/process.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <unistd.h>

namespace korvane {

namespace {

namespace fs = std::filesystem;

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

// The value of a variable in a process's environment; empty when unset or unreadable.
std::string EnvironmentValue(const fs::path& process, const std::string& name)
{
    std::ifstream environment(process / "environ", std::ios::binary);
    const std::string key = name + "=";
    std::string entry;
    while (std::getline(environment, entry, '\0'))
        if (entry.starts_with(key))
            return entry.substr(key.size());
    return {};
}

// Whether a server runs for the prefix (one of ours, or any other of this user's).
bool ServerRunning(const std::string& prefix)
{
    const char* ownSetting = std::getenv("WINEPREFIX");
    const std::string own = ownSetting ? ownSetting : "";
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
        std::ifstream commFile(entry.path() / "comm");
        std::string comm;
        if (!std::getline(commFile, comm) || !comm.starts_with("wineserver"))
            continue;
        const std::string setting = EnvironmentValue(entry.path(), "WINEPREFIX");
        if (setting == own || (!setting.empty() && setting == prefix))
            return true;
    }
    return false;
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

bool RunnerIsWine(const std::string& runner)
{
    const std::vector<std::string> words = SplitCommandLine(runner);
    return !words.empty()
        && std::filesystem::path(words.front()).filename().string().starts_with("wine");
}

bool PrepareWine(const std::string& runner, const std::function<bool()>& cancelled, std::string* error)
{
    if (!RunnerIsWine(runner))
        return true;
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
