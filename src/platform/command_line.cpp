/*
 * Turns a brain's name into the path and argument vector that start it. Candidates lists the
 * places a name may stand for, and FirstPassing returns the first that passes a file test. The two
 * Resolve functions differ only in that test: a brain also counts when it begins with "MZ" though
 * it lacks the execute bit. DescribeMissingBrain walks the same places to name the first file that
 * is there but cannot run.
 */
#include "platform/command_line.h"

#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvane {

namespace {

std::string JoinPath(const std::string& dir, const std::string& name)
{
    // An empty folder or one ending in '/' takes the name as it is, so "dir/" and "x" give
    // "dir/x", not "dir//x".
    if (dir.empty() || dir.back() == '/')
        return dir + name;
    return dir + "/" + name;
}

bool IsExecutableFile(const std::string& path)
{
    struct stat st { };
    // stat follows symbolic links, so a link to an executable regular file passes too.
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

bool IsBrainFile(const std::string& path)
{
    struct stat st { };
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)
        && (access(path.c_str(), X_OK) == 0 || IsWindowsExecutable(path));
}

using FileTest = bool (*)(const std::string&);

// The places a name stands for, in the order they are tried: the path itself for a name with
// "/", else the home folder and then each folder of PATH.
std::vector<std::string> Candidates(std::string_view name, const std::string& homeDir)
{
    const std::string file(name);
    if (file.find('/') != std::string::npos)
        return { file.front() == '/' ? file : JoinPath(homeDir, file) };
    std::vector<std::string> places;
    if (!homeDir.empty())
        places.push_back(JoinPath(homeDir, file));
    const char* env = std::getenv("PATH");
    // Without PATH in the environment, the two system folders are searched.
    std::string_view dirs = env ? env : "/usr/bin:/bin";
    while (true) {
        const std::size_t colon = dirs.find(':');
        const std::string dir(dirs.substr(0, colon));
        // An empty PATH entry, as in "a::b" or a leading colon, stands for the current folder.
        places.push_back(JoinPath(dir.empty() ? "." : dir, file));
        if (colon == std::string_view::npos)
            return places;
        dirs.remove_prefix(colon + 1);
    }
}

std::string FirstPassing(std::string_view name, const std::string& homeDir, FileTest test)
{
    if (name.empty())
        return {};
    for (const std::string& place : Candidates(name, homeDir)) {
        if (test(place))
            return place;
    }
    return {};
}

} // namespace

std::vector<std::string> SplitCommandLine(std::string_view commandLine)
{
    std::vector<std::string> words;
    std::size_t pos = 0;
    while (pos < commandLine.size()) {
        // Runs of blanks collapse and blanks at either end are dropped: "  a\t b " gives the two
        // words "a" and "b".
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
    return FirstPassing(name, homeDir, IsExecutableFile);
}

std::string ResolveBrainExecutable(std::string_view name, const std::string& homeDir)
{
    return FirstPassing(name, homeDir, IsBrainFile);
}

std::string DescribeMissingBrain(std::string_view name, const std::string& homeDir)
{
    if (name.empty())
        return "an empty brain name";
    for (const std::string& place : Candidates(name, homeDir)) {
        struct stat st { };
        // A place that does not exist is skipped; the first one that exists decides the message,
        // in the order the lookup tries them.
        if (stat(place.c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode))
            return place + " is a folder, not a program";
        if (!S_ISREG(st.st_mode))
            return place + " is not a regular file";
        if (access(place.c_str(), X_OK) != 0)
            return place + " cannot run: it has no execute bit and is not a Windows program";
    }
    const std::string where = homeDir.empty() ? std::string("the current folder") : homeDir;
    return "'" + std::string(name) + "' is not in " + where + " nor on the PATH";
}

std::string DescribeMissingBrainCommand(std::string_view commandLine, const std::string& homeDir)
{
    const std::vector<std::string> words = SplitCommandLine(commandLine);
    if (words.empty())
        return "an empty brain name";
    std::string text = DescribeMissingBrain(words.front(), homeDir);
    // Only the first word was looked up, so a name with blanks is told where it was cut.
    if (words.size() > 1)
        text += "; the name '" + std::string(commandLine) + "' was cut at its first blank, as what follows a blank "
            "is passed to the brain as its arguments: rename the brain's file without blanks";
    return text;
}

bool IsWindowsExecutable(const std::string& path)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char magic[2] = {};
    ssize_t n = read(fd, magic, sizeof magic);
    close(fd);
    // An unreadable file, or one shorter than two bytes, does not count as a Windows program.
    return n == 2 && magic[0] == 'M' && magic[1] == 'Z';
}

std::string DefaultWindowsRunner()
{
    // Only the PATH is searched here, as the home folder is empty; the bare name, not the path
    // found, is returned.
    return ResolveExecutable("wine", std::string()).empty() ? std::string() : "wine";
}

std::vector<std::string> BuildLaunchArgv(const std::string& resolvedPath,
    const std::vector<std::string>& args, const std::string& windowsRunner)
{
    std::vector<std::string> argv;
    // The runner is split like a command line and its words come first: runner "wine", path
    // "/h/b.exe" and args {"x"} give {"wine", "/h/b.exe", "x"}.
    if (!windowsRunner.empty() && IsWindowsExecutable(resolvedPath))
        argv = SplitCommandLine(windowsRunner);
    argv.push_back(resolvedPath);
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

} // namespace korvane
