#include "tournament/state_file_pair.h"

#include "platform/disk_sync.h"
#include "platform/text_file.h"
#include "support/test_support.h"

#include <chrono>
#include <gtest/gtest.h>
#include <string>

namespace korvane {
namespace {

class StateFilePairTest : public ::testing::Test {
protected:
    std::string Read(const std::string& path)
    {
        std::string bytes;
        EXPECT_TRUE(ReadFileBytes(path, bytes)) << path;
        return bytes;
    }

    // One save as the tournament makes it: the backup when it is due.
    void Save(const std::string& bytes, AtomicFileBatch batch = {})
    {
        pair.Add(batch, main, backup, bytes, pair.BackupDue(backup));
        pair.Committed(batch.Commit(Durability::Soon));
    }

    test::TempDir dir;
    const std::string main = dir.file("Brondel.trn");
    const std::string backup = dir.file("BrondelBck.trn");
    StateFilePair pair;
};

// Quick saves replace the main file each time and leave the backup as it was until the one
// written before is on the disk; a stop's catch-up gives a lagging backup the last state.
TEST_F(StateFilePairTest, TheBackupFollowsAtTheDisksPaceAndCatchesUpOnRequest)
{
    FlushPendingSyncs();
    Save("one");
    EXPECT_EQ(Read(main), "one");
    EXPECT_EQ(Read(backup), "one");
    const auto written = std::chrono::steady_clock::now();
    const bool dueAtOnce = pair.BackupDue(backup);
    // Only a stall longer than the sync interval lets the disk have it this soon.
    if (std::chrono::steady_clock::now() - written < std::chrono::milliseconds(SyncIntervalMs / 2)) {
        EXPECT_FALSE(dueAtOnce);
    }
    if (!dueAtOnce) {
        Save("two");
        EXPECT_EQ(Read(main), "two");
        EXPECT_EQ(Read(backup), "one");
    }
    AtomicFileBatch catchUp;
    pair.AddLaggingBackup(catchUp);
    pair.Committed(catchUp.Commit(Durability::Soon));
    EXPECT_EQ(Read(backup), Read(main));
    AtomicFileBatch nothing;
    pair.AddLaggingBackup(nothing);
    EXPECT_TRUE(nothing.Empty());

    // Once the disk has the backup, the next save writes it again; so does one into another
    // folder.
    FlushPendingSyncs();
    EXPECT_TRUE(pair.BackupDue(backup));
    Save("three");
    EXPECT_EQ(Read(backup), "three");
    EXPECT_TRUE(pair.BackupDue(dir.file("Other.trn")));
}

// A save whose batch failed may have left the backup anything of it: the next save writes the
// backup again, and a catch-up gives it the state the main file kept.
TEST_F(StateFilePairTest, AfterAFailedSaveTheBackupIsWrittenAgain)
{
    Save("kept");
    AtomicFileBatch failing;
    failing.Add(dir.file("missing/folder/record.rec"), "record");
    EXPECT_THROW(Save("lost", std::move(failing)), FileWriteError);
    EXPECT_EQ(Read(main), "kept");
    EXPECT_TRUE(pair.BackupDue(backup));
    WriteFileAtomically(backup, "damaged");
    AtomicFileBatch catchUp;
    pair.AddLaggingBackup(catchUp);
    pair.Committed(catchUp.Commit(Durability::Soon));
    EXPECT_EQ(Read(backup), "kept");
}

} // namespace
} // namespace korvane
