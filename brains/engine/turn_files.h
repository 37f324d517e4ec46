#pragma once

#include "position.h"
#include "time_budget.h"

#include <filesystem>
#include <string>

namespace korvane::brain {

// One move of the file protocol as the organiser left it in the brain's working folder.
struct FileTurn {
    Position position; // marks as in the files: 1 for "x", 2 for "o"
    int ownMark = 1;
    TimeInfo time;
};

// Reads "Plocha.dat" and "Tah.dat" (both required) and "TimeOuts.dat" (optional). On failure
// returns false with a one-line reason in `error`.
bool readTurnFiles(const std::filesystem::path& folder, FileTurn& turn, std::string& error);

// Replaces "tah.dat" with the move as one CR LF line. The text goes to a temporary file that is
// then renamed, so a reader sees either the old answer or the whole new one.
bool writeMoveFile(
    const std::filesystem::path& folder, const std::string& text, std::string& error);

// Writes one CR LF line to "msg.dat" the same way.
bool writeMessageFile(
    const std::filesystem::path& folder, const std::string& text, std::string& error);

} // namespace korvane::brain
