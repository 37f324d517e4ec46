#pragma once

// Wine's server and prefix, made ready by the organiser itself before the first Windows brain of
// a prefix runs. A brain's start then never creates or updates the prefix, so stopping a brain
// early can no longer kill wine's own start-up half way (which left the next wine start hung for
// minutes); and the server and what the prefix start runs (services.exe, explorer.exe,
// winedevice.exe, plugplay.exe, svchost.exe, rpcss.exe…) are the organiser's helpers, left alone
// when a brain is stopped.

#include <functional>
#include <string>
#include <vector>

namespace korvane {

// What Windows brains run with besides the organiser's environment: wine's debug output off.
std::vector<std::string> WindowsBrainEnvironment();

// Whether the runner is wine itself (a program whose name begins with "wine"); another runner
// is left to prepare itself.
bool RunnerIsWine(const std::string& runner);

// Makes sure the server of the prefix in force (WINEPREFIX, else wine's default) runs and the
// prefix exists. The first call for a prefix runs wine's prefix start, which creates a new
// prefix (up to a minute or two); later calls look at the server only. cancelled is asked while
// waiting: a cancelled preparation lets wine finish on its own and returns false. Blocks the
// calling thread; calls for one prefix from several threads wait for each other. A runner that
// is not wine needs nothing and gives true at once.
bool PrepareWine(const std::string& runner, const std::function<bool()>& cancelled,
    std::string* error = nullptr);

} // namespace korvane
