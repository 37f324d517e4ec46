/*
 * Checks how organiser settings are loaded from and saved to Brondel.cfg and List.cfg in a home
 * folder. A load without files gives the defaults and writes nothing. A save writes the keys in a
 * fixed order and the brain list one per line. Platform keys are written only when the file held
 * them. A failed write throws an exception that names the file.
 */
#include "platform/command_line.h"
#include "platform/ini_file.h"
#include "platform/text_file.h"
#include "support/test_support.h"
#include "tournament/organiser_settings.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace korvane::test {
namespace {

// Defaults with no Brondel.cfg and no List.cfg in the folder.
TEST(OrganiserSettings, FirstRunWithoutFilesGivesTheDefaults)
{
    TempDir home;
    const OrganiserSettings s = LoadOrganiserSettings(home.path());
    EXPECT_TRUE(s.brains.empty());
    EXPECT_FALSE(s.brainListFound);
    EXPECT_EQ(s.restart, 0);
    EXPECT_EQ(s.tournamentDir, "Test");
    EXPECT_EQ(s.recFileName, "0103pbpb02.rec");
    EXPECT_EQ(s.gamesPauseMs, 200);
    EXPECT_FALSE(s.idle);
    EXPECT_EQ(s.deformation, 1);
    EXPECT_FALSE(s.platformSettingsInFile);
    // The default runner comes from DefaultWindowsRunner rather than a fixed string.
    EXPECT_EQ(s.windowsRunner, DefaultWindowsRunner());
    EXPECT_EQ(s.powerOffCommand, "systemctl poweroff");
    EXPECT_FALSE(FileExists(home.file("Brondel.cfg"))) << "a load writes nothing";
}

TEST(OrganiserSettings, SaveWritesKeysInOrderAndTheListWithBlankLines)
{
    TempDir home;
    OrganiserSettings s;
    s.brains = { "pbrain-a", "", "pbrain-b" };
    s.tournamentDir = "Cup2";
    s.idle = true;
    s.gamesPauseMs = 500;
    s.movePauseMs = 30;
    s.windowState = 2;
    s.deformation = 0;
    SaveOrganiserSettings(home.path(), s);

    // One brain per line with CRLF endings, and a blank entry stays as an empty line.
    EXPECT_EQ(ReadBytes(home.file("List.cfg")), "pbrain-a\r\n\r\npbrain-b\r\n");
    // The keys in their fixed order. The pauses are written but, as checked below, not read back.
    EXPECT_EQ(ReadBytes(home.file("Brondel.cfg")),
        "[General]\r\nRestart=0\r\nTournamentDir=Cup2\r\nedRecFileName=0103pbpb02.rec\r\n"
        "GamesPause=500\r\nMovePause=30\r\nIdle=1\r\nWindowState=2\r\nDeformation=0\r\n");

    const OrganiserSettings loaded = LoadOrganiserSettings(home.path());
    EXPECT_TRUE(loaded.brainListFound);
    EXPECT_EQ(loaded.brains, s.brains);
    EXPECT_EQ(loaded.tournamentDir, "Cup2");
    EXPECT_TRUE(loaded.idle);
    EXPECT_EQ(loaded.windowState, 2);
    EXPECT_EQ(loaded.deformation, 0);
    // The pauses are written for the record, never read back: each run starts with its own.
    EXPECT_EQ(loaded.gamesPauseMs, 200);
    EXPECT_EQ(loaded.movePauseMs, 0);
}

TEST(OrganiserSettings, PlatformKeysAreWrittenBackOnlyWhenTheFileHadThem)
{
    TempDir home;
    OrganiserSettings s;
    s.windowsRunner = "wine64";
    SaveOrganiserSettings(home.path(), s);
    // A file without platform keys gets none written, so the default runner is not stored.
    EXPECT_EQ(ReadBytes(home.file("Brondel.cfg")).find("WindowsRunner"), std::string::npos)
        << "the machine's default is not frozen into the file";

    IniFile ini(home.file("Brondel.cfg"));
    ASSERT_TRUE(ini.Load());
    ini.WriteString("General", "WindowsRunner", "");
    // Platform keys written by hand, including an empty runner.
    ini.WriteString("General", "PowerOffCommand", "/sbin/poweroff -f");
    ini.Save();
    const OrganiserSettings loaded = LoadOrganiserSettings(home.path());
    EXPECT_TRUE(loaded.platformSettingsInFile);
    // An empty runner in the file is kept as empty instead of falling back to the default.
    EXPECT_EQ(loaded.windowsRunner, "") << "an empty runner runs Windows brains directly";
    EXPECT_EQ(loaded.powerOffCommand, "/sbin/poweroff -f");
    SaveOrganiserSettings(home.path(), loaded);
    // Both keys are written together, one straight after the other.
    EXPECT_NE(ReadBytes(home.file("Brondel.cfg"))
                  .find("\r\nWindowsRunner=\r\nPowerOffCommand=/sbin/poweroff -f\r\n"),
        std::string::npos)
        << "settings written by hand are kept";
}

TEST(OrganiserSettings, RawValuesAndMissingKeysOnLoad)
{
    TempDir home;
    IniFile ini(home.file("Brondel.cfg"));
    // A raw value above 1 with the key name used for the record file.
    ini.WriteInteger("General", "Restart", 7);
    ini.WriteString("General", "edRecFileName", "quota");
    ini.WriteString("General", "Deformation", "x");
    ini.Save();
    OrganiserSettings defaults;
    // Given defaults that differ from the built-in ones, so the load can be seen to use them.
    defaults.deformation = 2;
    defaults.windowState = 1;
    const OrganiserSettings s = LoadOrganiserSettings(home.path(), defaults);
    EXPECT_EQ(s.restart, 7) << "any value above 0 asks for the restart";
    EXPECT_EQ(s.recFileName, "quota");
    EXPECT_EQ(s.deformation, 2) << "a value that is no number keeps the given default";
    EXPECT_EQ(s.windowState, 1) << "a missing key keeps the given default";
    // tournamentDir was neither in the file nor changed in the given defaults, so it stays "Test".
    EXPECT_EQ(s.tournamentDir, "Test");
}

TEST(OrganiserSettings, UnwritableFilesRaiseTheirOwnErrors)
{
    struct Case {
        const char* blocked;
        const char* message;
    };
    // The message expected for each blocked file, followed by its full path.
    for (const Case& c : { Case { "List.cfg", "Cannot create file " },
             Case { "Brondel.cfg", "Unable to write to " } }) {
        SCOPED_TRACE(c.blocked);
        TempDir home;
        // A folder at the file's name makes the write fail.
        std::filesystem::create_directory(home.file(c.blocked));
        try {
            SaveOrganiserSettings(home.path(), OrganiserSettings {});
            ADD_FAILURE() << "no error";
        } catch (const std::exception& error) {
            // The message is the prefix followed by the blocked file's path.
            EXPECT_EQ(std::string(error.what()), c.message + home.file(c.blocked));
        }
    }
}

} // namespace
} // namespace korvane::test
