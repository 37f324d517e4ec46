/*
 * Checks the form right after FormCreate and the settings round trip. The memory and game limits
 * start off and are switched on by a timer within moments, in both the controls and the game's and
 * tournament's settings. The limit controls feed the gauges and the limits the brains are told.
 * Settings saved on close are read back by a second form built on the same home folder. Subclasses
 * write Brondel.cfg in BeforeStartUp to test values that are read at start.
 */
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
    // Side 1 is on move with no player seated in either slot and no real last move, whose x is -1.
    EXPECT_EQ(game.CurPlayerIndex, 1);
    EXPECT_FALSE(game.PlayerOf(1));
    EXPECT_FALSE(game.PlayerOf(2));
    EXPECT_FALSE(game.LastMove.IsReal());
    EXPECT_EQ(game.LastMove.x, -1);
    EXPECT_FALSE(form->controls.memoryLimitBox.checked());
    EXPECT_FALSE(form->controls.gameLimitEdit.enabled());
    EXPECT_FALSE(game.Settings().memoryLimitOn);
    EXPECT_FALSE(game.Settings().gameLimitOn);

    // Waits up to two seconds for the timer that switches the limits on, while events keep being
    // handled.
    ASSERT_TRUE(WaitUntil([&] { return form->controls.memoryLimitBox.checked(); }, 2000));
    EXPECT_TRUE(form->controls.gameLimitBox.checked());
    EXPECT_TRUE(form->controls.memoryLimitEdit.enabled());
    EXPECT_TRUE(form->controls.gameLimitEdit.enabled());
    // The timer is one-shot: it is disabled once it has switched the limits on.
    EXPECT_FALSE(form->controls.limitsOnTimer.enabled());
    // The models hear of both limits, not only the controls.
    EXPECT_TRUE(game.Settings().memoryLimitOn);
    EXPECT_TRUE(game.Settings().gameLimitOn);
    // The defaults are 180 s per game and 80 MB of memory, given here in milliseconds and in
    // bytes.
    EXPECT_EQ(game.Settings().GameLimitMs(), 180000);
    EXPECT_EQ(game.Settings().BrainLimits().maxMemoryBytes, 80LL * 1048576);
    EXPECT_TRUE(form->tournament().Settings().game.memoryLimitOn);
}

TEST_F(StartUpTest, LimitHandlersFeedGaugesAndBrainLimits)
{
    auto& c = form->controls;
    const GameSettings& settings = form->game().Settings();
    c.moveLimitEdit.setValue(5);
    // The think gauge's maximum is the move limit in milliseconds plus the tolerance, so the
    // default tolerance here is 1000 ms.
    EXPECT_EQ(c.firstThinkGauge.maxValue(), 5000 + 1000);
    EXPECT_EQ(settings.moveLimitS, 5);
    EXPECT_EQ(settings.BrainLimits().moveTimeMs, 5000);
    // The tolerance is changed after the move limit, so the gauge above kept the old tolerance.
    c.toleranceEdit.setValue(250);
    EXPECT_EQ(settings.toleranceMs, 250);
    c.gameLimitEdit.setValue(60);
    // The game gauge follows the edit whether or not the game limit box is ticked.
    EXPECT_EQ(c.secondGameTimeGauge.maxValue(), 60000);
    EXPECT_EQ(settings.BrainLimits().gameTimeMs, 60000);
    c.gameLimitBox.setChecked(true);
    EXPECT_EQ(settings.GameLimitMs(), 60000);
    c.gameLimitBox.setChecked(false);
    // Unticking the box makes GameLimitMs report NoGameLimit, although the edit still holds 60.
    EXPECT_EQ(settings.GameLimitMs(), NoGameLimit);
    c.moveLimitEdit.setValue(20000);
    EXPECT_EQ(c.moveLimitEdit.value(), 10000) << "spin edits stay within their range";

    // Switching the memory limit off keeps the last value the brains are told.
    c.memoryLimitBox.setChecked(true);
    c.memoryLimitEdit.setValue(100);
    c.memoryLimitBox.setChecked(false);
    c.memoryLimitEdit.setValue(50);
    EXPECT_FALSE(settings.memoryLimitOn);
    // 100 MB was the last value set while the limit was on, so it stays as the brains' limit.
    EXPECT_EQ(settings.BrainLimits().maxMemoryBytes, 100LL * 1048576);
    // The peak memory gauge tracks the edit even while the limit is off: 50 gives 50 × 1024.
    EXPECT_EQ(c.firstPeakMemoryGauge.maxValue(), 50 * 1024);
    EXPECT_FALSE(c.memoryLimitEdit.enabled());
    c.memoryLimitBox.setChecked(true);
    // Switching the limit back on takes the edit's current 50 MB.
    EXPECT_EQ(settings.BrainLimits().maxMemoryBytes, 50LL * 1048576)
        << "switched on, the edit counts";
}

