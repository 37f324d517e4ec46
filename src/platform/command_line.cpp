#include "platform/command_line.h"

#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvane {

namespace {

std::string JoinPath(const std::string& dir, const std::string& name)
{
    if (dir.empty() || dir.back() == '/')
        return dir + name;
    return dir + "/" + name;
}

bool IsExecutableFile(const std::string& path)
{
    struct stat st { };
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

} // namespace

std::vector<std::string> SplitCommandLine(std::string_view commandLine)
{
    std::vector<std::string> words;
    std::size_t pos = 0;
    while (pos < commandLine.size()) {
        pos = commandLine.find_first_not_of(" \t", pos);
        if (pos == std::string_view::npos)
            break;
        std::size_t end = commandLine.find_first_of(" \t", pos);
        if (end == std::string_view::npos)
            end = commandLine.size();
        words.emplace_back(commandLine.substr(pos, end - pos));
        pos = end;
    }
    return words;
}

std::string ResolveExecutable(std::string_view name, const std::string& homeDir)
{
    if (name.empty())
        return {};
    const std::string file(name);
    if (file.find('/') != std::string::npos) {
        std::string path = file.front() == '/' ? file : JoinPath(homeDir, file);
        return IsExecutableFile(path) ? path : std::string();
    }
    if (!homeDir.empty() && IsExecutableFile(JoinPath(homeDir, file)))
        return JoinPath(homeDir, file);
    const char* env = std::getenv("PATH");
    std::string_view dirs = env ? env : "/usr/bin:/bin";
    while (true) {
        std::size_t colon = dirs.find(':');
        std::string dir(dirs.substr(0, colon));
        std::string path = JoinPath(dir.empty() ? "." : dir, file);
        if (IsExecutableFile(path))
            return path;
        if (colon == std::string_view::npos)
            return {};
        dirs.remove_prefix(colon + 1);
    }
}

bool IsWindowsExecutable(const std::string& path)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char magic[2] = {};
    ssize_t n = read(fd, magic, sizeof magic);
    close(fd);
    return n == 2 && magic[0] == 'M' && magic[1] == 'Z';
}

std::string DefaultWindowsRunner()
{
    return ResolveExecutable("wine", std::string()).empty() ? std::string() : "wine";
}

std::vector<std::string> BuildLaunchArgv(const std::string& resolvedPath,
    const std::vector<std::string>& args, const std::string& windowsRunner)
{
    std::vector<std::string> argv;
    if (!windowsRunner.empty() && IsWindowsExecutable(resolvedPath))
        argv = SplitCommandLine(windowsRunner);
    argv.push_back(resolvedPath);
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

} // namespace korvane
