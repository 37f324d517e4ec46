/*
 * Plays whole games through the GameModelTest fixture with test brains that answer wrongly, hang,
 * or overrun their time or memory, and checks how each loss is recorded. Each test first sets the
 * settings and the environment variables, then calls Play or Start. It then reads the result from
 * Outcome(), from the recorder's stones, errors and reports, and from the game's player slots and
 * memory peaks. The error text is checked either whole or as parts found in order, and its "error:
 * " field must always hold the outcome's loss reason.
 */
#include "game/game_model_test.h"
#include "platform/clock.h"

#include <algorithm>
#include <regex>

namespace korvane::test {
namespace {

using Kind = GameOutcome::Kind;

using MoveErrorTest = GameModelTest;

// The number that follows a marker such as "TIMEOUT " in an error text; -1 without one.
long NumberAfter(const std::string& text, const std::string& marker)
{
    // With no marker the result is -1. Otherwise std::stol parses the digits right after the
    // marker and stops at the first non-digit, so "  TIMEOUT 3  TAH" gives 3. If no digit follows,
    // std::stol throws, and gtest counts that as a failure.
    const auto at = text.find(marker);
    return at == std::string::npos ? -1 : std::stol(text.substr(at + marker.size()));
}

TEST_F(MoveErrorTest, OccupiedCellLosesWithTheWholeErrorText)
{
    // The labels 3, 5, 2 come back in the text as "Hra 3,5" and "Partie č. 2". The occupied brain
    // sits in seat 2, so it is the mover and seat 1 wins.
    GameStart start = Between("pbrain-test-instant", "pbrain-test-occupied");
    start.labels = GameLabels { 3, 5, 2 };
    ASSERT_TRUE(Play(start));
    const GameOutcome& outcome = Outcome();
    EXPECT_EQ(outcome.kind, Kind::Error);
    EXPECT_EQ(outcome.winner, 1);
    EXPECT_EQ(outcome.mover, 2);
    // Only the first brain's stone is recorded, and the second brain's move landed on it. That is
    // why the same coordinates appear twice in the expected text: once in the error message and
    // once after TAH.
    ASSERT_EQ(recorder.stones.size(), 1u);
    const PlacedStone& taken = recorder.stones[0];
    EXPECT_EQ(outcome.errorText,
        "PipePlayer (Err AI \"pbrain-test-occupied\"   Hra 3,5  Proti AI "
        "\"pbrain-test-instant\"  "
        "Partie č. 2   error: move ["
            + std::to_string(taken.x) + "," + std::to_string(taken.y) + "] is on a taken cell)  TAH ["
            + std::to_string(taken.x) + "," + std::to_string(taken.y) + "]");
    ASSERT_EQ(recorder.errors.size(), 1u);
    EXPECT_EQ(recorder.errors[0], outcome.errorText) << "the error file's line";
    EXPECT_NE(std::find(recorder.reports.begin(), recorder.reports.end(), outcome.errorText),
        recorder.reports.end());
    // The winner of a game lost on move 2 is credited as the starting side.
    EXPECT_EQ(game->PlayerSlots[1].P1Win, 1);
    // Seat 2 is credited with no win in either column.
    EXPECT_EQ(game->PlayerSlots[2].P1Win + game->PlayerSlots[2].P2Win, 0);
    EXPECT_EQ(game->PlayerOf(1), nullptr) << "the players are released";
    EXPECT_EQ(game->PlayerOf(2), nullptr);
}

// The expected result of one bad answer. mover is the seat that erred, and the winner is expected
// to be the other seat.
struct ErrorCase {
    std::string first;
    std::string second;
    Kind kind;
    int mover;
    std::vector<std::string> parts; // found in this order in the error text
    std::string reason; // the outcome's reason, also the error text's "error: " field
};

TEST_F(MoveErrorTest, EveryWrongAnswerLosesTheGame)
{
    // Plan wraps a move list into a brain; the first case's brain shows up in the text as
    // "pbrain-plan moves:0,19;25,3", and its second move is off the board. Cases in which no move
    // was made expect TAH [-1,-1].
    const ErrorCase cases[] = {
        { Plan("0,19;25,3"), "pbrain-test-instant", Kind::Error, 1,
            { "PipePlayer (Err AI \"pbrain-plan moves:0,19;25,3\"", "  TAH [25,3]" },
            "move [25,3] is off the board" },
        { "pbrain-test-instant", Plan("4,4;-3,5"), Kind::Error, 2,
            { "Hra 0,1  Proti AI \"pbrain-test-instant\"", "  TAH [-3,5]" }, "move [-3,5] is off the board" },
        { "pbrain-test-nomove", "pbrain-test-instant", Kind::Error, 1,
            { "Err AI \"pbrain-test-nomove\"", "  TAH [-1,-1]" }, "move [-1,-1] is off the board" },
        // A brain that never started has nothing to answer; the reason is the start's.
        { "pbrain-test-instant", "pbrain-test-refuse-start", Kind::Error, 2,
            { "PipePlayer (Err AI \"pbrain-test-refuse-start\"", "  TAH [-1,-1]" },
            "Brain error at start: \"ERROR no\"" },
        { "pbrain-test-instant", "pbrain-missing", Kind::Error, 2, { "  TAH [-1,-1]" },
            "could not be started: 'pbrain-missing' is not in " + home.path() + " nor on the PATH" },
        { "filetest-noanswer", "pbrain-test-instant", Kind::Error, 1,
            { "FilePlayer (Err AI \"filetest-noanswer\"", "  TAH [-1,-1]" }, "wrote no answer" },
        { "filetest-bad", "pbrain-test-instant", Kind::Error, 1, { "  TAH [-1,-1]" },
            "answer \"10;10\" is not a move" },
        // A brain that breaks the dialogue has erred, with its reason: only silence is a time-out.
        { "pbrain-test-instant", "pbrain-test-crash", Kind::Error, 2,
            { "Err AI \"pbrain-test-crash\"", "  TAH [-1,-1]" }, "exited with status 3" },
        { "pbrain-test-garbage", "pbrain-test-instant", Kind::Error, 1,
            { "Err AI \"pbrain-test-garbage\"", "  TAH [-1,-1]" }, "answer \"hello world\" is not a move" },
        { "pbrain-test-instant", "pbrain-test-flood", Kind::Error, 2, { "  TAH [-1,-1]" },
            "output line longer than 1 MiB" },
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.first + " against " + c.second);
        ASSERT_TRUE(Play(Between(c.first, c.second)));
        const GameOutcome& outcome = Outcome();
        EXPECT_EQ(outcome.kind, c.kind) << OutcomeKindText(outcome.kind);
        EXPECT_EQ(outcome.mover, c.mover);
        // The seats are 1 and 2, so 3 - mover is the other seat.
        EXPECT_EQ(outcome.winner, 3 - c.mover);
        std::size_t at = 0;
        for (const std::string& part : c.parts) {
            // at carries the position of the previous match into the next search, so the parts
            // must occur in the listed order. After a miss at is npos, so every later find returns
            // npos and fails as well.
            at = outcome.errorText.find(part, at);
            EXPECT_NE(at, std::string::npos) << "\"" << part << "\" in " << outcome.errorText;
        }
        EXPECT_EQ(outcome.lossReason, c.reason);
        // The reason is searched as " error: <reason>)", so it has to close the bracketed player
        // part; appearing anywhere else in the text does not count.
        EXPECT_NE(outcome.errorText.find(" error: " + c.reason + ")"), std::string::npos) << outcome.errorText;
        EXPECT_EQ(recorder.errors.back(), outcome.errorText);
        EXPECT_EQ(game->PlayerOf(1), nullptr);
    }
}

TEST_F(MoveErrorTest, HangingBrainTimesOutWithTheSecondsOfItsThink)
{
    // A 1 s move limit plus 200 ms of tolerance gives the 1200 ms threshold quoted in the loss
    // reason.
    settings.moveLimitS = 1;
    settings.toleranceMs = 200;
    ASSERT_TRUE(Play(Between("pbrain-test-instant", "pbrain-test-hang")));
    const GameOutcome& outcome = Outcome();
    EXPECT_EQ(outcome.kind, Kind::Timeout);
    EXPECT_EQ(outcome.winner, 1);
    EXPECT_EQ(outcome.mover, 2);
    EXPECT_NE(std::find(recorder.reports.begin(), recorder.reports.end(), "OnTimeoutEvent"),
        recorder.reports.end());
    // The whole seconds of the think as the last tick measured them: past the limit, and not
    // more than the think that was charged when the move came.
    EXPECT_EQ(outcome.lossReason, "no answer within 1200 ms (move limit 1000 ms + tolerance 200 ms)");
    EXPECT_NE(outcome.errorText.find(" error: " + outcome.lossReason + ")"), std::string::npos) << outcome.errorText;
    const long seconds = NumberAfter(outcome.errorText, "  TIMEOUT ");
    EXPECT_GE(seconds, 1) << outcome.errorText;
    // thinkTime times MsPerDay is milliseconds, so dividing by 1000 gives whole seconds. For
    // example, a charged think of 1230 ms allows a TIMEOUT figure of exactly 1.
    EXPECT_LE(seconds, long(outcome.sides[2].thinkTime * MsPerDay / 1000));
    // The late move is charged to the think time but is no one's longest think.
    EXPECT_EQ(outcome.sides[2].moves, 0);
    EXPECT_GT(outcome.sides[2].thinkTime * MsPerDay, 1200);
    EXPECT_EQ(outcome.sides[2].maxThink, 0);
}

TEST_F(MoveErrorTest, GameTimeRunsOutOverSeveralMoves)
{
    // Thinks longer than the first tick of the move clock, so that every think is watched.
    ScopedEnv delay("KORVANE_TEST_DELAY_MS", "700");
    // The 10 s move limit cannot be reached here; only the 1 s game limit can. At 700 ms a think,
    // the first move fits (700 ms), and the second brings the total to about 1400 ms, past the
    // limit.
    settings.moveLimitS = 10;
    settings.toleranceMs = 100;
    settings.gameLimitOn = true;
    settings.gameLimitS = 1;
    ASSERT_TRUE(Play(Between("pbrain-test-instant", "pbrain-test-slow")));
    const GameOutcome& outcome = Outcome();
    EXPECT_EQ(outcome.kind, Kind::Timeout);
    EXPECT_EQ(outcome.mover, 2);
    EXPECT_GE(outcome.sides[2].moves, 1) << "the first think fits in the game time";
    EXPECT_NE(outcome.errorText.find("  TIMEOUT "), std::string::npos) << outcome.errorText;
    EXPECT_GT(game->PlayerSlots[2].GameTime * MsPerDay, 1000)
        << "the time used is past the game limit";
}

TEST_F(MoveErrorTest, MemoryOverrunLosesALegalMoveWithThePeakInKilobytes)
{
    // The brain holds 40 MB against a 16 MB limit, and the 800 ms delay gives the watch time to
    // see this during the think.
    ScopedEnv hog("KORVANE_TEST_MEMHOG_MB", "40");
    ScopedEnv delay("KORVANE_TEST_DELAY_MS", "800");
    settings.memoryLimitOn = true;
    settings.memoryLimitMB = 16;
    ASSERT_TRUE(Play(Between("pbrain-test-instant", "pbrain-test-memhog")));
    const GameOutcome& outcome = Outcome();
    EXPECT_EQ(outcome.kind, Kind::Error);
    EXPECT_EQ(outcome.mover, 2);
    // The text must end with TAH [-1,-1] followed by the MEMERR peak in kB, because the brain's
    // legal move is not recorded.
    EXPECT_TRUE(
        std::regex_search(outcome.errorText, std::regex("  TAH \\[-1,-1\\]  MEMERR [0-9]+ kB$")))
        << outcome.errorText;
    // 16 MB is 16 * 1024 = 16384 kB, and the reported peak must exceed it. The loss reason repeats
    // the peak in whole MB.
    EXPECT_GT(NumberAfter(outcome.errorText, "  MEMERR "), 16 * 1024);
    std::smatch figure;
    ASSERT_TRUE(std::regex_match(outcome.lossReason, figure, std::regex("memory ([0-9]+) MB over the limit 16 MB")))
        << outcome.lossReason;
    EXPECT_GT(std::stoi(figure[1]), 16);
    EXPECT_NE(outcome.errorText.find(" error: " + outcome.lossReason + ")"), std::string::npos);
    // Peaks are kept per seat: the hog's is above the limit, and the instant brain's stays below
    // it.
    EXPECT_GT(game->MaxMemoryKB[2], 16 * 1024);
    EXPECT_LT(game->MaxMemoryKB[1], 16 * 1024);
}

TEST_F(MoveErrorTest, MemoryIsNotWatchedWithTheLimitOff)
{
    ScopedEnv hog("KORVANE_TEST_MEMHOG_MB", "40");
    ScopedEnv delay("KORVANE_TEST_DELAY_MS", "800");
    settings.memoryLimitOn = false;
    settings.memoryLimitMB = 16;
    // Start is used instead of Play, so the game keeps going until the test has seen two stones;
    // the test then stops it itself.
    Start(Between("pbrain-test-memhog", Plan("0,0")));
    ASSERT_TRUE(WaitUntil([&] { return recorder.stones.size() >= 2; }, 10000));
    game->Stop();
    // The streamed front() is evaluated only when the expectation fails, that is, only when errors
    // is not empty.
    EXPECT_TRUE(recorder.errors.empty()) << recorder.errors.front();
    // With the limit off nothing is measured, so seat 1's peak stays at zero even though that
    // brain holds 40 MB.
    EXPECT_EQ(game->MaxMemoryKB[1], 0);
}

} // namespace
} // namespace korvane::test
