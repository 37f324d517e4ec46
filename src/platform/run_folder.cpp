#include "platform/run_folder.h"

#include "platform/process_keeper.h"
#include "platform/text_file.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace korvane {

namespace {

std::string AbsolutePath(const std::string& path)
{
    return !path.empty() && path.front() == '/' ? path : JoinPath(CurrentDirectory(), path);
}

// The process id at the start of a run id ("1234-9f0e1d2c"); 0 for a name that is no run id.
int RunIdProcess(const std::string& name)
{
    char* end = nullptr;
    const long pid = std::strtol(name.c_str(), &end, 10);
    return pid > 0 && *end == '-' ? int(pid) : 0;
}

} // namespace

std::string RunFolderPath(const std::string& homeDir)
{
    return JoinPath(JoinPath(AbsolutePath(homeDir), RunsFolderName), RunId());
}

int RemoveFinishedRunFolders(const std::string& homeDir)
{
    const std::filesystem::path runs = JoinPath(homeDir, RunsFolderName);
    std::error_code error;
    int removed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(runs, error)) {
        const std::string name = entry.path().filename().string();
        const int pid = RunIdProcess(name);
        if (pid == 0 || !entry.is_directory(error) || name == RunId())
            continue;
        // A process of that id may run again, as another program: its folder then waits for
        // a later start. Only a gone process lets its folder go.
        if (::kill(pid, 0) == 0 || errno != ESRCH)
            continue;
        if (std::filesystem::remove_all(entry.path(), error) > 0 && !error)
            ++removed;
    }
    return removed;
}

void RemoveRunFolder(const std::string& homeDir)
{
    std::error_code error;
    std::filesystem::remove_all(RunFolderPath(homeDir), error);
    // The parent goes too once no run is left in it.
    std::filesystem::remove(JoinPath(AbsolutePath(homeDir), RunsFolderName), error);
}

} // namespace korvane
