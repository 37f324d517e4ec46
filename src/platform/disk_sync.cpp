#include "platform/disk_sync.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <map>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace korvane {

namespace {

using SyncClock = std::chrono::steady_clock;

// From this many files of one filesystem in a round on, the filesystem is synced as a whole.
constexpr std::size_t FilesForWholeFilesystem = 8;

std::atomic<bool> g_powerLossSafety { true };

// fsync of the file at the path now; a file gone meanwhile needs none.
std::optional<SyncFailure> SyncFile(const std::string& path, bool folder)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
    if (fd < 0)
        return errno == ENOENT || folder ? std::nullopt : std::optional(SyncFailure { path, std::strerror(errno) });
    std::optional<SyncFailure> failure;
    if (::fsync(fd) != 0 && !folder)
        failure = SyncFailure { path, std::strerror(errno) };
    ::close(fd);
    return failure;
}

// The paths by the filesystem that holds them; those that cannot be looked at (gone, or a
// reason the sync of the file itself will tell) under no filesystem.
std::map<std::optional<dev_t>, std::vector<std::string>> ByFilesystem(const std::set<std::string>& paths)
{
    std::map<std::optional<dev_t>, std::vector<std::string>> grouped;
    for (const std::string& path : paths) {
        struct stat info {};
        if (::stat(path.c_str(), &info) == 0)
            grouped[info.st_dev].push_back(path);
        else
            grouped[std::nullopt].push_back(path);
    }
    return grouped;
}

// syncfs of the filesystem that holds the paths, opened through the first of them still there:
// their contents and every rename on it. False when none of them is there any more.
bool SyncFilesystemOf(const std::vector<std::string>& paths, std::optional<SyncFailure>& failure)
{
    for (const std::string& path : paths) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT)
            continue;
        if (fd < 0)
            failure = SyncFailure { path, std::strerror(errno) };
        else if (::syncfs(fd) != 0)
            failure = SyncFailure { path, std::strerror(errno) };
        if (fd >= 0)
            ::close(fd);
        return fd >= 0;
    }
    return false;
}

// Puts the files and the renames in the folders on the disk: the files' contents first, then
// the folders' entries; a filesystem with many of the files at once, with its folders.
std::optional<SyncFailure> SyncRound(const std::set<std::string>& files, const std::set<std::string>& folders)
{
    std::optional<SyncFailure> failure;
    const auto note = [&](std::optional<SyncFailure> failed) {
        if (failed && !failure)
            failure = std::move(failed);
    };
    std::set<dev_t> wholeFilesystems;
    for (const auto& [device, paths] : ByFilesystem(files)) {
        std::optional<SyncFailure> wholeFailure;
        if (device && paths.size() >= FilesForWholeFilesystem && SyncFilesystemOf(paths, wholeFailure)) {
            note(wholeFailure);
            wholeFilesystems.insert(*device);
        } else {
            note(wholeFailure);
            for (const std::string& file : paths)
                note(SyncFile(file, false));
        }
    }
    for (const auto& [device, paths] : ByFilesystem(folders))
        if (!device || !wholeFilesystems.count(*device))
            for (const std::string& folder : paths)
                SyncFile(folder, true);
    return failure;
}

class DiskSyncer {
public:
    ~DiskSyncer()
    {
        Flush();
        {
            std::lock_guard guard(m_lock);
            m_ending = true;
        }
        m_changed.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

    std::uint64_t Note(const std::vector<std::string>& files, const std::vector<std::string>& folders)
    {
        std::uint64_t note = 0;
        {
            std::lock_guard guard(m_lock);
            if (m_files.empty() && m_folders.empty())
                m_oldestNote = SyncClock::now();
            m_files.insert(files.begin(), files.end());
            m_folders.insert(folders.begin(), folders.end());
            note = ++m_noted;
            if (!m_thread.joinable())
                m_thread = std::thread([this] { Run(); });
        }
        m_changed.notify_all();
        return note;
    }

    bool Synced(std::uint64_t note)
    {
        std::lock_guard guard(m_lock);
        return m_synced >= note;
    }

    void Flush()
    {
        std::unique_lock guard(m_lock);
        const std::uint64_t target = m_noted;
        m_flushTo = std::max(m_flushTo, target);
        m_changed.notify_all();
        m_changed.wait(guard, [&] { return m_synced >= target || !m_thread.joinable(); });
    }

    std::optional<SyncFailure> TakeFailure()
    {
        std::lock_guard guard(m_lock);
        return std::exchange(m_failure, std::nullopt);
    }

private:
    bool HasWork() const { return !m_files.empty() || !m_folders.empty(); }

    void Run()
    {
        std::unique_lock guard(m_lock);
        for (;;) {
            m_changed.wait(guard, [&] { return m_ending || HasWork() || m_flushTo > m_synced; });
            if (m_ending && !HasWork())
                return;
            // Everything noted within the interval goes to the disk in this one round.
            m_changed.wait_until(guard, m_oldestNote + std::chrono::milliseconds(SyncIntervalMs),
                [&] { return m_ending || m_flushTo > m_synced; });
            const std::set<std::string> files = std::exchange(m_files, {});
            const std::set<std::string> folders = std::exchange(m_folders, {});
            const std::uint64_t noted = m_noted;
            guard.unlock();
            const std::optional<SyncFailure> failure = SyncRound(files, folders);
            guard.lock();
            if (failure && !m_failure)
                m_failure = failure;
            m_synced = noted;
            m_changed.notify_all();
        }
    }

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::thread m_thread;
    std::set<std::string> m_files, m_folders;
    SyncClock::time_point m_oldestNote {};
    // Notes counted, the count synced up to, and the count a waiting Flush asks for.
    std::uint64_t m_noted = 0, m_synced = 0, m_flushTo = 0;
    std::optional<SyncFailure> m_failure;
    bool m_ending = false;
};

DiskSyncer& Syncer()
{
    static DiskSyncer syncer;
    return syncer;
}

} // namespace

std::uint64_t SyncSoon(const std::vector<std::string>& files, const std::vector<std::string>& folders)
{
    if (!PowerLossSafety())
        return 0;
    return Syncer().Note(files, folders);
}

bool SyncedUpTo(std::uint64_t note) { return note == 0 || Syncer().Synced(note); }

void FlushPendingSyncs() { Syncer().Flush(); }

std::optional<SyncFailure> TakeSyncFailure() { return Syncer().TakeFailure(); }

void SetPowerLossSafety(bool wanted) { g_powerLossSafety = wanted; }

bool PowerLossSafety() { return g_powerLossSafety; }

} // namespace korvane
