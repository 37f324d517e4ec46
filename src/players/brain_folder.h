#pragma once

// The folder the brains keep their own files in, told to every pipe brain at start by
// "INFO folder". It must exist and be writable, and brains that split lines at blanks read its
// path whole only when it has none.

#include <string>

namespace korvane {

// Below the home folder unless the settings name another (relative names are taken from the home
// folder).
constexpr const char* DefaultBrainFolderName = "BrainData";

std::string BrainFolderPath(const std::string& homeDir, const std::string& setting);

// The folder brains are told, and what the log says about it at start.
struct PreparedBrainFolder {
    std::string path;
    std::string notice; // empty when there is nothing to say
};

// Creates the folder when it is missing and checks that a file can be made in it. A folder that
// cannot be used gives way to the home folder, and the notice says why; a path with a blank is
// kept, and the notice warns of it.
PreparedBrainFolder PrepareBrainFolder(const std::string& homeDir, const std::string& setting);

} // namespace korvane
