#pragma once

#include <string>

namespace korvane {

// Signals the operator. There is no speaker to tune, so the frequency is not used: a terminal
// bell rings when stderr is a terminal, and the call lasts durationMs either way.
void Beep(int frequencyHz, int durationMs);

// Switches the computer off by running command (split on blanks, no shell) in a session of its
// own. Waits at most a few seconds for it and leaves it running after that; every failure is
// silent, since nothing can be done about it at the end of a tournament.
void PowerOff(const std::string& command);

// The directory of the running program, without a trailing "/"; empty when unknown.
std::string ProgramDirectory();

} // namespace korvane
