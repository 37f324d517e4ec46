/*
 * Tests the platform file layer: line splitting, CP1250 text with CRLF line ends, atomic
 * whole-file replacement and its batches, deferred disk syncs and how their failures are reported,
 * in-place rewrites, concurrent line appends and the folder helpers. Most tests run in
 * TextFileTest, whose fresh folder lets Entries prove that no temporary file outlived a write.
 * BatchTest runs each batch test once for every Durability value. The sync tests call
 * FlushPendingSyncs before TakeSyncFailure, so every queued sync has run before the check.
 */
#include "platform/disk_sync.h"
#include "platform/text_file.h"
#include "support/small_disk.h"
#include "support/test_support.h"

#include <cstdlib>
#include <dirent.h>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace korvane {
namespace {

using test::SmallDisk;

// A fresh folder under /tmp for one test, removed with everything in it afterwards.
class TextFileTest : public ::testing::Test {
protected:
    // Keeps every file a test makes inside its own folder, so tests never see each other's files.
    std::string Path(const std::string& name) const { return JoinPath(m_dir, name); }

    static std::string Read(const std::string& path)
    {
        std::string bytes;
        // A failed read counts as a test failure naming the path, but the buffer is still
        // returned, so the caller's own comparison also reports.
        EXPECT_TRUE(ReadFileBytes(path, bytes)) << path;
        return bytes;
    }

    // Returns a set, so comparisons do not depend on the order readdir gives, and leaves out the .
    // and .. entries.
    static std::set<std::string> Entries(const std::string& dir)
    {
        std::set<std::string> names;
        DIR* handle = ::opendir(dir.c_str());
        EXPECT_NE(handle, nullptr) << dir;
        // When opendir failed, the loop body never runs: the failure is reported once and an empty
        // set comes back.
        while (dirent* entry = handle ? ::readdir(handle) : nullptr) {
            std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.insert(name);
        }
        if (handle)
            ::closedir(handle);
        return names;
    }

    test::TempDir m_temp;
    // This works only because m_temp is declared first and members are built in declaration order.
    // Swapping the two would read a TempDir that is not yet built.
    const std::string m_dir = m_temp.path();
};

// CR, LF and CRLF each end one line. A final line end adds no empty line, so "a\r\n" is one line,
// while "a\r\rb" is three because the two CRs are separate ends.
TEST(SplitLines, EveryLineEndCountsAndALastLineNeedsNone)
{
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        { "", {} },
        { "a", { "a" } },
        { "a\r\n", { "a" } },
        { "a\r\nb", { "a", "b" } },
        { "a\nb\rc\r\nd", { "a", "b", "c", "d" } },
        { "\r\n", { "" } },
        { "\n\n", { "", "" } },
        { "a\r\rb", { "a", "", "b" } },
        { "a\n\r", { "a", "" } }, // LF CR is two line ends, not one
        { "a\r\n\r\n", { "a", "" } },
    };
    for (const Case& c : cases) {
        // Prints the input with escapes, so a failing case shows which one it was.
        SCOPED_TRACE(::testing::PrintToString(c.text));
        EXPECT_EQ(SplitLines(c.text), c.lines);
    }
}

TEST_F(TextFileTest, LinesAreCp1250WithCrLfOnDiskAndUtf8InMemory)
{
    std::string path = Path("List.cfg");
    // Every line, the empty middle one and the last included, gets CRLF, and each accented letter
    // becomes a single byte on disk.
    WriteTextLines(path, { "pbrain-hráč", "", "Zahájení" });
    EXPECT_EQ(Read(path), "pbrain-hr\xE1\xE8\r\n\r\nZah\xE1jen\xED\r\n");

    std::vector<std::string> lines;
    ASSERT_TRUE(ReadTextLines(path, lines));
    EXPECT_EQ(lines, (std::vector<std::string> { "pbrain-hráč", "", "Zahájení" }));

    // A failed read must leave the output vector as it was, both for a missing file and for a
    // directory.
    std::vector<std::string> untouched = { "keep" };
    EXPECT_FALSE(ReadTextLines(Path("missing.cfg"), untouched));
    EXPECT_FALSE(ReadTextLines(m_dir, untouched));
    EXPECT_EQ(untouched, std::vector<std::string> { "keep" });
    // An empty list joins to nothing, not to a lone CRLF.
    EXPECT_EQ(JoinLinesCrLf({}), "");
}

