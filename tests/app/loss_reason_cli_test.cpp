// A tournament tells why each game lost by a fault was lost: on its per-game line, in the error
// file, in the message log, and in the dialogue written beside the game's record.
#include "support/cli_process.h"
#include "support/test_support.h"

#include <filesystem>
#include <regex>
#include <gtest/gtest.h>

namespace korvane::test {
namespace {

namespace fs = std::filesystem;

TEST(LossReasonCliTest, EveryFaultIsToldWithItsReasonAndTheDialogueLiesBesideTheRecord)
{
    TempDir home;
    const CliResult run = RunCli({ "tournament", "--brains", "pbrain-test-instant,pbrain-test-crash,pbrain-test-hang",
                                     "--games", "1", "--move-timeout", "1", "--memory", "off", "--dir", "T" },
        home.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string crash = "exited with status 3";
    const std::string hang = "no answer within 1000 ms";
    EXPECT_NE(run.out.find("(timeout: pbrain-test-crash " + crash + ")"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("(timeout: pbrain-test-hang " + hang + ")"), std::string::npos) << run.out;
    const std::string errors = ReadBytes(home.file("T/Brondel.err"));
    const std::string messages = ReadBytes(home.file("T/KorvaneMsg.log"));
    for (const std::string& reason : { crash, hang }) {
        EXPECT_NE(errors.find(" error: " + reason + ")"), std::string::npos) << errors;
        EXPECT_NE(messages.find(" error: " + reason + ")"), std::string::npos) << reason;
    }

    // The three games: instant x crash, instant x hang, crash x hang; each lost by a fault.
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
        EXPECT_NE(text.find(" < OK"), std::string::npos) << text;
        EXPECT_NE(text.find(" = lost: "), std::string::npos) << text;
        EXPECT_TRUE(text.find(" = " + crash) != std::string::npos || text.find(" = stopped: " + hang) != std::string::npos)
            << text;
    }
    EXPECT_EQ(dialogues, 3);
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
