/*
 * Checks the time and memory labels and the game's clocks. It covers the time left told to the
 * side on move, how the move clock's tick interval follows painting and watched gauges, and how
 * out-of-time brains and humans are timed out. Times are fractions of a day, which Ms builds from
 * milliseconds. A TickCounter observer counts the clock's think ticks.
 */
#include "game/game_model_test.h"
#include "game/game_texts.h"
#include "platform/clock.h"
#include "players/human_player.h"

#include <algorithm>

namespace korvane::test {
namespace {

double Ms(double ms)
{
    return ms / MsPerDay;
}

TEST(GameTextsTest, TimeAndMemoryLabels)
{
    // 75340 ms gives 75.3 s, keeping the tenths of the seconds.
    EXPECT_EQ(ThinkLabelText(Ms(75340)), "75.3 s");
    EXPECT_EQ(ThinkLabelText(Ms(75040)), "75.0 s");
    EXPECT_EQ(ThinkLabelText(Ms(75999)), "75.9 s") << "tenths are cut, not rounded";
    EXPECT_EQ(ThinkLabelText(0), "0.0 s");
    // 1 h 2 min 5.5 s is 3725.5 s; without the hour it shows as 125.5 s.
    EXPECT_EQ(GameTimeLabelText(Ms(((1 * 60 + 2) * 60 + 5) * 1000 + 500)), "125.5 s")
        << "hours are not shown";
    EXPECT_EQ(GameTimeLabelText(Ms(59999)), "59.9 s");
    // Values up to 1024 kB stay in kB. Above that, 1536 / 1024 shows as 1.5 MB, 2048 as 2 MB, and
    // 1030 / 1024, about 1.006, as 1.01 MB.
    for (auto [kb, text] : { std::pair { 0u, "0 kB" }, { 800u, "800 kB" }, { 1024u, "1024 kB" },
             { 1536u, "1.5 MB" }, { 2048u, "2 MB" }, { 1030u, "1.01 MB" } })
        EXPECT_EQ(MemoryLabelText(kb), text) << kb;
}

using GameTimeTest = GameModelTest;

TEST_F(GameTimeTest, GameTimeLeftIsWhatTheSideToMoveIsTold)
{
    settings.gameLimitOn = true;
    settings.gameLimitS = 180;
    settings.halfTimeForFirst = true;
    game->SetSettings(settings);
    EXPECT_EQ(game->GameTimeLeft(), 0) << "no player on move";
    game->CreatePlayer(1, "HOMO-first");
    game->CreatePlayer(2, "HOMO-second");
    game->CurPlayerIndex = 1;
    // With halfTimeForFirst, the first side is told half of 180 s, which is 90000 ms.
    EXPECT_EQ(game->GameTimeLeft(), 90000);
    // The file brains read it from the time-out file.
    game->WriteBoardFiles();
    // The second line of the time-out file carries the same 90000.
    EXPECT_EQ(ReadBytes(home.file("TimeOuts.dat")), "5\r\n90000\r\n");
    game->CurPlayerIndex = 2;
    EXPECT_EQ(game->GameTimeLeft(), 180000);
    // Half the time is only told: both sides are held to the whole limit.
    EXPECT_EQ(game->PlayerOf(1)->GetGameLimit(), 180000);
    EXPECT_EQ(game->PlayerOf(2)->GetGameLimit(), 180000);

    settings.gameLimitOn = false;
    game->SetSettings(settings);
    // With no game limit, the side is told the largest 32-bit int.
    EXPECT_EQ(game->GameTimeLeft(), 2147483647);
    game->FreePlayers();
    // Once the players are freed, there is again no side on move.
    EXPECT_EQ(game->GameTimeLeft(), 0);
}

TEST_F(GameTimeTest, SwitchingPaintingOffDelaysTheNextTickOnly)
{
    const auto paint = [&](bool on) {
        settings.paint = on;
        game->SetSettings(settings);
        return game->MoveClockInterval();
    };
    // Ticks come every 1000 ms without painting and every 100 ms with it.
    EXPECT_EQ(paint(false), 1000);
    EXPECT_EQ(paint(true), 100);
    EXPECT_EQ(paint(false), 1000);
    game->onMoveClockTick();
    // After one tick the interval is back to 100 ms, so switching painting off lengthens only that
    // tick.
    EXPECT_EQ(game->MoveClockInterval(), 100);
    settings.moveLimitS = 7;
    EXPECT_EQ(paint(false), 100) << "another change while painting stays off";
}

// Counts the move clock's ticks that looked at a think.
struct TickCounter : GameObserver {
    void onThinkTick(int, double, std::int32_t) override { ++ticks; }
    int ticks = 0;
};

TEST_F(GameTimeTest, UnwatchedClockTicksRarelyButTimesOutAtTheDeadline)
{
    // Both limits put the deadline at 1.6 s: between the idle ticks at 1.5 s and 2.5 s, so a
    // clock that only ticked once a second would find the brain out of time 0.9 s late.
    struct Case {
        bool gaugesShown;
        bool gameLimit;
    };
    // Three cases: unwatched with only a move limit, unwatched with the game limit, and watched
    // with only a move limit.
    for (const Case c : { Case { false, false }, Case { false, true }, Case { true, false } }) {
        SCOPED_TRACE(
            testing::Message() << "gauges " << c.gaugesShown << ", game limit " << c.gameLimit);
        settings.thinkGaugesShown = c.gaugesShown;
        settings.toleranceMs = 600;
        // A 1 s limit plus 600 ms of tolerance sets the 1.6 s deadline. The 30 s move limit leaves
        // the game limit as the one that applies.
        settings.moveLimitS = c.gameLimit ? 30 : 1;
        settings.gameLimitOn = c.gameLimit;
        settings.gameLimitS = 1;
        TickCounter counter;
        game->AddObserver(&counter);
        const std::size_t before = recorder.outcomes.size();
        // pbrain-test-hang gives side 1 no answer, so side 1 is the one timed out.
        ASSERT_TRUE(Play(Between("pbrain-test-hang", "pbrain-test-instant")));
        game->RemoveObserver(&counter);
        ASSERT_EQ(recorder.outcomes.size(), before + 1);
        const GameOutcome& outcome = Outcome();
        EXPECT_EQ(outcome.kind, GameOutcome::Kind::Timeout);
        EXPECT_EQ(outcome.mover, 1);
        const double thinkMs = outcome.sides[1].thinkTime * MsPerDay;
        EXPECT_GT(thinkMs, 1400)
            << "not before the deadline (less the brain's start, with the game limit)";
        EXPECT_LT(thinkMs, 2400) << "the tick at the deadline came";
        if (c.gaugesShown)
            EXPECT_GT(counter.ticks, 5) << "a watched think is ticked every 100 ms";
        else
            EXPECT_LE(counter.ticks, 3) << "first tick, one idle tick, the deadline";
    }
}

TEST_F(GameTimeTest, HumanOutOfTimeIsTimedOutAtEveryTickAndLosesOnTheClick)
{
    settings.moveLimitS = 1;
    settings.toleranceMs = 0;
    Start(Between("HOMO-first", "pbrain-test-instant"));
    // The human game opens with a single notice asking for the OK click.
    EXPECT_EQ(recorder.notices, std::vector<std::string> { "Press \"OK\" to start game" });
    const auto timeouts = [&] {
        return std::count(recorder.reports.begin(), recorder.reports.end(), "OnTimeoutEvent");
    };
    // Three timeout reports and no outcome show that the human is timed out at each tick while the
    // game waits.
    ASSERT_TRUE(WaitUntil([&] { return timeouts() >= 3; }, 10000));
    EXPECT_TRUE(recorder.outcomes.empty()) << "the game waits for the click";

    game->HumanClick(10, 10);
    ASSERT_TRUE(WaitUntil([&] { return !recorder.outcomes.empty(); }, 5000));
    const GameOutcome& outcome = Outcome();
    EXPECT_EQ(outcome.kind, GameOutcome::Kind::Timeout);
    EXPECT_EQ(outcome.mover, 1);
    EXPECT_EQ(outcome.winner, 2);
    EXPECT_EQ(outcome.errorText.rfind("HumanPlayer (Err AI \"HOMO-first\"", 0), 0u)
        << outcome.errorText;
    EXPECT_NE(outcome.errorText.find("  TIMEOUT "), std::string::npos) << outcome.errorText;
    EXPECT_EQ(recorder.notices.back(), "HOMO-first Time Expired");
    // The late click places no stone.
    EXPECT_TRUE(recorder.stones.empty());
    EXPECT_TRUE(game->IsFreeCell(10, 10));
}

TEST_F(GameTimeTest, HumanClickInTimeIsPlayed)
{
    Start(Between("HOMO-first", "pbrain-test-instant"));
    // A click before the wait begins is not a move.
    const auto* human = dynamic_cast<HumanPlayer*>(game->PlayerOf(1));
    ASSERT_NE(human, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return human->WaitingForClick(); }, 5000));
    game->HumanClick(10, 10);
    ASSERT_TRUE(WaitUntil([&] { return recorder.stones.size() >= 2; }, 5000));
    EXPECT_EQ(recorder.stones[0].x, 10);
    EXPECT_EQ(recorder.stones[0].y, 10);
    EXPECT_EQ(recorder.stones[0].side, 1);
    EXPECT_EQ(recorder.stones[1].side, 2) << "the brain answered";
    EXPECT_TRUE(recorder.errors.empty());
    game->Stop();
}

} // namespace
} // namespace korvane::test
