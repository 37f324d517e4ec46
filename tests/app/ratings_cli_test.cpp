// The headless end report gives each brain's Elo to the field and each pair's likelihood of
// superiority, from a tournament whose results are known in advance.
#include "support/cli_process.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <regex>

namespace korvane::test {
namespace {

// The instant brain wins all its games; the crashing brain and the one that answers "-1,-1"
// lose theirs at their first move, so each wins the game of their match the other starts.
// instant: 4 of 4, Elo +inf. The others: 1 win, 3 losses: p = 0.25, Elo = -400 log10(3) = -190.8,
// the interval reaches 0: no finite margin. LOS instant over crash: W 2, L 0:
// 0.5 (1 + erf(2 / sqrt(4))) = 0.9214; crash over nomove: W 1, L 1: 0.5.
TEST(RatingsCliTest, TheEndReportGivesEloAndLikelihoodOfSuperiority)
{
    TempDir home;
    const CliResult run = RunCli(
        { "tournament", "--brains", "pbrain-test-instant,pbrain-test-crash,pbrain-test-nomove", "--games", "2", "--dir", "T" },
        home.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string& out = run.out;
    for (const char* pattern : { "\npbrain-test-instant +4 +100.0 % +\\+inf\n", "\npbrain-test-crash +4 +25.0 % +-191 ± inf\n",
             "\npbrain-test-nomove +4 +25.0 % +-191 ± inf\n", "\npbrain-test-instant +92.1 % +92.1 %\n",
             "\npbrain-test-crash +7.9 % +50.0 %\n", "\npbrain-test-nomove +7.9 % +50.0 %\n" })
        EXPECT_TRUE(std::regex_search(out, std::regex(pattern))) << pattern << " in\n" << out;
}

} // namespace
} // namespace korvane::test