TEST_F(TextFileTest, AtomicWriteReplacesContentAndLeavesNoTemporaryFile)
{
    std::string path = Path("Brondel.trn");
    WriteFileAtomically(path, "old");
    // Growing from 3 to 200000 bytes and then shrinking to zero checks that a long content is
    // written whole and that none of it is left after an empty write.
    WriteFileAtomically(path, std::string(200000, 'x'));
    EXPECT_EQ(Read(path), std::string(200000, 'x'));
    WriteFileAtomically(path, "");
    EXPECT_EQ(Read(path), "");
    // Only the target remains, so no temporary file from the three writes was left behind.
    EXPECT_EQ(Entries(m_dir), std::set<std::string> { "Brondel.trn" });
}

TEST_F(TextFileTest, AtomicWriteOverADirectoryFailsAndCleansUp)
{
    std::string target = Path("Brondel.trn");
    // A non-empty directory in the target's place cannot be replaced by a file, so the write has
    // to fail.
    ASSERT_TRUE(EnsureDirectory(target));
    ASSERT_TRUE(TruncateFile(JoinPath(target, "inside")));
    try {
        WriteFileAtomically(target, "new");
        FAIL() << "no error";
    } catch (const FileWriteError& error) {
        // what() names only the path; the system's reason is carried separately in reason().
        EXPECT_EQ(std::string(error.what()), "Unable to write to " + target);
        EXPECT_FALSE(error.reason().empty());
    }
    // The directory and its content survive, and nothing new appears beside it.
    EXPECT_TRUE(DirectoryExists(target));
    EXPECT_EQ(Entries(m_dir), std::set<std::string> { "Brondel.trn" });
    EXPECT_EQ(Entries(target), std::set<std::string> { "inside" });

    // A missing parent folder also throws and must leave nothing in the test folder.
    EXPECT_THROW(WriteFileAtomically(Path("no/such/dir/file"), "x"), FileWriteError);
    EXPECT_EQ(Entries(m_dir), std::set<std::string> { "Brondel.trn" });
}

// Root writes into any folder, so the attempt runs in a child that gives up root first.
TEST_F(TextFileTest, AtomicWriteIntoAnUnwritableFolderKeepsTheOldFile)
{
    std::string dir = Path("locked");
    std::string path = JoinPath(dir, "Brondel.cfg");
    ASSERT_TRUE(EnsureDirectory(dir));
    WriteFileAtomically(path, "old content");
    // The test folder is opened to others, so the child can still reach the locked folder once it
    // is no longer root.
    ASSERT_EQ(::chmod(m_dir.c_str(), 0755), 0);
    // The inner folder becomes read-only, so no new file can be created in it, while the file
    // itself stays writable (0666).
    ASSERT_EQ(::chmod(dir.c_str(), 0555), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0666), 0);

    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // setgid has to come before setuid, because once root is given up the process can no
        // longer change its group. Exit code 3 marks a failed switch.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(3);
        try {
            WriteFileAtomically(path, "new content");
        } catch (const FileWriteError& error) {
            ::_exit(std::string(error.what()) == "Unable to write to " + path ? 0 : 2);
        }
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: no error, 2: wrong message, 3: setuid failed";
    // The file itself was writable, yet its old content survives, so the failed write did not
    // change it in place.
    EXPECT_EQ(Read(path), "old content");
    EXPECT_EQ(Entries(dir), std::set<std::string> { "Brondel.cfg" });
}

// A batch keeps its promises whether the disk waits come at once or a moment later.
class BatchTest : public TextFileTest, public ::testing::WithParamInterface<Durability> { };

// The name generator gives each instance the suffix Now or Soon instead of an index.
INSTANTIATE_TEST_SUITE_P(Durability, BatchTest, ::testing::Values(Durability::Now, Durability::Soon),
    [](const auto& info) { return info.param == Durability::Now ? std::string("Now") : std::string("Soon"); });

