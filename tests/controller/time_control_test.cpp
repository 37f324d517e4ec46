/*
 * Checks how time limits flow from the form's controls into the game: the gauges' maxima, the game
 * time left for each side, and the move clock's tick interval. Also checks the RAM gauge, the
 * format of the tournament clock, and the think-time labels and gauge, which fill in once a game
 * between a person and a brain is under way.
 */
#include "platform/clock.h"
#include "support/game_fixture.h"

#include <regex>

namespace korvane::test {
namespace {

using TimeControlTest = ControllerTest;

TEST_F(TimeControlTest, LimitControlsReachTheGameAndItsGauges)
{
    auto& c = form->controls;
    c.toleranceEdit.setValue(300);
    c.moveLimitEdit.setValue(7);
    c.gameLimitBox.setChecked(true);
    c.gameLimitEdit.setValue(180);
    c.halfTimeBox.setChecked(true);
    // 7 s plus 300 ms of tolerance gives 7300.
    EXPECT_EQ(c.firstThinkGauge.maxValue(), 7300);
    EXPECT_EQ(c.secondGameTimeGauge.maxValue(), 180000);
    EXPECT_TRUE(c.gameLimitEdit.enabled());

    Game& game = form->game();
    EXPECT_EQ(game.Settings().moveLimitS, 7);
    EXPECT_EQ(game.Settings().toleranceMs, 300);
    // With no player on move, no game time is left.
    EXPECT_EQ(game.GameTimeLeft(), 0) << "no player on move";
    game.CreatePlayer(1, "HOMO-first");
    game.CreatePlayer(2, "HOMO-second");
    game.CurPlayerIndex = 1;
    // With half time ticked, side 1 gets half of the 180 s game limit and side 2 the full limit.
    EXPECT_EQ(game.GameTimeLeft(), 90000);
    game.CurPlayerIndex = 2;
    EXPECT_EQ(game.GameTimeLeft(), 180000);
    c.gameLimitBox.setChecked(false);
    EXPECT_FALSE(c.gameLimitEdit.enabled());
    // With the game limit off, the time left is the largest int.
    EXPECT_EQ(game.GameTimeLeft(), 2147483647);
    // Frees the two players created here so that none outlive the test.
    game.FreePlayers();
}

TEST_F(TimeControlTest, PaintSwitchDelaysTheNextTick)
{
    form->controls.paintBox.setChecked(false);
    EXPECT_EQ(form->game().MoveClockInterval(), 1000);
    form->game().onMoveClockTick();
    // With painting off, the clock starts at 1000 ms, and the first tick sets the interval to 100
    // ms.
    EXPECT_EQ(form->game().MoveClockInterval(), 100);
}

TEST_F(TimeControlTest, SystemGaugesAndTournamentClock)
{
    auto& c = form->controls;
    form->onStatusTimer();
    EXPECT_GT(c.ramGauge.position(), 0);
    EXPECT_LE(c.ramGauge.position(), 100);
    // The gauge turns red only above 95 percent.
    EXPECT_EQ(c.ramGauge.color(), c.ramGauge.position() > 95 ? colors::Red : colors::Lime);
    // The tournament's time counts on past a day, never as the time of day.
    EXPECT_EQ(ElapsedClockText(25.0 / 24 + 61.0 / 86400), "25:01:01");
    EXPECT_EQ(ElapsedClockText(0), "00:00:00");
}

using ThinkLabelTest = GameTest;

TEST_F(ThinkLabelTest, ThinkTicksArePaintedIntoTheSidesLabels)
{
    auto& c = form->controls;
    c.firstSeatEdit.setText("HOMO-first");
    c.secondSeatEdit.setText("pbrain-test-instant");
    c.playGameButton.click();
    EXPECT_EQ(view.messages.back(), "Press \"OK\" to start game");
    // "---" is shown until the first think tick is painted into the label.
    ASSERT_TRUE(WaitUntil([&] { return c.firstThinkLabel.caption() != "---"; }, 5000));
    // A painted label holds seconds with one decimal, such as "3.2 s".
    EXPECT_TRUE(std::regex_match(c.firstThinkLabel.caption(), std::regex("[0-9]+\\.[0-9] s")))
        << c.firstThinkLabel.caption();
    EXPECT_TRUE(WaitUntil([&] { return c.firstThinkGauge.position() > 0; }, 5000));
    // Stops the game so that it does not run past the test.
    c.stopTournamentButton.click();
}

} // namespace
} // namespace korvane::test
