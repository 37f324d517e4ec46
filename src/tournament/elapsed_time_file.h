#pragma once

// The time a tournament has been played, summed over every run of it (a start, each continue
// after a stop or a closed window), kept in a small file of its folder beside the state file so
// that the state file stays what it is. The file holds one line, "ElapsedSeconds=123.456".

#include <optional>
#include <string>

namespace korvane {

constexpr const char* ElapsedFileName = "Elapsed.cfg";

// The file's bytes for an elapsed time in days.
std::string ElapsedFileBytes(double days);

// The elapsed time in days kept in the folder. Nothing when the file is missing, unreadable or
// damaged; then problem says which and what it means for the time shown.
std::optional<double> ReadElapsedFile(const std::string& folder, std::string& problem);

} // namespace korvane