TEST_P(BatchTest, ReplacesEveryFileButStopsAfterALoudFailure)
{
    const std::string blocked = Path("blocked");
    ASSERT_TRUE(EnsureDirectory(blocked));
    WriteFileAtomically(Path("first"), "old first");
    WriteFileAtomically(Path("last"), "old last");

    AtomicFileBatch quiet;
    // The entry flagged with true points into a missing folder. The commit below still succeeds
    // and writes the other two, so a flagged entry that fails is dropped without an exception.
    quiet.Add(JoinPath(Path("missing-folder"), "record"), "lost quietly", true);
    quiet.Add(Path("first"), "new first");
    quiet.Add(Path("last"), "new last");
    EXPECT_NO_THROW(quiet.Commit(GetParam()));
    // A successful commit leaves the batch empty.
    EXPECT_TRUE(quiet.Empty());
    EXPECT_EQ(Read(Path("first")), "new first");
    EXPECT_EQ(Read(Path("last")), "new last");

    AtomicFileBatch loud;
    loud.Add(Path("first"), "newer first");
    // The middle entry is a directory, so the commit throws on it. The two checks below show that
    // the first entry was replaced and the last was not.
    loud.Add(blocked, "a directory cannot be replaced");
    loud.Add(Path("last"), "newer last");
    try {
        loud.Commit(GetParam());
        FAIL() << "no error";
    } catch (const FileWriteError& error) {
        EXPECT_EQ(std::string(error.what()), "Unable to write to " + blocked);
    }
    EXPECT_EQ(Read(Path("first")), "newer first") << "replaced before the failure";
    EXPECT_EQ(Read(Path("last")), "new last") << "as if written one after the other";
    EXPECT_EQ(Entries(m_dir), (std::set<std::string> { "blocked", "first", "last" }))
        << "no temporary file left";
    // Whatever syncs the commit left queued must run without a recorded failure.
    FlushPendingSyncs();
    EXPECT_FALSE(TakeSyncFailure());
}

TEST_P(BatchTest, OnAFullDiskReplacesNothing)
{
    // The disk is too small for 64 KiB of content. Where it cannot be mounted, the test is skipped
    // with the reason.
    SmallDisk disk(Path("disk"), 16);
    if (!disk.mounted())
        GTEST_SKIP() << disk.problem();
    const std::string backup = JoinPath(Path("disk"), "backup");
    const std::string main = JoinPath(Path("disk"), "main");
    WriteFileAtomically(backup, "old state");
    WriteFileAtomically(main, "old state");

    AtomicFileBatch batch;
    batch.Add(backup, "new state");
    // Only this entry overflows the disk, yet the first entry, which would fit, must keep its old
    // content too. The batch replaces nothing unless every new content was written.
    batch.Add(main, std::string(64 * 1024, 'x'));
    try {
        batch.Commit(GetParam());
        FAIL() << "no error";
    } catch (const FileWriteError& error) {
        EXPECT_EQ(std::string(error.what()), "Unable to write to " + main);
        // reason() holds the system's text for the error, here the text for ENOSPC.
        EXPECT_EQ(error.reason(), "No space left on device");
    }
    EXPECT_EQ(Read(backup), "old state") << "saved together, kept together";
    EXPECT_EQ(Read(main), "old state");
    EXPECT_EQ(Entries(Path("disk")), (std::set<std::string> { "backup", "main" })) << "no temporary file left";
}

