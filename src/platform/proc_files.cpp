#include "platform/proc_files.h"

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>
#include <vector>

namespace korvane {

namespace {

// More than any line of the /proc files read here ("pid " of a children list, "Key:\t... kB").
constexpr std::size_t ProcLineRoom = 128;
// Files kept open at most: the organiser's threads' lists and a few files of each brain.
constexpr std::size_t MaxKeptOpen = 64;
// A file not read for this long is closed: its thread or process has most likely ended, and
// the organiser's descriptors stay as many as the processes it looks at.
constexpr auto KeptUnreadFor = std::chrono::seconds(2);

using Clock = std::chrono::steady_clock;

// Reads the file from offset 0 into content; false on a failed read (the process has gone).
bool ReadFrom(int fd, bool positioned, std::size_t limit, std::string& content)
{
    content.clear();
    char buf[4096];
    while (content.size() < limit) {
        const ssize_t n = positioned ? pread(fd, buf, sizeof buf, off_t(content.size())) : read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        content.append(buf, static_cast<std::size_t>(n));
        // The kernel fills a read of these files as far as its next line fits: a read that
        // leaves room for a whole further line was the last.
        if (std::size_t(n) + ProcLineRoom <= sizeof buf)
            break;
    }
    return true;
}

struct KeptFile {
    std::string path;
    int fd = -1;
    std::uint64_t lastRead = 0;
    Clock::time_point readAt {};
};

class KeptFiles {
public:
    ~KeptFiles() { CloseAll(); }

    void CloseAll()
    {
        std::lock_guard guard(m_lock);
        for (const KeptFile& file : m_files)
            close(file.fd);
        m_files.clear();
    }

    bool Read(const std::string& path, std::size_t limit, std::string& content)
    {
        std::lock_guard guard(m_lock);
        const Clock::time_point now = Clock::now();
        CloseUnreadSince(now - KeptUnreadFor);
        const auto kept = std::find_if(m_files.begin(), m_files.end(), [&](const KeptFile& f) { return f.path == path; });
        if (kept != m_files.end()) {
            kept->lastRead = ++m_reads;
            kept->readAt = now;
            if (ReadFrom(kept->fd, true, limit, content))
                return true;
            // The process has gone: none of its files is read through the old descriptors again
            // (a list of children would read as empty rather than fail).
            ForgetProcessOf(path);
        }
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        if (!ReadFrom(fd, true, limit, content)) {
            close(fd);
            return false;
        }
        Keep({ path, fd, ++m_reads, now });
        return true;
    }

    // Closes the files whose path begins with prefix and whose next part (up to a '/') is none
    // of names; with no names, every file below prefix.
    void CloseBelow(const std::string& prefix, const std::vector<std::string>& names)
    {
        std::lock_guard guard(m_lock);
        std::erase_if(m_files, [&](const KeptFile& file) {
            if (file.path.compare(0, prefix.size(), prefix) != 0)
                return false;
            const std::size_t end = file.path.find('/', prefix.size());
            const std::string name = file.path.substr(prefix.size(), end == std::string::npos ? std::string::npos : end - prefix.size());
            const bool gone = std::find(names.begin(), names.end(), name) == names.end();
            if (gone)
                close(file.fd);
            return gone;
        });
    }

private:
    void CloseUnreadSince(Clock::time_point since)
    {
        std::erase_if(m_files, [&](const KeptFile& file) {
            const bool stale = file.readAt < since;
            if (stale)
                close(file.fd);
            return stale;
        });
    }

    // "/proc/<pid>/", the part of a path that names the process.
    static std::string ProcessPart(const std::string& path)
    {
        const std::size_t slash = path.find('/', std::string("/proc/").size());
        return path.substr(0, slash == std::string::npos ? path.size() : slash + 1);
    }

    void ForgetProcessOf(const std::string& path)
    {
        const std::string process = ProcessPart(path);
        std::erase_if(m_files, [&](const KeptFile& file) {
            const bool same = file.path.compare(0, process.size(), process) == 0;
            if (same)
                close(file.fd);
            return same;
        });
    }

    void Keep(KeptFile file)
    {
        if (m_files.size() >= MaxKeptOpen) {
            const auto oldest = std::min_element(m_files.begin(), m_files.end(),
                [](const KeptFile& a, const KeptFile& b) { return a.lastRead < b.lastRead; });
            close(oldest->fd);
            m_files.erase(oldest);
        }
        m_files.push_back(std::move(file));
    }

    std::mutex m_lock;
    std::vector<KeptFile> m_files;
    std::uint64_t m_reads = 0;
};

KeptFiles& Kept()
{
    // Never destroyed: a thread may read while the program ends.
    static KeptFiles* files = new KeptFiles;
    return *files;
}

} // namespace

std::optional<std::string_view> ProcStatusValue(std::string_view status, std::string_view key)
{
    for (std::size_t at = 0; at < status.size();) {
        std::size_t end = status.find('\n', at);
        if (end == std::string_view::npos)
            end = status.size();
        const std::string_view line = status.substr(at, end - at);
        at = end + 1;
        if (line.size() > key.size() && line.substr(0, key.size()) == key && line[key.size()] == ':') {
            const std::size_t value = line.find_first_not_of(" \t", key.size() + 1);
            return value == std::string_view::npos ? std::string_view() : line.substr(value);
        }
    }
    return std::nullopt;
}

bool ReadProcBytes(const std::string& path, std::size_t limit, std::string& content)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool read = ReadFrom(fd, false, limit, content);
    close(fd);
    return read;
}

bool ReadProcBytesKeptOpen(const std::string& path, std::size_t limit, std::string& content)
{
    return Kept().Read(path, limit, content);
}

void ForgetProcFiles(int pid) { Kept().CloseBelow("/proc/" + std::to_string(pid) + "/", {}); }

void ForgetProcFilesBelow(const std::string& folder, const std::vector<std::string>& names)
{
    Kept().CloseBelow(folder + "/", names);
}

void CloseKeptProcFiles() { Kept().CloseAll(); }

} // namespace korvane
