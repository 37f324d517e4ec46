#pragma once

// The state file and its backup, saved together. Every save replaces the main file, which
// nothing that ends the organiser can lose once it is in place. The backup is renamed over the
// old one, so that a power loss before the sync leaves it whole (AtomicFileBatch::AddPowerSafe),
// and that rename makes the filesystem write the file out there and then, which costs about a
// millisecond: more than the rest of a save. So the backup follows the main file only once the
// backup written before it is on the disk: at most once a sync interval (SyncIntervalMs) in a
// run of quick games, with every save after a pause. A stop brings a backup that lags behind up
// to the last save. Main thread.

#include "platform/text_file.h"

#include <cstdint>
#include <optional>
#include <string>

namespace korvane {

class StateFilePair {
public:
    // Whether a save into this backup path writes the backup too.
    bool BackupDue(const std::string& backupPath) const;
    // Adds a save to the batch: the backup first when withBackup, then the main file. Both get
    // the same bytes, so at any moment each of them holds a complete old or new state.
    void Add(AtomicFileBatch& batch, const std::string& mainPath, const std::string& backupPath,
        std::string bytes, bool withBackup);
    // Adds the state of the last save that came through for a backup that may lag behind it (or
    // hold a save that did not come through); nothing when the backup has it.
    void AddLaggingBackup(AtomicFileBatch& batch);
    // The batch of the last Add came through; note is its sync note (AtomicFileBatch::Commit).
    void Committed(std::uint64_t note);
    // The bytes of the last save that came through when the main file at this path is still the
    // one it put in place, untouched since (its FileStamp): a save starts from them instead of
    // reading the file and checking it again. Null otherwise: the file is read.
    const std::string* UntouchedMainBytes(const std::string& mainPath) const;

private:
    struct Save {
        std::string mainPath;
        std::string backupPath;
        std::string bytes;
        bool withBackup = false;
    };
    // Added to a batch that has not (yet) come through.
    std::optional<Save> m_adding;
    // The last save that came through, which the main file holds, and that file's stamp then.
    Save m_saved;
    std::optional<FileStamp> m_mainStamp;
    // The last save's backup was left out.
    bool m_backupLags = false;
    // The sync note of the batch that wrote the backup last.
    std::uint64_t m_backupNote = 0;
};

} // namespace korvane
