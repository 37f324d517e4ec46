#pragma once

// Questions about the organiser's own terminal and signals.

#include <string>

namespace korvane {

// True when standard output is a terminal (a person is watching a live line).
bool StdoutIsTerminal();

// Makes SIGINT, SIGTERM and SIGHUP set a flag instead of killing the organiser, so that it can
// stop its brains and leave its files complete. StopRequested tells whether one came.
void CatchStopSignals();
bool StopRequested();

// A folder only this user can enter, for Qt's runtime files when the session gives none.
std::string PrivateRuntimeDirectory();

} // namespace korvane
