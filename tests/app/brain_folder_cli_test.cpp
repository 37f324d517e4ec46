#include "support/cli_process.h"
#include "support/test_support.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace korvane::test {
namespace {

// A brain that splits its input at blanks reads every piece of "INFO folder" beyond the first as
// a command of its own and answers ERROR to it; the folder it is told has no blank, so it plays.
TEST(BrainFolderCliTest, ABrainThatSplitsLinesAtBlanksPlaysNormally)
{
    TempDir home;
    CliResult run = RunCli({ "game", "pbrain-test-strict", "pbrain-test-instant" }, home.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string result = LastLine(run.out);
    EXPECT_TRUE(result.rfind("result: five", 0) == 0 || result.rfind("result: tie", 0) == 0) << result;
    EXPECT_TRUE(std::filesystem::is_directory(home.file("BrainData")));
    EXPECT_EQ(run.err.find("contains a blank"), std::string::npos) << run.err;
}

TEST(BrainFolderCliTest, AFolderWithABlankIsToldAtStartAndTripsSuchABrain)
{
    TempDir home;
    std::ofstream(home.file("Brondel.cfg")) << "[General]\r\nBrainFolder=brain data\r\n";
    CliResult run = RunCli({ "game", "pbrain-test-strict", "pbrain-test-instant" }, home.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("\"" + home.file("brain data") + "\" contains a blank"), std::string::npos) << run.err;
    EXPECT_EQ(LastLine(run.out).rfind("result: error winner=2", 0), 0u) << run.out;
}

} // namespace
} // namespace korvane::test
