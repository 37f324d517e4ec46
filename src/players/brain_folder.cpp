/*
 * Picks the folder brains keep their files in, and checks it before use. BrainFolderPath takes the
 * setting or the default name, joins a relative name to the home folder, and drops trailing
 * slashes. PrepareBrainFolder creates the folder and probes it with a temporary file. It falls
 * back to the home folder when the probe fails, and warns when the final path holds a blank or a
 * tab.
 */
#include "players/brain_folder.h"

#include "platform/text_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace korvane {

namespace {

// Empty when a file can be created in folder, else the system's reason.
std::string WritableProblem(const std::string& folder)
{
    std::string probe = JoinPath(folder, ".korvane-probe-XXXXXX");
    // mkstemp fills in the XXXXXX in place, so probe must be a mutable copy. The file is removed
    // at once, leaving the folder as it was.
    const int fd = mkstemp(probe.data());
    if (fd < 0)
        return std::strerror(errno);
    close(fd);
    unlink(probe.c_str());
    return {};
}

} // namespace

std::string BrainFolderPath(const std::string& homeDir, const std::string& setting)
{
    const std::string name = setting.empty() ? std::string(DefaultBrainFolderName) : setting;
    std::string path = name.front() == '/' ? name : JoinPath(homeDir, name);
    // The size check keeps a lone "/" from becoming empty.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

PreparedBrainFolder PrepareBrainFolder(const std::string& homeDir, const std::string& setting)
{
    PreparedBrainFolder prepared { BrainFolderPath(homeDir, setting), {} };
    EnsureDirectory(prepared.path);
    if (const std::string problem = WritableProblem(prepared.path); !problem.empty()) {
        prepared.notice = "The brains' folder \"" + prepared.path + "\" cannot be used (" + problem
            + "); brains are told the home folder instead";
        prepared.path = homeDir;
    }
    if (prepared.path.find_first_of(" \t") != std::string::npos) {
        if (!prepared.notice.empty())
            prepared.notice += ". ";
        prepared.notice += "The brains' folder \"" + prepared.path
            + "\" contains a blank: brains that split lines at blanks misread \"INFO folder\"";
    }
    return prepared;
}

} // namespace korvane
