// What a long run leaves in its folders stays bounded: a brain's flood of messages and the
// pictures of its errors.

#include "support/cli_process.h"
#include "support/test_support.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace korvane::test {
namespace {

// Counts overlapping matches too, since each search restarts one byte past the last hit: "aa"
// occurs 3 times in "aaaa". An empty part matches at every position, giving the text's size plus
// one.
std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST(CliArtefactsTest, AFloodOfMessagesIsCappedPerBrainAndGameWithALineOnWhatWasDropped)
{
    TempDir home;
    // Messages as fast as the pipe takes them, for the whole of a two-second move.
    ScopedEnv flood("KORVANE_TEST_FLOOD_PAUSE_MS", "0");
    // The flood brain plays both games against the instant brain, and each of its moves may last
    // up to two seconds.
    const CliResult run = RunCli({ "tournament", "--brains", "pbrain-test-message-flood,pbrain-test-instant", "--games",
                                     "2", "--move-timeout", "2", "--memory", "off", "--dir", "T" },
        home.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The tournament folder's log and the home folder's log must each be capped on their own.
    for (const std::string& path : { home.file("T/KorvaneMsg.log"), home.file("KorvaneMsg.log") }) {
        SCOPED_TRACE(path);
        const std::string log = ReadBytes(path);
        // Two games of 32 KiB each at most, and the organiser's own lines.
        EXPECT_LT(log.size(), 2 * 32 * 1024 + 16 * 1024);
        EXPECT_GT(Count(log, "still thinking"), 100u) << "messages up to the cap are logged";
        // Each game logs exactly one drop notice, so 2 games give 2.
        EXPECT_EQ(Count(log, "of messages in this game: the rest are dropped"), 2u);
        EXPECT_EQ(Count(log, "messages of this brain in this game were dropped from the log"), 2u);
    }
    // The run's standard error stays under 64 KiB as well.
    EXPECT_LT(run.err.size(), 64u * 1024);
}

TEST(CliArtefactsTest, ErrorPicturesArePngAndAtMostTwentyPerBrainTheRestOnlyNamed)
{
    TempDir home;
    // Twenty-six games against a crashing brain leave more error pictures than the twenty that may
    // be saved, so 26 − 20 = 6 are only named.
    const CliResult run = RunCli({ "tournament", "--brains", "pbrain-test-crash,pbrain-test-instant", "--games", "26",
                                     "--memory", "off", "--dir", "T" },
        home.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    int pictures = 0;
    for (const auto& entry : std::filesystem::directory_iterator(home.file("T"))) {
        const std::string name = entry.path().filename().string();
        // No picture may be left as a bitmap, whatever else the folder holds.
        EXPECT_NE(entry.path().extension(), ".bmp") << name;
        if (entry.path().extension() != ".png")
            continue;
        ++pictures;
        EXPECT_EQ(name.rfind("ERR0102pbpb", 0), 0u) << name;
        // The first 8 bytes must be the standard PNG signature.
        EXPECT_EQ(ReadBytes(entry.path().string()).substr(0, 8), "\x89PNG\r\n\x1a\n") << name;
        EXPECT_LT(entry.file_size(), 64u * 1024) << name << " is compressed";
    }
    EXPECT_EQ(pictures, 20);
    const std::string log = ReadBytes(home.file("T/KorvaneMsg.log"));
    EXPECT_GE(Count(log, "See file \"ERR0102pbpb"), 20u);
    EXPECT_GE(Count(log, "Not saved: \"ERR0102pbpb"), 6u) << log;
    // A picture numbered above twenty is among those only named in the log.
    EXPECT_NE(log.find("Not saved: \"ERR0102pbpb25.png\""), std::string::npos);
}

} // namespace
} // namespace korvane::test
