#pragma once

// The folder of one run's file-protocol files. A file brain reads the board from its working
// folder and writes its answer there; each run of the organiser gives its file brains a folder
// of its own below the home folder, so that two organisers in one home (or the matches of
// --parallel) never read or overwrite each other's board and answer files.

#include <string>

namespace korvane {

constexpr const char* RunsFolderName = "Runs";

// "<home>/Runs/<run id>" as an absolute path; not created here.
std::string RunFolderPath(const std::string& homeDir);

// Removes the run folders of the home whose organiser no longer runs (a crash or a kill left
// them); folders of live runs and anything that is no run folder stay. Returns how many went.
int RemoveFinishedRunFolders(const std::string& homeDir);

// Removes this run's folder with what its brains left in it.
void RemoveRunFolder(const std::string& homeDir);

} // namespace korvane
