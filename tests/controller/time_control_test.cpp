#include "support/controller_fixture.h"

#include "platform/clock.h"
#include "players/human_player.h"

namespace korvane::test {
namespace {

double Ms(double ms) { return ms / MsPerDay; }

TEST(TimeTextTest, LabelsAndMemoryTexts)
{
    EXPECT_EQ(ThinkLabelText(Ms(75340)), "75.3 s");
    EXPECT_EQ(ThinkLabelText(Ms(75040)), "75.0 s");
    EXPECT_EQ(ThinkLabelText(Ms(75999)), "75.9 s") << "tenths are cut, not rounded";
    EXPECT_EQ(GameTimeLabelText(Ms(((1 * 60 + 2) * 60 + 5) * 1000 + 500)), "125.5 s") << "hours are not shown";
    for (auto [kb, text] : { std::pair { 800u, "800 kB" }, { 1024u, "1024 kB" }, { 1536u, "1.5 MB" },
             { 2048u, "2 MB" }, { 1030u, "1.01 MB" } })
        EXPECT_EQ(MemoryLabelText(kb), text) << kb;
    EXPECT_FALSE(MemoryOverLimit(80 * 1024, 80)) << "exactly at the limit is allowed";
    EXPECT_TRUE(MemoryOverLimit(80 * 1024 + 1, 80));
}

using TimeControlTest = ControllerTest;

TEST_F(TimeControlTest, GameTimeLeftFollowsTheSettings)
{
    auto& c = form->controls;
    EXPECT_EQ(form->GameTimeLeft(), 0) << "no player on move";
    form->GomoPlayers[1] = std::make_shared<TGomoPlayer_Homo>(1000, false, PlayerEnvironment {});
    form->GomoPlayers[2] = std::make_shared<TGomoPlayer_Homo>(1000, false, PlayerEnvironment {});
    c.chbxTOPartie.setChecked(false);
    EXPECT_EQ(form->GameTimeLeft(), 2147483647);
    c.chbxTOPartie.setChecked(true);
    c.seTOPartie.setValue(180);
    c.chbxHalfTime.setChecked(true);
    form->CurPlayerIndex = 1;
    EXPECT_EQ(form->GameTimeLeft(), 90000);
    form->CurPlayerIndex = 2;
    EXPECT_EQ(form->GameTimeLeft(), 180000);
    form->FreePlayers();
    form->ReapRetiredPlayers(true);
}

TEST_F(TimeControlTest, PaintSwitchDelaysTheNextTickOnly)
{
    auto& c = form->controls;
    c.chbxPaint.setChecked(false);
    EXPECT_EQ(c.tiTO.interval(), 1000);
    form->tiTOTimer();
    EXPECT_EQ(c.tiTO.interval(), 100);
    c.chbxPaint.setChecked(true);
    EXPECT_EQ(c.tiTO.interval(), 100);
}

TEST_F(TimeControlTest, SystemGaugesAndTournamentClock)
{
    auto& c = form->controls;
    form->tiMemTimer();
    EXPECT_GT(c.RamGauge.position(), 0);
    EXPECT_LE(c.RamGauge.position(), 100);
    EXPECT_EQ(c.RamGauge.color(), c.RamGauge.position() > 95 ? colors::Red : colors::Lime);
    c.bbTournament.setEnabled(false); // a tournament is running
    form->TournamentStartTime = HPNow() - 25.0 / 24; // 25 hours ago
    form->TotalThinkTime = 0.5;
    form->tiMemTimer();
    EXPECT_EQ(c.laTurnTime.caption(), " 01:00:00 ");
    EXPECT_EQ(c.gTimePct.position(), 48);
}

TEST_F(TimeControlTest, HumanOutOfTimeRaisesTheTimeOutAtEveryTick)
{
    auto human = std::make_shared<TGomoPlayer_Homo>(0, false, PlayerEnvironment {});
    int timeouts = 0;
    human->OnTimeout = [&] { ++timeouts; };
    human->SetMoveLimit(100);
    form->GomoPlayers[1] = human;
    form->CurPlayerIndex = 1;
    human->RequestMove();
    ASSERT_TRUE(WaitUntil([&] { return human->GetThinkStart() != 0; }, 2000));
    PumpEvents(150);
    form->tiTOTimer();
    form->tiTOTimer();
    EXPECT_EQ(timeouts, 2);
    EXPECT_EQ(form->controls.laThink1.caption().substr(0, 2), "0.");
    form->FreePlayers();
    form->ReapRetiredPlayers(true);
}

} // namespace
} // namespace korvane::test
