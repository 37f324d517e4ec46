#pragma once

// The headless organiser's command line: a command and options, parsed by a table of small
// handlers. Wrong input gives a message and no half-set options.

#include <optional>
#include <string>
#include <vector>

namespace korvane {

struct CliOptions {
    std::string command; // empty: behave as the program does at start-up
    std::string home; // empty: the current directory
    bool help = false;
    std::vector<std::string> arguments; // the command's own arguments
};

// Parses argv (without the program name). On a wrong option returns nothing and sets error.
std::optional<CliOptions> ParseCliOptions(const std::vector<std::string>& args, std::string& error);

std::string CliUsage();

} // namespace korvane
