#include "platform/disk_sync.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace korvane {

namespace {

using SyncClock = std::chrono::steady_clock;

// Files kept open at once by a round: a round of more goes in parts.
constexpr std::size_t FilesOpenAtOnce = 256;

std::atomic<bool> g_powerLossSafety { true };

// fsync of the folder at the path now; a folder gone meanwhile needs none, and one that cannot be
// synced is told by the files in it.
void SyncFolder(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_DIRECTORY);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// The files to the disk, at the cost of about one wait for it rather than one a file: the writes
// of every file are started first, so that the first fsync's journal commit carries them all and
// the fsyncs after it find their files on the disk already. Unlike a sync of the whole
// filesystem, nobody else's writes are waited for. A file gone meanwhile needs no sync.
std::optional<SyncFailure> SyncFiles(const std::vector<std::string>& paths)
{
    std::optional<SyncFailure> failure;
    const auto fail = [&](const std::string& path) {
        if (!failure)
            failure = SyncFailure { path, std::strerror(errno) };
    };
    for (std::size_t first = 0; first < paths.size(); first += FilesOpenAtOnce) {
        const std::size_t end = std::min(paths.size(), first + FilesOpenAtOnce);
        std::vector<std::pair<int, std::size_t>> opened;
        for (std::size_t k = first; k < end; ++k) {
            const int fd = ::open(paths[k].c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) {
                if (errno != ENOENT)
                    fail(paths[k]);
                continue;
            }
            ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
            opened.emplace_back(fd, k);
        }
        for (const auto& [fd, k] : opened) {
            if (::fsync(fd) != 0)
                fail(paths[k]);
            ::close(fd);
        }
    }
    return failure;
}

// Puts the files and the renames in the folders on the disk: the files' contents first, then
// the folders' entries.
std::optional<SyncFailure> SyncRound(const std::set<std::string>& files, const std::set<std::string>& folders)
{
    const std::optional<SyncFailure> failure = SyncFiles({ files.begin(), files.end() });
    for (const std::string& folder : folders)
        SyncFolder(folder);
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