// A file replaced with its sync to come: gone again before the sync, it needs none; one that
// cannot be opened fails the sync, and the failure is told once.
TEST_F(TextFileTest, LaterSyncsSkipGoneFilesAndTellAFailureOnce)
{
    WriteFileAtomically(Path("plain"), "a file, not a folder");
    // A path that never existed is queued for a sync. Flushing must skip it without recording a
    // failure.
    SyncSoon({ Path("removed-meanwhile") }, { m_dir });
    FlushPendingSyncs();
    EXPECT_FALSE(TakeSyncFailure());

    // Opening a path below a regular file fails with ENOTDIR, and that becomes the recorded
    // failure.
    const std::string impossible = JoinPath(Path("plain"), "inside");
    SyncSoon({ impossible }, {});
    FlushPendingSyncs();
    const auto failure = TakeSyncFailure();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->path, impossible);
    EXPECT_EQ(failure->reason, "Not a directory");
    // Taking the failure clears it, so a second take finds nothing.
    EXPECT_FALSE(TakeSyncFailure());
}

// Many files in a round go to the disk together; a path in the same round that cannot be synced
// still tells its failure.
TEST_F(TextFileTest, ARoundOfManyFilesIsSyncedAndStillTellsAFailure)
{
    std::vector<std::string> files;
    for (int k = 0; k < 20; ++k) {
        files.push_back(Path("record" + std::to_string(k)));
        WriteFileAtomically(files.back(), "game " + std::to_string(k));
    }
    // SyncSoon returns a number for this request, and SyncedUpTo on that number is true once the
    // flush has handled it.
    const std::uint64_t many = SyncSoon(files, { m_dir });
    FlushPendingSyncs();
    EXPECT_TRUE(SyncedUpTo(many));
    EXPECT_FALSE(TakeSyncFailure());

    WriteFileAtomically(Path("plain"), "a file, not a folder");
    const std::string impossible = JoinPath(Path("plain"), "inside");
    // The same twenty files plus one impossible path: the failure is still reported with that path
    // and is not lost among the successes.
    files.push_back(impossible);
    SyncSoon(files, { m_dir });
    FlushPendingSyncs();
    const auto failure = TakeSyncFailure();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->path, impossible);
}

// A process whose files are a working copy waits for no disk: its batches still replace every
// file whole and leave no temporary file, and their syncs count as done at once.
TEST_P(BatchTest, WithoutPowerLossSafetyFilesAreStillReplacedWhole)
{
    // The destructor restores the safety setting even when a failing ASSERT ends the test early,
    // so later tests keep it on.
    struct SafetyOff {
        SafetyOff() { SetPowerLossSafety(false); }
        ~SafetyOff() { SetPowerLossSafety(true); }
    } off;
    WriteFileAtomically(Path("state"), "old state");
    AtomicFileBatch batch;
    batch.Add(Path("state"), "new state");
    batch.Add(Path("record"), "a game");
    const std::uint64_t note = batch.Commit(GetParam());
    // With safety off, the commit returns 0 and SyncedUpTo(0) is already true, so nothing waits
    // for the disk.
    EXPECT_EQ(note, 0u);
    EXPECT_TRUE(SyncedUpTo(note));
    EXPECT_EQ(Read(Path("state")), "new state");
    EXPECT_EQ(Read(Path("record")), "a game");
    EXPECT_EQ(Entries(m_dir), (std::set<std::string> { "record", "state" })) << "no temporary file left";
}

TEST_F(TextFileTest, RewrittenFileCutsWhatALongerContentLeft)
{
    WriteFileAtomically(Path("board"), "a longer content from before");
    // One object writes the same file again and again. Each write must cut the file to the new
    // length, so "third" after "a longer second" leaves no tail, and the final empty write leaves
    // zero bytes.
    RewrittenFile file(Path("board"));
    for (const std::string text : { "first", "a longer second", "third", "" }) {
        ASSERT_TRUE(file.Write(text));
        EXPECT_EQ(Read(Path("board")), text);
    }
    // Making the object for a path in a missing folder does not throw; the failure shows only as
    // Write returning false.
    RewrittenFile nowhere(JoinPath(Path("missing-folder"), "board"));
    EXPECT_FALSE(nowhere.Write("x"));
}