TEST_F(StartUpTest, SideNamesAreCutTo200Characters)
{
    std::string longName;
    for (int i = 0; i < 210; ++i)
        longName += "č";
    form->controls.firstSeatEdit.setText(longName);
    const auto& seats = form->game().PlayerSlots;
    EXPECT_EQ(Utf8Length(seats[1].Name), 200u);
    form->controls.secondSeatEdit.setText("pbrain-x");
    EXPECT_EQ(seats[2].Name, "pbrain-x");
    // The AI box chooses the seat's player at the next start: a person with AI unticked.
    EXPECT_EQ(SeatedPlayer("Bob", false), "HOMO-Bob");
    // The "homo-" prefix is recognised whatever its case, and a name that already has it is left
    // as it is.
    EXPECT_EQ(SeatedPlayer("homo-Bob", false), "homo-Bob");
    EXPECT_EQ(SeatedPlayer("pbrain-x", true), "pbrain-x");
}

TEST_F(StartUpTest, VersionLabelAndDefaults)
{
    auto& c = form->controls;
    EXPECT_EQ(c.versionLabel.caption(), std::string(" Korvane ") + KORVANE_VERSION);
    // Only the start of the default HTML file name is fixed.
    EXPECT_EQ(c.htmlFileEdit.text().rfind("Turnaj 20", 0), 0u);
    EXPECT_EQ(c.firstThinkLabel.fontColor(), MakeRgb(0, 73, 210));
    EXPECT_EQ(c.secondThinkLabel.fontColor(), MakeRgb(222, 20, 20));
    EXPECT_EQ(c.openingsMemo.count(), 12);
    EXPECT_EQ(c.gamesPerPairEdit.value(), 10);
    EXPECT_EQ(c.tournamentFolderEdit.text(), "Test");
    // The settings tabs open on the page for a new tournament.
    EXPECT_EQ(c.settingsTabs.activePage(), tabs::New);
    EXPECT_EQ(form->boardView.LastMoveFrameColor, MakeRgb(180, 255, 130));
}

TEST_F(StartUpTest, TournamentDirectoryIsMadeOnFirstUseAndEmptyNameMeansHome)
{
    Tournament& tournament = form->tournament();
    // The folder does not exist before its first use; GetTournamentDir creates it.
    EXPECT_FALSE(std::filesystem::exists(home.file("Test")));
    EXPECT_EQ(tournament.GetTournamentDir(), home.path() + "/Test");
    EXPECT_TRUE(std::filesystem::is_directory(home.file("Test")));
    form->controls.tournamentFolderEdit.setText("Cup2");
    EXPECT_EQ(form->TournamentFilePath("Brondel.err"), home.path() + "/Cup2/Brondel.err");
    form->controls.tournamentFolderEdit.setText("");
    // An empty folder name gives an empty directory string, and file paths then fall back to the
    // home folder itself.
    EXPECT_EQ(tournament.GetTournamentDir(), "");
    EXPECT_EQ(form->TournamentFilePath("KorvaneMsg.log"), home.path() + "/KorvaneMsg.log");
}

TEST_F(StartUpTest, SwapMarksAndDrawingStyle)
{
    form->controls.swapMarksBox.setChecked(true);
    EXPECT_EQ(form->game().MarkOfSide(1), 2);
    EXPECT_EQ(form->game().MarkOfSide(2), 1);
    form->controls.swapMarksBox.setChecked(false);
    EXPECT_EQ(form->game().MarkOfSide(1), 1);
    form->controls.markDrawingGroup.setItemIndex(0);
    EXPECT_EQ(form->boardView.DeformationLevel, 0);
}

