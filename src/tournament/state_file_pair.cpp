#include "tournament/state_file_pair.h"

#include "platform/disk_sync.h"

namespace korvane {

bool StateFilePair::BackupDue(const std::string& backupPath) const
{
    // A save whose batch never came through may have left either content in the backup.
    return m_adding || backupPath != m_saved.backupPath || SyncedUpTo(m_backupNote);
}

void StateFilePair::Add(AtomicFileBatch& batch, const std::string& mainPath, const std::string& backupPath,
    std::string bytes, bool withBackup)
{
    if (withBackup)
        batch.AddPowerSafe(backupPath, bytes);
    batch.Add(mainPath, bytes);
    m_adding = Save { mainPath, backupPath, std::move(bytes), withBackup };
}

void StateFilePair::AddLaggingBackup(AtomicFileBatch& batch)
{
    // After a save that did not come through, the main file still holds the one before it.
    if (m_saved.backupPath.empty() || (!m_backupLags && !m_adding))
        return;
    batch.AddPowerSafe(m_saved.backupPath, m_saved.bytes);
    m_adding = Save { m_saved.mainPath, m_saved.backupPath, m_saved.bytes, true };
}

void StateFilePair::Committed(std::uint64_t note)
{
    if (!m_adding)
        return;
    m_saved = std::move(*m_adding);
    m_adding.reset();
    m_mainStamp = StampOf(m_saved.mainPath);
    m_backupLags = !m_saved.withBackup;
    if (m_saved.withBackup)
        m_backupNote = note;
}

const std::string* StateFilePair::UntouchedMainBytes(const std::string& mainPath) const
{
    if (m_adding || !m_mainStamp || mainPath != m_saved.mainPath || StampOf(mainPath) != m_mainStamp)
        return nullptr;
    return &m_saved.bytes;
}

} // namespace korvane
