#pragma once

// What of the organiser's environment a brain inherits. Brains are other people's programs, so
// the organiser's secrets stay with it: every KORVANE_ variable (the FTP password, the link's
// shared secret, whatever comes next) except the knobs of our own test brains, the variables
// that look like credentials, the SSH agent's socket, and what libcurl and netrc read (proxies
// with their passwords, the netrc file, TLS key logs). Everything else a program needs to run
// (PATH, HOME, the locale, WINE*, DISPLAY) passes unchanged. Pure functions; any thread.

#include <string>
#include <string_view>
#include <vector>

namespace korvane {

// Whether the variable "NAME=value" (or just "NAME") may reach a brain.
bool BrainMayInherit(std::string_view entry);

// The entries of a null-terminated environment block that a brain may inherit, in their order.
std::vector<std::string> BrainEnvironment(char* const* environment);

} // namespace korvane
