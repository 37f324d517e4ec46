// A tournament tells why each game lost by a fault was lost: on its per-game line, in the error
// file, in the message log, and in the dialogue written beside the game's record.
#include "platform/ini_file.h"
#include "support/cli_process.h"
#include "support/test_support.h"

#include <filesystem>
#include <regex>
#include <gtest/gtest.h>

namespace korvane::test {
namespace {

namespace fs = std::filesystem;

// Each brain's counter of one column, as the state file keeps it.
int Counter(const std::string& stateFile, int brain, const char* key)
{
    IniFile state(stateFile);
    if (!state.Load())
        return -1;
    return state.ReadInteger("Hráč " + std::to_string(brain), key, -1);
}

TEST(LossReasonCliTest, EveryFaultIsToldWithItsReasonInItsColumnAndTheDialogueLiesBesideTheRecord)
{
    TempDir home;
    const CliResult run = RunCli({ "tournament", "--brains",
                                     "pbrain-test-instant,pbrain-test-crash,pbrain-test-hang,pbrain-test-garbage,"
                                     "pbrain-test-flood",
                                     "--games", "1", "--move-timeout", "1", "--memory", "off", "--dir", "T" },
        home.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string crash = "exited with status 3";
    // Only silence is a time-out, and its text names the limit and the tolerance it was given.
    const std::string hang = "no answer within 2000 ms (move limit 1000 ms + tolerance 1000 ms)";
    const std::string garbage = "answer \"hello world\" is not a move";
    const std::string flood = "output line longer than 1 MiB";
    EXPECT_NE(run.out.find("(error: pbrain-test-crash " + crash + ")"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("(timeout: pbrain-test-hang " + hang + ")"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("(error: pbrain-test-garbage " + garbage + ")"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("(error: pbrain-test-flood " + flood + ")"), std::string::npos) << run.out;
    const std::string errors = ReadBytes(home.file("T/Brondel.err"));
    const std::string messages = ReadBytes(home.file("T/KorvaneMsg.log"));
    for (const std::string& reason : { crash, hang, garbage, flood }) {
        EXPECT_NE(errors.find(" error: " + reason + ")"), std::string::npos) << errors;
        EXPECT_NE(messages.find(" error: " + reason + ")"), std::string::npos) << reason;
    }
    // Side 1 (the earlier brain) moves first: the crash loses all four of its games, the hang
    // the three it gets to move in, the garbage two, the flood one.
    const struct {
        int brain;
        int errors;
        int timeouts;
    } columns[] = { { 1, 0, 0 }, { 2, 4, 0 }, { 3, 0, 3 }, { 4, 2, 0 }, { 5, 1, 0 } };
    for (const auto& c : columns) {
        EXPECT_EQ(Counter(home.file("T/Brondel.trn"), c.brain, "ErrCount"), c.errors) << c.brain;
        EXPECT_EQ(Counter(home.file("T/Brondel.trn"), c.brain, "TOCOunt"), c.timeouts) << c.brain;
    }

    // Every game ends by a fault; each has its dialogue beside its record.
    int dialogues = 0;
    for (const auto& entry : fs::directory_iterator(home.file("T"))) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".log" || name == "KorvaneMsg.log")
            continue;
        ++dialogues;
        const std::string record = entry.path().string().substr(0, entry.path().string().size() - 4);
        EXPECT_TRUE(fs::exists(record)) << name << " lies beside its record";
        const std::string text = ReadBytes(entry.path().string());
        EXPECT_NE(text.find(" > START 20"), std::string::npos) << text;
        EXPECT_NE(text.find(" = lost: "), std::string::npos) << text;
    }
    EXPECT_EQ(dialogues, 10);
}

// A brain that answers every move at once still spends game time, and loses by it.
TEST(LossReasonCliTest, ShortThinksAddUpToAGameTimeOut)
{
    TempDir home;
    ScopedEnv delay("KORVANE_TEST_DELAY_MS", "150");
    const CliResult run = RunCli({ "game", "pbrain-test-slow", "pbrain-test-instant", "--game-timeout", "1",
                                     "--tolerance", "0", "--memory", "off" },
        home.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(LastLine(run.out).rfind("result: timeout winner=2", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("ms of game time, over the game limit 1000 ms + tolerance 0 ms"), std::string::npos)
        << run.out;
}

// A brain whose memory runs away at 100 MB/s is stopped before it has half as much again as
// its limit.
TEST(LossReasonCliTest, ARunawayBrainIsStoppedNearItsLimit)
{
    TempDir home;
    const CliResult run = RunCli({ "game", "pbrain-test-memgrow", "pbrain-test-instant", "--memory", "100" }, home.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(LastLine(run.out), "result: error winner=2 moves=0") << run.out;
    std::smatch figure;
    ASSERT_TRUE(std::regex_search(
        run.out, figure, std::regex("lost by error: pbrain-test-memgrow memory ([0-9]+) MB over the limit 100 MB\n")))
        << run.out;
    EXPECT_GT(std::stoi(figure[1]), 100);
    EXPECT_LE(std::stoi(figure[1]), 150);
}

// A brain that holds 300 MB loses by its memory under the start-up limit, with both figures,
// and plays under the limit competitions announce.
TEST(LossReasonCliTest, ABrainOfThreeHundredMegabytesPlaysUnderTodaysLimit)
{
    TempDir home;
    ScopedEnv hog("KORVANE_TEST_MEMHOG_MB", "300");
    ScopedEnv delay("KORVANE_TEST_DELAY_MS", "300");
    const CliResult strict = RunCli({ "game", "pbrain-test-memhog", "pbrain-test-instant" }, home.path());
    ASSERT_EQ(strict.exitCode, 0) << strict.err;
    EXPECT_EQ(LastLine(strict.out), "result: error winner=2 moves=0") << strict.out;
    // Far over its limit it is stopped at once, while it still grows: its figure is the one then.
    std::smatch figure;
    ASSERT_TRUE(std::regex_search(
        strict.out, figure, std::regex("lost by error: pbrain-test-memhog memory ([0-9]+) MB over the limit 80 MB\n")))
        << strict.out;
    EXPECT_GT(std::stoi(figure[1]), 80);
    const CliResult today = RunCli({ "game", "pbrain-test-memhog", "pbrain-test-instant", "--memory", "350" }, home.path());
    ASSERT_EQ(today.exitCode, 0) << today.err;
    EXPECT_EQ(LastLine(today.out).rfind("result: five", 0), 0u) << today.out;
}

TEST(LossReasonCliTest, AGameWonByFiveLeavesNoDialogue)
{
    TempDir home;
    const CliResult run
        = RunCli({ "tournament", "--brains", "pbrain-test-instant,pbrain-korvane", "--games", "1", "--dir", "T" }, home.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (const auto& entry : fs::directory_iterator(home.file("T")))
        EXPECT_TRUE(entry.path().extension() != ".log" || entry.path().filename() == "KorvaneMsg.log")
            << entry.path();
}

} // namespace
} // namespace korvane::test
