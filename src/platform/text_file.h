#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

// Raised when a file could not be written; the old content of the target is still in place.
// what() is "Unable to write to <path>"; reason() holds the system's explanation.
class FileWriteError : public std::runtime_error {
public:
    FileWriteError(const std::string& path, std::string reason);
    const std::string& path() const { return m_path; }
    const std::string& reason() const { return m_reason; }

private:
    std::string m_path;
    std::string m_reason;
};

// Text files hold CP1250 bytes with CR LF line ends; the functions below take and give UTF-8.
// All of them may be called from any thread.

// CR LF, LF alone and CR alone each end a line; a last line without an end still counts.
std::vector<std::string> SplitLines(std::string_view text);

// Reads a CP1250 file into UTF-8 lines. On failure returns false and leaves `lines` as it was.
bool ReadTextLines(const std::string& path, std::vector<std::string>& lines);

// Reads the raw bytes of a file. On failure returns false and leaves `bytes` as it was.
bool ReadFileBytes(const std::string& path, std::string& bytes);

// CP1250 bytes of the lines, each one ended by CR LF.
std::string JoinLinesCrLf(const std::vector<std::string>& utf8Lines);

// Replaces the file as a whole: a reader sees either the old content or the new, and a crash
// at any moment leaves one of the two on disk. Throws FileWriteError.
void WriteFileAtomically(const std::string& path, std::string_view bytes);

// WriteFileAtomically of JoinLinesCrLf(lines).
void WriteTextLines(const std::string& path, const std::vector<std::string>& utf8Lines);

// Appends one line and CR LF with a single write, so that whole lines from concurrent
// appenders never interleave. A missing file is created only when createIfMissing is set.
bool AppendTextLine(const std::string& path, std::string_view utf8Line, bool createIfMissing);

// Leaves an empty file at the path, creating it when missing.
// Writes bytes over the file's content from its start and cuts it to their length (the file
// is created when missing). Cheap, not atomic: for files that nobody reads while they change.
bool OverwriteFile(const std::string& path, std::string_view bytes);

bool TruncateFile(const std::string& path);

// True for an existing path that is not a directory.
bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);
// Creates the directory and any missing parents; an existing directory is fine.
bool EnsureDirectory(const std::string& path);
bool RemoveFile(const std::string& path);

// Joins with "/"; an empty directory gives just the name.
std::string JoinPath(std::string_view dir, std::string_view name);
std::string CurrentDirectory();

} // namespace korvane
