/*
 * Checks how PrepareBrainFolder picks the folder brains run in: a default folder made under the
 * home folder for an empty setting, a relative or absolute setting otherwise, a notice for a path
 * with a blank, and the home folder itself when the named folder cannot be made.
 */
#include "players/brain_folder.h"

#include "support/test_support.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace korvane {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

TEST(BrainFolderTest, TheDefaultFolderIsMadeBelowTheHomeFolder)
{
    TempDir home;
    const PreparedBrainFolder folder = PrepareBrainFolder(home.path(), "");
    EXPECT_EQ(folder.path, home.file(DefaultBrainFolderName));
    EXPECT_TRUE(fs::is_directory(folder.path));
    EXPECT_EQ(folder.notice, "");
    // An empty folder's iterator compares equal to the end iterator, so preparing leaves nothing
    // behind.
    EXPECT_EQ(fs::directory_iterator(folder.path), fs::directory_iterator()) << "the probe file is gone";
}

TEST(BrainFolderTest, ASettingNamesAnotherFolderAndABlankIsToldInTheLog)
{
    TempDir home;
    // A relative setting resolves against the home folder, and its trailing slash is dropped.
    const PreparedBrainFolder relative = PrepareBrainFolder(home.path(), "data/");
    EXPECT_EQ(relative.path, home.file("data"));
    const PreparedBrainFolder blank = PrepareBrainFolder(home.path(), home.file("my brains"));
    EXPECT_EQ(blank.path, home.file("my brains"));
    EXPECT_TRUE(fs::is_directory(blank.path));
    EXPECT_NE(blank.notice.find("contains a blank"), std::string::npos) << blank.notice;
}

TEST(BrainFolderTest, AFolderThatCannotBeMadeGivesWayToTheHomeFolder)
{
    TempDir home;
    std::ofstream(home.file("plain")) << "a file, not a folder";
    // "plain" is a file, so "plain/sub" cannot be made; the notice quotes the full resolved path.
    const PreparedBrainFolder folder = PrepareBrainFolder(home.path(), "plain/sub");
    EXPECT_EQ(folder.path, home.path());
    EXPECT_NE(folder.notice.find("\"" + home.file("plain/sub") + "\" cannot be used"), std::string::npos)
        << folder.notice;
}

} // namespace
} // namespace korvane
