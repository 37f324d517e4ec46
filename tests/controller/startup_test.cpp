#include "support/controller_fixture.h"

#include "core/text_util.h"

namespace korvane::test {
namespace {

using StartUpTest = ControllerTest;

TEST_F(StartUpTest, StateAfterStartUpAndTheLimitsSwitchOnWithinMoments)
{
    EXPECT_EQ(form->CurPlayerIndex, 1);
    EXPECT_FALSE(form->GomoPlayers[1]);
    EXPECT_FALSE(form->GomoPlayers[2]);
    EXPECT_FALSE(form->LastMove.IsReal());
    EXPECT_EQ(form->LastMove.x, -1);
    EXPECT_FALSE(form->controls.chbxMem.checked());
    EXPECT_FALSE(form->controls.seTOPartie.enabled());

    ASSERT_TRUE(WaitUntil([&] { return form->controls.chbxMem.checked(); }, 2000));
    EXPECT_TRUE(form->controls.chbxTOPartie.checked());
    EXPECT_TRUE(form->controls.seMem.enabled());
    EXPECT_TRUE(form->controls.seTOPartie.enabled());
    EXPECT_FALSE(form->controls.Timer1.enabled());
    EXPECT_EQ(form->pipeLimits.p_max_memory, 80LL * 1048576);
}

TEST_F(StartUpTest, LimitHandlersFeedGaugesAndBrainLimits)
{
    auto& c = form->controls;
    c.se_TimeOut.setValue(5);
    EXPECT_EQ(c.gThink1.maxValue(), 5000 + 1000);
    EXPECT_EQ(form->pipeLimits.p_timeout_turn, 5000);
    c.seTOPartie.setValue(60);
    EXPECT_EQ(c.GaugeMThink2.maxValue(), 60000);
    EXPECT_EQ(form->pipeLimits.p_timeout_match, 60000);
    c.se_TimeOut.setValue(20000);
    EXPECT_EQ(c.se_TimeOut.value(), 10000) << "spin edits stay within their range";

    // Switching the memory limit off keeps the last value the brains are told.
    c.chbxMem.setChecked(true);
    c.seMem.setValue(100);
    c.chbxMem.setChecked(false);
    c.seMem.setValue(50);
    EXPECT_EQ(form->pipeLimits.p_max_memory, 100LL * 1048576);
    EXPECT_EQ(c.gauMem1.maxValue(), 50 * 1024);
    EXPECT_FALSE(c.seMem.enabled());
}

TEST_F(StartUpTest, SideNamesAreCutTo200Characters)
{
    std::string longName;
    for (int i = 0; i < 210; ++i)
        longName += "č";
    form->controls.edP1.setText(longName);
    EXPECT_EQ(Utf8Length(form->PlayerSlots[1].Name), 200u);
    form->controls.edP2.setText("pbrain-x");
    EXPECT_EQ(form->PlayerSlots[2].Name, "pbrain-x");
    form->controls.chP2.setChecked(false);
    EXPECT_FALSE(form->PlayerSlots[2].IsAI);
}

TEST_F(StartUpTest, VersionLabelAndDefaults)
{
    auto& c = form->controls;
    EXPECT_EQ(c.laVersion.caption(), std::string(" Korvane ") + KORVANE_VERSION);
    EXPECT_EQ(c.edHtmlFile.text().rfind("Turnaj 20", 0), 0u);
    EXPECT_EQ(c.laThink1.fontColor(), MakeRgb(0, 73, 210));
    EXPECT_EQ(c.laThink2.fontColor(), MakeRgb(222, 20, 20));
    EXPECT_EQ(c.mmOpen.count(), 12);
    EXPECT_EQ(c.seGamesCount.value(), 10);
    EXPECT_EQ(c.edTournamentDir.text(), "Test");
    EXPECT_EQ(c.bgctTournament.activePage(), tabs::New);
    EXPECT_EQ(form->boardView.LastMoveFrameColor, MakeRgb(180, 255, 130));
}

TEST_F(StartUpTest, TournamentDirectoryIsMadeOnFirstUseAndEmptyNameMeansHome)
{
    EXPECT_EQ(form->GetTournamentDir(), home.path() + "/Test");
    form->controls.edTournamentDir.setText("Cup2");
    EXPECT_EQ(form->TournamentFilePath("Brondel.err"), home.path() + "/Cup2/Brondel.err");
    form->controls.edTournamentDir.setText("");
    EXPECT_EQ(form->GetTournamentDir(), "");
    EXPECT_EQ(form->TournamentFilePath("KorvaneMsg.log"), home.path() + "/KorvaneMsg.log");
}

TEST_F(StartUpTest, SwapMarksAndDrawingStyle)
{
    form->controls.chbxSwapMarks.setChecked(true);
    EXPECT_EQ(form->MarkOfSide(1), 2);
    EXPECT_EQ(form->MarkOfSide(2), 1);
    form->controls.chbxSwapMarks.setChecked(false);
    EXPECT_EQ(form->MarkOfSide(1), 1);
    form->controls.RadioGroup_Deformation.setItemIndex(0);
    EXPECT_EQ(form->boardView.DeformationLevel, 0);
}

} // namespace
} // namespace korvane::test
