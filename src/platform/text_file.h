#pragma once

#include <cstdint>
#include <stdexcept>
#include <cstdint>
#include <optional>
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

// When the disk has a replaced file for good. Now: the new content is synced before its rename
// and the folder after it, so even a power loss leaves the old content or the new. Soon: the
// file is put in place as soon as it is written, which no end of the organiser can undo, and
// synced with the files of the next moments together (disk_sync.h). It takes the old file's
// name by an exchange of the two names, which spares the write-out that ext4 and btrfs start on
// a rename over a file, and a power loss before the sync may leave it damaged; a file added
// with AddPowerSafe is renamed over the old one instead, and on those filesystems a power loss
// leaves its old content or its new.
enum class Durability { Now, Soon };

// Several files replaced together, each as WriteFileAtomically replaces one, with one wait for
// the disk instead of two a file: every new content is written first (and made durable, for
// Durability::Now), then the files are renamed into place in the order they were added, and
// each directory is synced once. A crash of the organiser at any moment leaves every file with
// its old or its new content. When the new content of a file that is not quiet cannot be
// written (a full disk), no file of the batch is replaced, so files saved together never
// disagree. Main thread.
class AtomicFileBatch {
public:
    // A quiet file's failure is not reported: it is simply not replaced.
    void Add(std::string path, std::string bytes, bool quiet = false);
    // A file that must come through a power loss before its sync whole, old or new (see Durability).
    void AddPowerSafe(std::string path, std::string bytes);
    bool Empty() const { return m_files.empty(); }
    // Replaces the files and empties the batch. Throws FileWriteError for the first file that
    // is not quiet and could not be replaced; a quiet file that could not be written is left.
    // Returns the note of its files to the disk's sync for Durability::Soon (SyncedUpTo tells
    // when they are on the disk), 0 when nothing waits for the disk.
    std::uint64_t Commit(Durability durability = Durability::Now);

private:
    struct Pending {
        std::string path;
        std::string bytes;
        bool quiet;
        bool powerSafe = false;
    };
    std::vector<Pending> m_files;
};

// Removes the temporary files that atomic replacements in the folder left behind when their
// process died before the rename ("<name>.tmp-<pid>-<n>" of a process that no longer runs).
// Files of running processes and any other file are left alone. Returns how many went.
int RemoveStaleTemporaries(const std::string& dir);

// WriteFileAtomically of JoinLinesCrLf(lines).
void WriteTextLines(const std::string& path, const std::vector<std::string>& utf8Lines);

// Appends one line and CR LF with a single write, so that whole lines from concurrent
// appenders never interleave. A missing file is created only when createIfMissing is set.
bool AppendTextLine(const std::string& path, std::string_view utf8Line, bool createIfMissing);

// A file kept open to have lines appended to it again and again, sparing the opening and
// closing of every line. Each Append is one write at the file's end (O_APPEND), so lines of other
// appenders never interleave with one; a file removed meanwhile is opened anew at its path
// (created) by the next Append. One thread at a time.
class AppendedFile {
public:
    AppendedFile() = default;
    ~AppendedFile();
    AppendedFile(const AppendedFile&) = delete;
    AppendedFile& operator=(const AppendedFile&) = delete;
    // Appends to the file at this path from now on; an empty path appends nowhere.
    void SetPath(const std::string& path);
    const std::string& path() const { return m_path; }
    // The line in CP1250 and CR LF, with one write, as AppendTextLine writes it (the file is
    // created when missing). False when it could not be written whole; the next Append opens the
    // file again.
    bool AppendLine(std::string_view utf8Line);

private:
    void Close();

    std::string m_path;
    int m_fd = -1;
};

// Writes bytes over the file's content from its start and cuts it to their length (the file
// is created when missing). Cheap, not atomic: for files that nobody reads while they change.
bool OverwriteFile(const std::string& path, std::string_view bytes);

// Leaves an empty file at the path, creating it when missing.
bool TruncateFile(const std::string& path);

// Appends the bytes as they are with one write and returns the file's length after it; nothing
// when the file could not be opened or written whole. The file is created when missing.
std::optional<std::int64_t> AppendBytes(const std::string& path, std::string_view bytes);
// Cuts a file longer than length back to it; a shorter or missing file is left alone.
bool CutFileTo(const std::string& path, std::int64_t length);

// A file kept open to be rewritten in place again and again: each Write puts the bytes at its
// start and cuts off what a longer earlier content left behind. It spares the opening and
// closing of every rewrite, so it suits files that only the organiser writes and that nobody
// replaces meanwhile. One thread at a time.
class RewrittenFile {
public:
    explicit RewrittenFile(std::string path);
    ~RewrittenFile();
    RewrittenFile(const RewrittenFile&) = delete;
    RewrittenFile& operator=(const RewrittenFile&) = delete;
    const std::string& path() const { return m_path; }
    // False when the bytes could not be written; the next Write opens the file again.
    bool Write(std::string_view bytes);

private:
    void Close();

    std::string m_path;
    int m_fd = -1;
    // The length of the content last written; -1 before the first write into an opened file.
    long long m_size = -1;
};

// The bytes of the regular files below a folder (symbolic links are not followed); 0 for a
// folder that cannot be read.
std::uint64_t FolderBytes(const std::string& path);

// What tells one state of a file from another without reading it: the file (device and inode),
// its size and its times of change. A file written or replaced since has another stamp.
struct FileStamp {
    long long device = 0, inode = 0, size = 0;
    long long changedSeconds = 0, changedNanoseconds = 0, statusSeconds = 0, statusNanoseconds = 0;
    bool operator==(const FileStamp&) const = default;
};
// Nothing for a path that cannot be looked at.
std::optional<FileStamp> StampOf(const std::string& path);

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
