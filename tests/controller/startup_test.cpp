#include "core/text_util.h"
#include "platform/ini_file.h"
#include "platform/text_file.h"
#include "support/controller_fixture.h"

#include <filesystem>

namespace korvane::test {
namespace {

using StartUpTest = ControllerTest;

TEST_F(StartUpTest, StateAfterStartUpAndTheLimitsSwitchOnWithinMoments)
{
    const Game& game = form->game();
    EXPECT_EQ(game.CurPlayerIndex, 1);
    EXPECT_FALSE(game.PlayerOf(1));
    EXPECT_FALSE(game.PlayerOf(2));
    EXPECT_FALSE(game.LastMove.IsReal());
    EXPECT_EQ(game.LastMove.x, -1);
    EXPECT_FALSE(form->controls.chbxMem.checked());
    EXPECT_FALSE(form->controls.seTOPartie.enabled());
    EXPECT_FALSE(game.Settings().memoryLimitOn);
    EXPECT_FALSE(game.Settings().gameLimitOn);

    ASSERT_TRUE(WaitUntil([&] { return form->controls.chbxMem.checked(); }, 2000));
    EXPECT_TRUE(form->controls.chbxTOPartie.checked());
    EXPECT_TRUE(form->controls.seMem.enabled());
    EXPECT_TRUE(form->controls.seTOPartie.enabled());
    EXPECT_FALSE(form->controls.limitsOnTimer.enabled());
    // The models hear of both limits, not only the controls.
    EXPECT_TRUE(game.Settings().memoryLimitOn);
    EXPECT_TRUE(game.Settings().gameLimitOn);
    EXPECT_EQ(game.Settings().GameLimitMs(), 180000);
    EXPECT_EQ(game.Settings().BrainLimits().p_max_memory, 80LL * 1048576);
    EXPECT_TRUE(form->tournament().Settings().game.memoryLimitOn);
}

TEST_F(StartUpTest, LimitHandlersFeedGaugesAndBrainLimits)
{
    auto& c = form->controls;
    const GameSettings& settings = form->game().Settings();
    c.se_TimeOut.setValue(5);
    EXPECT_EQ(c.gThink1.maxValue(), 5000 + 1000);
    EXPECT_EQ(settings.moveLimitS, 5);
    EXPECT_EQ(settings.BrainLimits().p_timeout_turn, 5000);
    c.seToler.setValue(250);
    EXPECT_EQ(settings.toleranceMs, 250);
    c.seTOPartie.setValue(60);
    EXPECT_EQ(c.GaugeMThink2.maxValue(), 60000);
    EXPECT_EQ(settings.BrainLimits().p_timeout_match, 60000);
    c.chbxTOPartie.setChecked(true);
    EXPECT_EQ(settings.GameLimitMs(), 60000);
    c.chbxTOPartie.setChecked(false);
    EXPECT_EQ(settings.GameLimitMs(), NoGameLimit);
    c.se_TimeOut.setValue(20000);
    EXPECT_EQ(c.se_TimeOut.value(), 10000) << "spin edits stay within their range";

    // Switching the memory limit off keeps the last value the brains are told.
    c.chbxMem.setChecked(true);
    c.seMem.setValue(100);
    c.chbxMem.setChecked(false);
    c.seMem.setValue(50);
    EXPECT_FALSE(settings.memoryLimitOn);
    EXPECT_EQ(settings.BrainLimits().p_max_memory, 100LL * 1048576);
    EXPECT_EQ(c.gauMem1.maxValue(), 50 * 1024);
    EXPECT_FALSE(c.seMem.enabled());
    c.chbxMem.setChecked(true);
    EXPECT_EQ(settings.BrainLimits().p_max_memory, 50LL * 1048576)
        << "switched on, the edit counts";
}

TEST_F(StartUpTest, SideNamesAreCutTo200Characters)
{
    std::string longName;
    for (int i = 0; i < 210; ++i)
        longName += "č";
    form->controls.edP1.setText(longName);
    const auto& seats = form->game().PlayerSlots;
    EXPECT_EQ(Utf8Length(seats[1].Name), 200u);
    form->controls.edP2.setText("pbrain-x");
    EXPECT_EQ(seats[2].Name, "pbrain-x");
    // The AI box chooses the seat's player at the next start: a person with AI unticked.
    EXPECT_EQ(SeatedPlayer("Bob", false), "HOMO-Bob");
    EXPECT_EQ(SeatedPlayer("homo-Bob", false), "homo-Bob");
    EXPECT_EQ(SeatedPlayer("pbrain-x", true), "pbrain-x");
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
    Tournament& tournament = form->tournament();
    EXPECT_FALSE(std::filesystem::exists(home.file("Test")));
    EXPECT_EQ(tournament.GetTournamentDir(), home.path() + "/Test");
    EXPECT_TRUE(std::filesystem::is_directory(home.file("Test")));
    form->controls.edTournamentDir.setText("Cup2");
    EXPECT_EQ(form->TournamentFilePath("Brondel.err"), home.path() + "/Cup2/Brondel.err");
    form->controls.edTournamentDir.setText("");
    EXPECT_EQ(tournament.GetTournamentDir(), "");
    EXPECT_EQ(form->TournamentFilePath("KorvaneMsg.log"), home.path() + "/KorvaneMsg.log");
}

TEST_F(StartUpTest, SwapMarksAndDrawingStyle)
{
    form->controls.chbxSwapMarks.setChecked(true);
    EXPECT_EQ(form->game().MarkOfSide(1), 2);
    EXPECT_EQ(form->game().MarkOfSide(2), 1);
    form->controls.chbxSwapMarks.setChecked(false);
    EXPECT_EQ(form->game().MarkOfSide(1), 1);
    form->controls.RadioGroup_Deformation.setItemIndex(0);
    EXPECT_EQ(form->boardView.DeformationLevel, 0);
}

TEST_F(StartUpTest, SettingsGoToTheFilesAndComeBackIntoTheControlsAndTheModels)
{
    auto& c = form->controls;
    c.mmTournament.setLines({ "pbrain-a", "", "pbrain-b" });
    c.edTournamentDir.setText("Cup2");
    c.seIdle.setDown(true);
    c.RadioGroup_Deformation.setItemIndex(2);
    form->FormClose();
    EXPECT_EQ(ReadBytes(home.file("List.cfg")), "pbrain-a\r\n\r\npbrain-b\r\n");

    // Settings written by hand are kept by the next save.
    IniFile ini(home.file("Brondel.cfg"));
    ASSERT_TRUE(ini.Load());
    ini.WriteString("General", "PowerOffCommand", "/sbin/poweroff -f");
    ini.Save();
    MainForm second(home.path(), view);
    second.FormCreate();
    const auto& d = second.controls;
    EXPECT_EQ(d.edTournamentDir.text(), "Cup2");
    EXPECT_EQ(d.edTournamentLoad.text(), "Cup2");
    EXPECT_TRUE(d.seIdle.down());
    EXPECT_EQ(d.mmTournament.lines(), c.mmTournament.lines());
    EXPECT_EQ(second.boardView.DeformationLevel, 2);
    EXPECT_EQ(second.platformSettings.powerOffCommand, "/sbin/poweroff -f");
    const TournamentSettings& settings = second.tournament().Settings();
    EXPECT_EQ(settings.folderName, "Cup2");
    EXPECT_EQ(settings.brains, c.mmTournament.lines());
    EXPECT_TRUE(settings.game.idlePriority);
    second.SaveSettings();
    EXPECT_NE(ReadBytes(home.file("Brondel.cfg")).find("PowerOffCommand=/sbin/poweroff -f\r\n"),
        std::string::npos);
}

TEST_F(StartUpTest, ABrainListThatCannotBeWrittenIsToldOnClose)
{
    std::filesystem::create_directory(home.file("List.cfg"));
    form->FormClose();
    EXPECT_EQ(
        view.messages, std::vector<std::string> { "Cannot create file " + home.file("List.cfg") });
}

TEST_F(StartUpTest, HiddenWordsAndTheOnTopToggle)
{
    auto& c = form->controls;
    c.edRecFileName.setText("mirrorbox");
    EXPECT_FALSE(c.chbxRecUpload.visible()) << "the upload word is case-sensitive";
    c.edRecFileName.setText("MirrorBox");
    EXPECT_TRUE(c.chbxRecUpload.visible());
    c.edRecFileName.setText("");
    EXPECT_TRUE(c.chbxRecUpload.visible()) << "stays visible for the rest of the run";
    c.edRecFileName.setText("Quota");
    EXPECT_TRUE(form->BookMode);
    EXPECT_TRUE(c.gbxOpenings.visible());
    c.edRecFileName.setText("other");
    EXPECT_FALSE(form->BookMode);
    EXPECT_FALSE(c.gbxOpenings.visible());

    c.seTop.click();
    EXPECT_TRUE(c.stayOnTop);
    EXPECT_TRUE(view.stayOnTop);
    c.seTop.click();
    EXPECT_FALSE(c.stayOnTop);
    EXPECT_FALSE(view.stayOnTop);
}

class RestartSettingsTest : public ControllerTest {
    void BeforeStartUp() override
    {
        IniFile ini(home.file("Brondel.cfg"));
        ini.WriteInteger("General", "Restart", 7);
        ini.WriteString("General", "edRecFileName", "QUOTA");
        ini.WriteString("General", "Deformation", "x");
        ini.Save();
    }
};

TEST_F(RestartSettingsTest, RestartAboveZeroArmsTheRestartTimerAndTheBookWordApplies)
{
    auto& c = form->controls;
    EXPECT_EQ(c.rgbxRestart.itemIndex(), 1) << "clamped to the group's range";
    EXPECT_TRUE(c.tiTournamentRestart.enabled());
    EXPECT_TRUE(form->BookMode);
    EXPECT_TRUE(c.gbxOpenings.visible());
    EXPECT_EQ(c.RadioGroup_Deformation.itemIndex(), 1)
        << "a value that is no number keeps the default";
}

} // namespace
} // namespace korvane::test

namespace korvane::test {
namespace {

class BrainFolderStartUpTest : public ControllerTest {
    void BeforeStartUp() override
    {
        IniFile ini(home.file("Brondel.cfg"));
        ini.WriteString("General", "BrainFolder", "my brains");
        ini.Save();
    }
};

// The folder pipe brains are told is made at start, reaches the game's settings, and its blank
// is told in the log.
TEST_F(BrainFolderStartUpTest, TheBrainsFolderIsMadeAndItsBlankTold)
{
    EXPECT_TRUE(std::filesystem::is_directory(home.file("my brains")));
    EXPECT_EQ(form->game().Settings().brainFolder, home.file("my brains"));
    auto told = [&] {
        for (const std::string& line : form->controls.mmMsg.lines())
            if (line.find("\"" + home.file("my brains") + "\" contains a blank") != std::string::npos)
                return true;
        return false;
    };
    EXPECT_TRUE(WaitUntil(told, 5000));
}

} // namespace
} // namespace korvane::test
