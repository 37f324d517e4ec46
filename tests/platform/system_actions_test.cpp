/*
 * Tests PowerOff, Beep and ProgramDirectory. The fixture makes a fresh temp directory for each
 * test. TearDown checks that no child is left running or unreaped, so each action must wait for
 * what it starts, and then removes the directory.
 */
#include "platform/system_actions.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace korvane {
namespace {

namespace fs = std::filesystem;

class SystemActionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "korvane-sys-XXXXXX").string();
        // mkdtemp fills in the XXXXXX in place in the writable buffer.
        m_dir = mkdtemp(pattern.data());
    }
    void TearDown() override
    {
        errno = 0;
        EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << "a child is left";
        EXPECT_EQ(errno, ECHILD);
        fs::remove_all(m_dir);
    }
    std::string m_dir;
};

TEST_F(SystemActionsTest, PowerOffRunsTheCommandWordsWithoutShell)
{
    // The stand-in for the power-off command records the words it was given.
    const std::string marker = m_dir + "/ran";
    const std::string script = m_dir + "/poweroff";
    // The script writes its arguments, joined by spaces, to the marker file.
    std::ofstream(script) << "#!/bin/sh\necho \"$@\" > '" << marker << "'\n";
    chmod(script.c_str(), 0755);

    // The blanks split the words, while $HOME and ";reboot" come through literally, so no shell
    // ever sees the line.
    PowerOff(script + "  now\t$HOME;reboot");
    // The file is read right after the call returns, so PowerOff must already have waited for the
    // command to finish.
    std::ifstream ran(marker);
    std::stringstream words;
    words << ran.rdbuf();
    EXPECT_EQ(words.str(), "now $HOME;reboot\n");
}

// Nothing to see but that each call returns and leaves no child behind (TearDown).
TEST_F(SystemActionsTest, PowerOffFailuresAreSilent)
{
    PowerOff("");
    PowerOff("   ");
    PowerOff(m_dir + "/missing now");
    PowerOff("no-such-poweroff-command");
}

TEST_F(SystemActionsTest, BeepWaitsAndRingsNoBellIntoAPipe)
{
    int fds[2];
    // The read end does not block, so an empty pipe makes the read below return -1 at once.
    ASSERT_EQ(pipe2(fds, O_CLOEXEC | O_NONBLOCK), 0);
    const int savedStderr = dup(STDERR_FILENO);
    // Stderr points at the pipe during the call, so any bell written to it can be found.
    dup2(fds[1], STDERR_FILENO);
    const auto start = std::chrono::steady_clock::now();
    Beep(880, 30);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    dup2(savedStderr, STDERR_FILENO);
    close(savedStderr);
    char buf[8];
    EXPECT_EQ(read(fds[0], buf, sizeof buf), -1) << "a bell went into the pipe";
    close(fds[0]);
    close(fds[1]);
    // A beep of 30 ms must keep the call busy for at least that long.
    EXPECT_GE(elapsed, std::chrono::milliseconds(30));
}

TEST(ProgramDirectoryTest, IsTheFolderOfTheTestProgram)
{
    // Both paths are made canonical before the comparison, so links or extra separators do not
    // matter.
    EXPECT_EQ(fs::canonical(ProgramDirectory()), fs::canonical(KORVANE_BIN_DIR));
}

} // namespace
} // namespace korvane
