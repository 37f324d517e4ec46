/*
 * Checks how a brain name becomes a program path and how a failed lookup is explained. Each test
 * builds its files in a temporary folder, and PATH is set to /nonexistent so lookups depend on
 * that folder. ResolveBrainExecutable accepts a file starting with the Windows program header even
 * without an execute bit, while ResolveExecutable does not. DescribeMissingBrain gives a different
 * message for a file that cannot run, a folder, a name found nowhere and an empty name.
 * BuildLaunchArgv puts the given runner in front of a Windows program.
 */
#include "platform/command_line.h"

#include "support/test_support.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace korvane {
namespace {

namespace fs = std::filesystem;
using test::ScopedEnv;
using test::TempDir;

void WriteFile(const std::string& path, const std::string& bytes, bool executable)
{
    // The stream is a temporary, so it is closed and flushed before the permissions are set on the
    // next line.
    std::ofstream(path, std::ios::binary) << bytes;
    fs::permissions(path, executable ? fs::perms(0755) : fs::perms(0644));
}

// A Windows program copied without its execute bit is still a brain; anything else that cannot
// run is named with what is wrong with it.
TEST(BrainLookupTest, WindowsProgramsNeedNoExecuteBitAndOtherFilesSayWhyTheyCannotRun)
{
    TempDir home;
    WriteFile(home.file("win.exe"), std::string("MZ\x90\0", 4), false);
    WriteFile(home.file("text"), "#!/bin/sh\n", false);
    WriteFile(home.file("runs"), "#!/bin/sh\n", true);
    fs::create_directories(home.file("folder"));
    // PATH is replaced only for this test's scope, so a program of the same name elsewhere on the
    // machine cannot match.
    ScopedEnv path("PATH", "/nonexistent");

    EXPECT_EQ(ResolveBrainExecutable("win.exe", home.path()), home.file("win.exe"));
    EXPECT_EQ(ResolveExecutable("win.exe", home.path()), "") << "other programs still need the bit";
    EXPECT_EQ(ResolveBrainExecutable("runs", home.path()), home.file("runs"));
    EXPECT_EQ(ResolveBrainExecutable("text", home.path()), "");
    EXPECT_EQ(ResolveBrainExecutable("folder", home.path()), "");

    EXPECT_EQ(DescribeMissingBrain("text", home.path()),
        home.file("text") + " cannot run: it has no execute bit and is not a Windows program");
    EXPECT_EQ(DescribeMissingBrain("folder", home.path()), home.file("folder") + " is a folder, not a program");
    EXPECT_EQ(DescribeMissingBrain("missing", home.path()), "'missing' is not in " + home.path() + " nor on the PATH");
    EXPECT_EQ(DescribeMissingBrain("", home.path()), "an empty brain name");
}

TEST(BrainLookupTest, WindowsProgramsGoThroughTheRunnerWhateverTheirBits)
{
    TempDir home;
    WriteFile(home.file("win.exe"), std::string("MZ\x90\0", 4), false);
    const std::vector<std::string> argv = BuildLaunchArgv(home.file("win.exe"), { "-x" }, "wine");
    EXPECT_EQ(argv, (std::vector<std::string> { "wine", home.file("win.exe"), "-x" }));
}

} // namespace
} // namespace korvane