TEST_F(TextFileTest, ConcurrentAppendersNeverSplitALine)
{
    constexpr int kThreads = 8;
    constexpr int kLines = 500;
    std::string path = Path("KorvaneMsg.log");
    // Each line has a filler of 100 to 399 letters and differs by thread and index, so a split or
    // interleaved write would produce a line that is not in the expected set.
    auto lineText = [](int t, int i) {
        return "thread " + std::to_string(t) + " line " + std::to_string(i) + " Hráč "
            + std::string(
                static_cast<size_t>(100 + (t * 37 + i) % 300), static_cast<char>('a' + t));
    };
    std::vector<std::thread> threads;
    std::vector<int> failures(kThreads, 0);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // Each thread counts failures in its own slot, so the counters need no lock.
            for (int i = 0; i < kLines; ++i)
                failures[static_cast<size_t>(t)] += !AppendTextLine(path, lineText(t, i), true);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures, std::vector<int>(kThreads, 0));

    std::string bytes = Read(path);
    std::vector<std::string> lines;
    ASSERT_TRUE(ReadTextLines(path, lines));
    // The count matches only if no two appends merged into one line and no append was split.
    ASSERT_EQ(lines.size(), static_cast<size_t>(kThreads * kLines));
    std::set<std::string> expected;
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kLines; ++i)
            expected.insert(lineText(t, i));
    }
    EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()), expected);
    // The file ends with CRLF, so the last append also wrote its line end.
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
}

TEST_F(TextFileTest, AppendCreatesAMissingFileOnlyWhenAsked)
{
    std::string path = Path("Brondel.err");
    // With create set to false, a missing file is not made and the call reports failure.
    EXPECT_FALSE(AppendTextLine(path, "lost", false));
    EXPECT_FALSE(FileExists(path));
    EXPECT_TRUE(AppendTextLine(path, "START TURNAJE", true));
    // Once the file exists, create set to false still appends, and the text is encoded as in
    // WriteTextLines.
    EXPECT_TRUE(AppendTextLine(path, "Sem se zapisují Errors", false));
    EXPECT_EQ(Read(path), "START TURNAJE\r\nSem se zapisuj\xED Errors\r\n");
    EXPECT_FALSE(AppendTextLine(m_dir, "into a folder", true));

    // TruncateFile empties an existing file, creates a missing one, and fails when the parent
    // folder is missing.
    EXPECT_TRUE(TruncateFile(path));
    EXPECT_EQ(Read(path), "");
    EXPECT_TRUE(TruncateFile(Path("new.err")));
    EXPECT_TRUE(FileExists(Path("new.err")));
    EXPECT_FALSE(TruncateFile(Path("no/such/file")));
}

TEST_F(TextFileTest, DirectoriesAndFiles)
{
    std::string nested = Path("a/b/c");
    EXPECT_FALSE(DirectoryExists(nested));
    EXPECT_TRUE(EnsureDirectory(nested));
    // A trailing slash is accepted, and asking for a folder that already exists succeeds.
    EXPECT_TRUE(EnsureDirectory(nested + "/"));
    EXPECT_TRUE(DirectoryExists(nested));
    EXPECT_FALSE(FileExists(nested));

    std::string file = JoinPath(nested, "x.rec");
    ASSERT_TRUE(TruncateFile(file));
    EXPECT_TRUE(FileExists(file));
    EXPECT_FALSE(DirectoryExists(file));
    // A regular file in the path blocks creating a folder below it.
    EXPECT_FALSE(EnsureDirectory(JoinPath(file, "sub")));
    EXPECT_TRUE(RemoveFile(file));
    EXPECT_FALSE(FileExists(file));
    // Removing a file that is already gone reports false.
    EXPECT_FALSE(RemoveFile(file));
    EXPECT_TRUE(DirectoryExists(CurrentDirectory()));
}

TEST(JoinPath, JoinsWithOneSlash)
{
    // An empty base gives the name alone, and a base that already ends in a slash gets no second
    // one.
    EXPECT_EQ(JoinPath("", "List.cfg"), "List.cfg");
    EXPECT_EQ(JoinPath("/opt/korvane", "Test"), "/opt/korvane/Test");
    EXPECT_EQ(JoinPath("/opt/korvane/", "Test"), "/opt/korvane/Test");
    EXPECT_EQ(JoinPath("/", "Test"), "/Test");
}

} // namespace
} // namespace korvane
