#pragma once

// Nothing a brain started outlives the organiser. Every child the organiser starts carries a tag
// made of this run's id (see process_tree.h), which all its descendants inherit. A keeper, a
// small process of the organiser's own forked at its start, waits on a pipe whose other end only
// the organiser holds; when the organiser ends in any way (a SIGKILL or a crash included) the
// pipe closes and the keeper kills every process that carries a tag of the run, then ends
// itself. What a keeper could not reach (it was killed too) is swept at the next start of the
// same tournament folder, whose lock file names the run that held it last.

#include <string>

namespace korvane {

// This run's id: "<pid>-<random>"; every tag of the run is this id, a dot and a number.
const std::string& RunId();

// Forks the keeper. Called once, at the program's start while it has a single thread (before
// Qt is started); later calls do nothing. False when the keeper could not be started (the
// organiser then runs without one).
bool StartProcessKeeper();

// Kills every process that carries a tag of the run (not its helpers) and waits, a few seconds
// at most, until none is left. Returns how many were killed. Any thread.
int KillProcessesOfRun(const std::string& runId);

} // namespace korvane
