#pragma once

// An advisory lock on a folder for the life of a run, so that two organisers never play the
// same tournament at once. It is a lock on a file in the folder: the system releases it when
// the holder ends in any way, a SIGKILL included, so a crash never leaves the folder locked.

#include <string>

namespace korvane {

constexpr const char* FolderLockFileName = "Korvane.lock";

class FolderLock {
public:
    FolderLock() = default;
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Takes the lock of the folder without waiting. False when it cannot be had: problem then
    // says why (another run holds it, with that run's process id when known, or the system's
    // reason).
    // runId (process_keeper.h) is written into the lock file beside the process id.
    bool Acquire(const std::string& folder, std::string& problem, const std::string& runId = {});
    void Release();
    bool Held() const { return m_fd >= 0; }
    // The id of the run that held the folder before this one, as its lock file named it; empty
    // when none is known. Whatever of that run is still alive may be swept away.
    const std::string& PreviousRun() const { return m_previousRun; }

private:
    int m_fd = -1;
    std::string m_previousRun;
};

} // namespace korvane
