#pragma once

// Reading the small text files of /proc. Opening one costs several times as much as reading it
// (the kernel looks up the process on every open), so the files read on every move of a game
// (a brain's stat, status and children, the organiser's threads' children) are kept open and
// read again from their start. Any thread.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

// More than any process's status file holds.
constexpr std::size_t MaxProcStatusBytes = 64 * 1024;

// The value of a "Key:\tvalue" line of a /proc status file, without the blanks before it and
// up to the line's end; nothing without such a line.
std::optional<std::string_view> ProcStatusValue(std::string_view status, std::string_view key);

// Reads a /proc file of at most limit bytes whole, with as few reads as its size allows. False
// when it cannot be opened.
bool ReadProcBytes(const std::string& path, std::size_t limit, std::string& content);

// As ReadProcBytes, keeping the file open for the next read of the same path. A file whose
// process has gone fails its read and is opened afresh by its path, so a process id taken again
// by a new process is read as that process. A file unread for two seconds is closed, and the
// least recently read files are closed first once many are open.
bool ReadProcBytesKeptOpen(const std::string& path, std::size_t limit, std::string& content);

// Closes the kept files of a process that has ended (and was reaped).
void ForgetProcFiles(int pid);

// Closes the kept files below folder/<name>/ of every name not in names: the threads listed in a
// process's task folder are all that can still be read there.
void ForgetProcFilesBelow(const std::string& folder, const std::vector<std::string>& names);

// Closes every file kept open; each is opened again at its next read. For a count of the
// program's descriptors that must not see them.
void CloseKeptProcFiles();

} // namespace korvane
