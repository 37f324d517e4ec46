// --reuse-brains: each brain of a match starts once and is sent RESTART between games; a brain
// that does not answer OK is started anew for every later game, one that crashed between games
// is started anew once; the results are those of a run that starts every brain for every game.
#include "support/cli_process.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <vector>

namespace korvane::test {
namespace {

// How many times each test brain started, from the lines they append to the start log.
std::map<std::string, int> Starts(const std::string& path)
{
    std::map<std::string, int> starts;
    std::istringstream in(ReadBytes(path));
    std::string name, pid;
    while (in >> name >> pid)
        ++starts[name];
    return starts;
}

// results.csv without the columns of times and memory, which differ from run to run.
std::vector<std::string> GameColumns(const std::string& path)
{
    std::vector<std::string> lines;
    std::istringstream in(ReadBytes(path));
    for (std::string line; std::getline(in, line);) {
        std::size_t cut = line.size();
        for (int field = 0; field < 4 && cut != std::string::npos; ++field)
            cut = line.rfind(',', cut - 1);
        lines.push_back(line.substr(0, cut));
    }
    EXPECT_GT(lines.size(), 1u) << path;
    return lines;
}

struct ReuseCase {
    const char* kept; // the brain whose RESTART is tested
    // Its starts in six games: once when it answers OK; for every game when it refused (once
    // asked, never again) or crashed (asked again each time).
    int keptStarts;
    const char* logged; // what the message file says of it; empty: nothing
};

TEST(ReuseBrainsCliTest, BrainsStartOncePerMatchAndFallBackWhenRestartFails)
{
    const ReuseCase cases[] = {
        { "pbrain-test-lf", 1, "" },
        { "pbrain-test-norestart", 6,
            "answered RESTART with \"UNKNOWN\"; started anew for every later game" },
        { "pbrain-test-restart-crash", 6, "ended between games" },
    };
    for (const ReuseCase& c : cases) {
        TempDir home;
        ScopedEnv log("KORVANE_TEST_START_LOG", home.file("starts.txt"));
        const QStringList brains { "--brains", QString("pbrain-test-instant,") + c.kept, "--games",
            "6" };
        const CliResult run = RunCli(
            QStringList { "tournament", "--reuse-brains", "--dir", "R" } + brains, home.path());
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const auto starts = Starts(home.file("starts.txt"));
        EXPECT_EQ(starts.at("pbrain-test-instant"), 1) << c.kept;
        EXPECT_EQ(starts.at(c.kept), c.keptStarts) << c.kept;
        const std::string messages = ReadBytes(home.file("R/KorvaneMsg.log"));
        if (*c.logged) {
            EXPECT_NE(messages.find(c.logged), std::string::npos) << c.kept << "\n" << messages;
        }

        // The same games without reuse: the same results line by line.
        const CliResult plain
            = RunCli(QStringList { "tournament", "--dir", "P" } + brains, home.path());
        ASSERT_EQ(plain.exitCode, 0) << plain.err;
        EXPECT_EQ(GameColumns(home.file("R/results.csv")), GameColumns(home.file("P/results.csv")))
            << c.kept;
    }
}

// Split into game pairs by --parallel, a match keeps its brains from one game pair to the next
// of the same worker: each brain starts at most once in each of the two workers, not once in
// every game pair (that the results equal one organiser's is shown by the link's tests).
TEST(ReuseBrainsCliTest, GamePairsOfOneMatchShareTheWorkersBrains)
{
    TempDir home;
    ScopedEnv log("KORVANE_TEST_START_LOG", home.file("starts.txt"));
    const QStringList brains { "--brains", "pbrain-test-instant,pbrain-test-lf", "--games", "12",
        "--reuse-brains" };
    const CliResult run = RunCli(
        QStringList { "tournament", "--parallel", "2", "--dir", "R" } + brains, home.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto starts = Starts(home.file("starts.txt"));
    EXPECT_EQ(starts.size(), 2u);
    for (const auto& [name, count] : starts) {
        EXPECT_GE(count, 1) << name;
        EXPECT_LE(count, 2) << name;
    }
    EXPECT_NE(run.out.find("tournament finished: 12 games"), std::string::npos) << run.out;
}

} // namespace
} // namespace korvane::test
