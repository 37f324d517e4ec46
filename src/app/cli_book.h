#pragma once

// The headless organiser's book command: shows, adjusts, shrinks or exports the two opening
// books of the first brain, as the window's openings panel does.

#include "app/cli_options.h"

#include <string>

namespace korvane {

// Exit status: 0 done, 1 when a book could not be written, 2 on wrong input.
int RunBookCommand(const std::string& home, const CliOptions& options);

} // namespace korvane