TEST_F(StartUpTest, SettingsGoToTheFilesAndComeBackIntoTheControlsAndTheModels)
{
    auto& c = form->controls;
    c.brainListMemo.setLines({ "pbrain-a", "", "pbrain-b" });
    c.tournamentFolderEdit.setText("Cup2");
    c.idlePriorityButton.setDown(true);
    c.markDrawingGroup.setItemIndex(2);
    form->FormClose();
    // The brain list is written as one line per memo line, blank lines included, each ending in CR
    // LF.
    EXPECT_EQ(ReadBytes(home.file("List.cfg")), "pbrain-a\r\n\r\npbrain-b\r\n");

    // Settings written by hand are kept by the next save.
    IniFile ini(home.file("Brondel.cfg"));
    ASSERT_TRUE(ini.Load());
    ini.WriteString("General", "PowerOffCommand", "/sbin/poweroff -f");
    ini.Save();
    // A second form on the same home folder must rebuild everything from the files alone.
    MainForm second(home.path(), view);
    second.FormCreate();
    const auto& d = second.controls;
    EXPECT_EQ(d.tournamentFolderEdit.text(), "Cup2");
    // The load folder edit starts with the saved tournament folder name.
    EXPECT_EQ(d.loadFolderEdit.text(), "Cup2");
    EXPECT_TRUE(d.idlePriorityButton.down());
    EXPECT_EQ(d.brainListMemo.lines(), c.brainListMemo.lines());
    EXPECT_EQ(second.boardView.DeformationLevel, 2);
    EXPECT_EQ(second.platformSettings.powerOffCommand, "/sbin/poweroff -f");
    const TournamentSettings& settings = second.tournament().Settings();
    EXPECT_EQ(settings.folderName, "Cup2");
    EXPECT_EQ(settings.brains, c.brainListMemo.lines());
    EXPECT_TRUE(settings.game.idlePriority);
    // A save from the second form must write the hand-added key back, with CR LF.
    second.SaveSettings();
    EXPECT_NE(ReadBytes(home.file("Brondel.cfg")).find("PowerOffCommand=/sbin/poweroff -f\r\n"),
        std::string::npos);
}

TEST_F(StartUpTest, ABrainListThatCannotBeWrittenIsToldOnClose)
{
    // A directory in the place of List.cfg makes creating the file fail.
    std::filesystem::create_directory(home.file("List.cfg"));
    form->FormClose();
    // FormClose reports the failure once, through the view, naming the full path.
    EXPECT_EQ(
        view.messages, std::vector<std::string> { "Cannot create file " + home.file("List.cfg") });
}

TEST_F(StartUpTest, HiddenWordsAndTheOnTopToggle)
{
    auto& c = form->controls;
    c.recordFileEdit.setText("mirrorbox");
    // The upload word must match in case; the test below shows that the book word, written "QUOTA"
    // in the restart settings, need not.
    EXPECT_FALSE(c.uploadRecordsBox.visible()) << "the upload word is case-sensitive";
    c.recordFileEdit.setText("MirrorBox");
    EXPECT_TRUE(c.uploadRecordsBox.visible());
    c.recordFileEdit.setText("");
    EXPECT_TRUE(c.uploadRecordsBox.visible()) << "stays visible for the rest of the run";
    c.recordFileEdit.setText("Quota");
    // "Quota" turns book mode on and shows the openings panel; any other text turns both off
    // again.
    EXPECT_TRUE(form->BookMode);
    EXPECT_TRUE(c.openingsPanel.visible());
    c.recordFileEdit.setText("other");
    EXPECT_FALSE(form->BookMode);
    EXPECT_FALSE(c.openingsPanel.visible());

    c.stayOnTopButton.click();
    EXPECT_TRUE(c.stayOnTop);
    // The button sets the controls' flag and passes it on to the view.
    EXPECT_TRUE(view.stayOnTop);
    c.stayOnTopButton.click();
    EXPECT_FALSE(c.stayOnTop);
    EXPECT_FALSE(view.stayOnTop);
}

class RestartSettingsTest : public ControllerTest {
    void BeforeStartUp() override
    {
        IniFile ini(home.file("Brondel.cfg"));
        // 7 is above the restart group's range, so the group must clamp it.
        ini.WriteInteger("General", "Restart", 7);
        ini.WriteString("General", "edRecFileName", "QUOTA");
        // "x" is not a number, so the drawing style must keep its default.
        ini.WriteString("General", "Deformation", "x");
        ini.Save();
    }
};

TEST_F(RestartSettingsTest, RestartAboveZeroArmsTheRestartTimerAndTheBookWordApplies)
{
    auto& c = form->controls;
    // A restart value above zero selects the group's last item and arms the restart timer.
    EXPECT_EQ(c.restartGroup.itemIndex(), 1) << "clamped to the group's range";
    EXPECT_TRUE(c.tournamentRestartTimer.enabled());
    EXPECT_TRUE(form->BookMode);
    EXPECT_TRUE(c.openingsPanel.visible());
    EXPECT_EQ(c.markDrawingGroup.itemIndex(), 1)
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
    // Searches every line of the message memo for the warning that quotes the folder's full path.
    auto told = [&] {
        for (const std::string& line : form->controls.messageMemo.lines())
            if (line.find("\"" + home.file("my brains") + "\" contains a blank") != std::string::npos)
                return true;
        return false;
    };
    // The warning arrives through the log queue, so it is polled for rather than read at once.
    EXPECT_TRUE(WaitUntil(told, 5000));
}

} // namespace
} // namespace korvane::test
