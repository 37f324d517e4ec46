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
// The name of the stop signal that came ("SIGTERM"); empty before one came.
std::string StopSignalName();

// A file that reaches the file size limit (ulimit -f) fails its write with EFBIG instead of
// killing the organiser by SIGXFSZ, so the failure is reported as any failed write is.
void IgnoreFileSizeSignal();

// A folder only this user can enter, for Qt's runtime files when the session gives none.
std::string PrivateRuntimeDirectory();

} // namespace korvane
