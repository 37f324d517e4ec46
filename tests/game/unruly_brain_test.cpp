// Brains that try the organiser's limits: memory held where a look between ticks misses it,
// a runaway allocation, diagnostics on standard error, and a daemon left behind.
#include "game/game_model_test.h"

#include <chrono>

namespace korvane::test {
namespace {

using Kind = GameOutcome::Kind;
using UnrulyBrainTest = GameModelTest;

TEST_F(UnrulyBrainTest, MemoryHeldSinceStartOrByAChildLosesTheFirstMove)
{
    // Both answer at once, before any tick of the clock: only a look at the move's arrival,
    // at the peak of the whole process tree, sees the memory.
    ScopedEnv hog("KORVANE_TEST_MEMHOG_MB", "48");
    settings.memoryLimitOn = true;
    settings.memoryLimitMB = 24;
    for (const char* brain : { "pbrain-test-memhog-start", "pbrain-test-memhog-child" }) {
        ASSERT_TRUE(Play(Between(brain, "pbrain-test-instant"))) << brain;
        const GameOutcome& outcome = Outcome();
        EXPECT_EQ(outcome.kind, Kind::Error) << brain;
        EXPECT_EQ(outcome.mover, 1) << brain;
        EXPECT_EQ(outcome.moves, 0) << brain;
        EXPECT_NE(outcome.errorText.find("  MEMERR "), std::string::npos) << outcome.errorText;
    }
}

TEST_F(UnrulyBrainTest, BrainFarOverItsLimitIsStoppedAtOnceAndLosesByMemory)
{
    // It would think for a minute holding four times its limit; the move limit is longer.
    ScopedEnv hog("KORVANE_TEST_MEMHOG_MB", "96");
    ScopedEnv delay("KORVANE_TEST_DELAY_MS", "60000");
    settings.memoryLimitOn = true;
    settings.memoryLimitMB = 24;
    settings.moveLimitS = 120;
    const auto began = std::chrono::steady_clock::now();
    ASSERT_TRUE(Play(Between("pbrain-test-memhog", "pbrain-test-instant"), 60000));
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(30));
    const GameOutcome& outcome = Outcome();
    EXPECT_EQ(outcome.kind, Kind::Error);
    EXPECT_EQ(outcome.mover, 1);
    EXPECT_NE(outcome.errorText.find("  MEMERR "), std::string::npos) << outcome.errorText;
    EXPECT_EQ(outcome.errorText.find("TIMEOUT"), std::string::npos) << outcome.errorText;
}

TEST_F(UnrulyBrainTest, StandardErrorIsNeverTakenForAnAnswer)
{
    // It writes "ERROR not ready" before its start answer and a move-like line before each
    // move; the game goes on to its natural end.
    ASSERT_TRUE(Play(Between("pbrain-test-stderr", "pbrain-test-instant")));
    EXPECT_TRUE(Outcome().kind == Kind::Five || Outcome().kind == Kind::Tie) << Outcome().errorText;
    EXPECT_GT(Outcome().moves, 8);
}

TEST_F(UnrulyBrainTest, DaemonOfABrainEndsWithItsGame)
{
    // The daemon sleeps in the home folder; the fixture's check after the test finds it there.
    ASSERT_TRUE(Play(Between("pbrain-test-daemon", "pbrain-test-instant")));
    game->Stop();
    EXPECT_TRUE(WaitUntil([&] { return ProcessesIn(home.path()) == 0; }, 10000));
}

} // namespace
} // namespace korvane::test
