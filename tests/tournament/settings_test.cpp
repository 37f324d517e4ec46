#include "support/controller_fixture.h"

#include "platform/ini_file.h"
#include "platform/text_file.h"

#include <filesystem>

namespace korvane::test {
namespace {

using SettingsTest = ControllerTest;

TEST_F(SettingsTest, FirstRunWithoutFilesGivesDefaults)
{
    auto& c = form->controls;
    EXPECT_EQ(c.mmTournament.count(), 0);
    EXPECT_EQ(c.edTournamentDir.text(), "Test");
    EXPECT_EQ(c.edTournamentLoad.text(), "Test");
    EXPECT_EQ(c.rgbxRestart.itemIndex(), 0);
    EXPECT_FALSE(c.tiTournamentRestart.enabled());
}

TEST_F(SettingsTest, SaveWritesKeysInOrderAndListWithBlankLines)
{
    auto& c = form->controls;
    c.mmTournament.setLines({ "pbrain-a", "", "pbrain-b" });
    c.edTournamentDir.setText("Cup2");
    c.seIdle.setDown(true);
    form->SaveSettings();

    EXPECT_EQ(ReadBytes(home.file("List.cfg")), "pbrain-a\r\n\r\npbrain-b\r\n");
    EXPECT_EQ(ReadBytes(home.file("Brondel.cfg")),
        "[General]\r\nRestart=0\r\nTournamentDir=Cup2\r\nedRecFileName=0103pbpb02.rec\r\n"
        "GamesPause=200\r\nMovePause=0\r\nIdle=1\r\nWindowState=0\r\nDeformation=1\r\n");

    TForm_Ostrevan second(home.path(), view);
    second.FormCreate();
    EXPECT_EQ(second.controls.edTournamentDir.text(), "Cup2");
    EXPECT_EQ(second.controls.edTournamentLoad.text(), "Cup2");
    EXPECT_TRUE(second.controls.seIdle.down());
    EXPECT_EQ(second.controls.mmTournament.lines(), c.mmTournament.lines());

    // The platform settings are read back as written, also when they were changed by hand.
    IniFile ini(home.file("Brondel.cfg"));
    ini.Load();
    ini.WriteString("General", "WindowsRunner", "");
    ini.WriteString("General", "PowerOffCommand", "/sbin/poweroff -f");
    ini.Save();
    TForm_Ostrevan third(home.path(), view);
    third.FormCreate();
    EXPECT_EQ(third.windowsRunner, "");
    EXPECT_EQ(third.powerOffCommand, "/sbin/poweroff -f");
    third.SaveSettings();
    EXPECT_NE(ReadBytes(home.file("Brondel.cfg")).find("\r\nWindowsRunner=\r\nPowerOffCommand=/sbin/poweroff -f\r\n"),
        std::string::npos) << "settings written by hand are kept";
}

class RestartSettingsTest : public ControllerTest {
    void BeforeStartUp() override
    {
        IniFile ini(home.file("Brondel.cfg"));
        ini.WriteInteger("General", "Restart", 7);
        ini.WriteString("General", "edRecFileName", "quota");
        ini.WriteString("General", "Deformation", "x");
        ini.Save();
    }
};

TEST_F(RestartSettingsTest, RestartAboveZeroArmsTheRestartTimerAndHiddenWordsApply)
{
    auto& c = form->controls;
    EXPECT_EQ(c.rgbxRestart.itemIndex(), 1) << "clamped to the group's range";
    EXPECT_TRUE(c.tiTournamentRestart.enabled());
    EXPECT_TRUE(form->BookMode);
    EXPECT_TRUE(c.gbxOpenings.visible());
    EXPECT_EQ(c.RadioGroup_Deformation.itemIndex(), 1) << "a value that is no number keeps the default";
}

TEST_F(SettingsTest, OnTopToggleKeepsTheWindowAbove)
{
    form->controls.seTop.click();
    EXPECT_TRUE(form->controls.stayOnTop);
    EXPECT_TRUE(view.stayOnTop);
    form->controls.seTop.click();
    EXPECT_FALSE(view.stayOnTop);
}

TEST_F(SettingsTest, HiddenWords)
{
    auto& c = form->controls;
    c.edRecFileName.setText("mirrorbox");
    EXPECT_FALSE(c.chbxRecUpload.visible());
    c.edRecFileName.setText("MirrorBox");
    EXPECT_TRUE(c.chbxRecUpload.visible());
    c.edRecFileName.setText("");
    EXPECT_TRUE(c.chbxRecUpload.visible()) << "stays visible for the rest of the run";
    c.edRecFileName.setText("Quota");
    EXPECT_TRUE(form->BookMode);
    c.edRecFileName.setText("other");
    EXPECT_FALSE(form->BookMode);
    EXPECT_FALSE(c.gbxOpenings.visible());
}

TEST_F(SettingsTest, UnwritableListGivesTheListError)
{
    std::filesystem::create_directory(home.file("List.cfg"));
    try {
        form->SaveSettings();
        FAIL() << "no error";
    } catch (const std::exception& error) {
        EXPECT_EQ(std::string(error.what()), "Cannot create file " + home.file("List.cfg"));
    }
}

} // namespace
} // namespace korvane::test
