// korvane-cli position: the board of a position, its winner and black's forbidden points.

#include "support/cli_process.h"

#include <gtest/gtest.h>

namespace korvane::test {
namespace {

    TEST(PositionCommand, PrintsTheBoardTheWinnerAndBlacksForbiddenPoints)
    {
        // Black's twos on row 8 and column h meet at h8 ([7,7]): a double three.
        const CliResult run = RunCli(
            { "position", "--board-size", "15", "--rule", "renju", "--moves", "f8 a1 g8 a3 h6 a5 h7 a7" });
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE(run.out.find("to move: black"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("result: not won"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("\n7,7 double three\n"), std::string::npos) << run.out;
        const CliResult won = RunCli({ "position", "--board-size", "15", "--rule", "standard", "--moves",
            "0,0, 0,5, 1,0, 1,5, 2,0, 2,5, 3,0, 3,5, 4,0" });
        ASSERT_EQ(won.exitCode, 0) << won.err;
        EXPECT_NE(won.out.find("result: black wins by five at [11,7]"), std::string::npos) << won.out;
        const CliResult bad = RunCli({ "position", "--board-size", "15", "--moves", "h8 h8" });
        EXPECT_EQ(bad.exitCode, 2);
        EXPECT_NE(bad.err.find("repeats a point"), std::string::npos) << bad.err;
    }

} // namespace
} // namespace korvane::test
