#pragma once

// How a brain's command line becomes the argument vector of a process: splitting, looking the
// program up, and running Windows executables through a runner. Safe from any thread.

#include <string>
#include <string_view>
#include <vector>

namespace korvane {

// Splits a command line on runs of blanks (space, tab). There is no quoting and no shell:
// brain names are file names, and a shell would turn them into a way to run anything.
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

// Finds the executable a brain name stands for. A name with "/" is taken as a path (relative
// to homeDir when relative); a bare name is looked up in homeDir first, then in PATH. Returns
// the path of an executable regular file, or empty when there is none.
std::string ResolveExecutable(std::string_view name, const std::string& homeDir);

// True when the file begins with the "MZ" signature of a DOS/Windows executable.
bool IsWindowsExecutable(const std::string& path);

// As ResolveExecutable, for a brain: a regular file that begins with "MZ" is a Windows program,
// run through the runner, and is found whether or not it has the execute bit.
std::string ResolveBrainExecutable(std::string_view name, const std::string& homeDir);

// Why ResolveBrainExecutable finds nothing for name: the file that is there and cannot run
// (a folder, no execute bit and not a Windows program), or that it is in neither place.
std::string DescribeMissingBrain(std::string_view name, const std::string& homeDir);

// DescribeMissingBrain for the first word of a whole brain name; a name with blanks is told
// that it was cut there, as the organiser reads the rest as the brain's arguments.
std::string DescribeMissingBrainCommand(std::string_view commandLine, const std::string& homeDir);

// The command that runs Windows executables here: "wine" when it is on the PATH, else empty.
std::string DefaultWindowsRunner();

// The argument vector that starts resolvedPath with args: a Windows executable goes through
// the runner's words when a runner is given, anything else is started directly.
std::vector<std::string> BuildLaunchArgv(const std::string& resolvedPath,
    const std::vector<std::string>& args, const std::string& windowsRunner);

} // namespace korvane
