#include "platform/clock.h"
#include "support/game_fixture.h"

#include <regex>

namespace korvane::test {
namespace {

using TimeControlTest = ControllerTest;

TEST_F(TimeControlTest, LimitControlsReachTheGameAndItsGauges)
{
    auto& c = form->controls;
    c.seToler.setValue(300);
    c.se_TimeOut.setValue(7);
    c.chbxTOPartie.setChecked(true);
    c.seTOPartie.setValue(180);
    c.chbxHalfTime.setChecked(true);
    EXPECT_EQ(c.gThink1.maxValue(), 7300);
    EXPECT_EQ(c.GaugeMThink2.maxValue(), 180000);
    EXPECT_TRUE(c.seTOPartie.enabled());

    Game& game = form->game();
    EXPECT_EQ(game.Settings().moveLimitS, 7);
    EXPECT_EQ(game.Settings().toleranceMs, 300);
    EXPECT_EQ(game.GameTimeLeft(), 0) << "no player on move";
    game.CreatePlayer(1, "HOMO-first");
    game.CreatePlayer(2, "HOMO-second");
    game.CurPlayerIndex = 1;
    EXPECT_EQ(game.GameTimeLeft(), 90000);
    game.CurPlayerIndex = 2;
    EXPECT_EQ(game.GameTimeLeft(), 180000);
    c.chbxTOPartie.setChecked(false);
    EXPECT_FALSE(c.seTOPartie.enabled());
    EXPECT_EQ(game.GameTimeLeft(), 2147483647);
    game.FreePlayers();
}

TEST_F(TimeControlTest, PaintSwitchDelaysTheNextTick)
{
    form->controls.chbxPaint.setChecked(false);
    EXPECT_EQ(form->game().MoveClockInterval(), 1000);
    form->game().tiTOTimer();
    EXPECT_EQ(form->game().MoveClockInterval(), 100);
}

TEST_F(TimeControlTest, SystemGaugesAndTournamentClock)
{
    auto& c = form->controls;
    form->tiMemTimer();
    EXPECT_GT(c.RamGauge.position(), 0);
    EXPECT_LE(c.RamGauge.position(), 100);
    EXPECT_EQ(c.RamGauge.color(), c.RamGauge.position() > 95 ? colors::Red : colors::Lime);
    // The tournament's time counts on past a day, never as the time of day.
    EXPECT_EQ(ElapsedClockText(25.0 / 24 + 61.0 / 86400), "25:01:01");
    EXPECT_EQ(ElapsedClockText(0), "00:00:00");
}

using ThinkLabelTest = GameTest;

TEST_F(ThinkLabelTest, ThinkTicksArePaintedIntoTheSidesLabels)
{
    auto& c = form->controls;
    c.edP1.setText("HOMO-first");
    c.edP2.setText("pbrain-test-instant");
    c.bbStart.click();
    EXPECT_EQ(view.messages.back(), "Press \"OK\" to start game");
    ASSERT_TRUE(WaitUntil([&] { return c.laThink1.caption() != "---"; }, 5000));
    EXPECT_TRUE(std::regex_match(c.laThink1.caption(), std::regex("[0-9]+\\.[0-9] s")))
        << c.laThink1.caption();
    EXPECT_TRUE(WaitUntil([&] { return c.gThink1.position() > 0; }, 5000));
    c.bbStopTournament.click();
}

} // namespace
} // namespace korvane::test
