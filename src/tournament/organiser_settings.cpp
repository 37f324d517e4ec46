#include "controller/controller.h"

#include "core/text_util.h"
#include "platform/command_line.h"
#include "platform/ini_file.h"
#include "platform/text_file.h"

namespace korvane {

namespace {

constexpr const char* ListFileName = "List.cfg";
constexpr const char* SettingsFileName = "Brondel.cfg";
constexpr const char* General = "General";

} // namespace

void TForm_Ostrevan::LoadSettings()
{
    auto& c = controls;
    std::vector<std::string> brains;
    if (ReadTextLines(JoinPath(AppDir(), ListFileName), brains))
        c.mmTournament.setLines(std::move(brains));
    else
        c.mmTournament.clear();

    IniFile ini(JoinPath(AppDir(), SettingsFileName));
    ini.Load();
    c.rgbxRestart.setItemIndex(ini.ReadInteger(General, "Restart", 0));
    c.edTournamentLoad.setText(ini.ReadString(General, "TournamentDir", "Test"));
    c.edTournamentDir.setText(ini.ReadString(General, "TournamentDir", "Test"));
    c.edRecFileName.setText(ini.ReadString(General, "edRecFileName", c.edRecFileName.text()));
    c.seIdle.setDown(ini.ReadBool(General, "Idle", false));
    c.RadioGroup_Deformation.setItemIndex(
        ini.ReadInteger(General, "Deformation", c.RadioGroup_Deformation.itemIndex()));
    c.windowState = ini.ReadInteger(General, "WindowState", c.windowState);
    // Settings of this platform: what runs Windows brains, and how the computer is switched off.
    // They are kept only when the operator wrote them into the file; otherwise the defaults of
    // the machine at hand apply (wine may be installed later).
    platformSettingsInFile = ini.ValueExists(General, "WindowsRunner") || ini.ValueExists(General, "PowerOffCommand");
    windowsRunner = ini.ReadString(General, "WindowsRunner", DefaultWindowsRunner());
    powerOffCommand = ini.ReadString(General, "PowerOffCommand", DefaultPowerOffCommand);
    if (c.rgbxRestart.itemIndex() > 0)
        c.tiTournamentRestart.setEnabled(true);
}

void TForm_Ostrevan::SaveSettings()
{
    auto& c = controls;
    const std::string listPath = JoinPath(AppDir(), ListFileName);
    try {
        WriteTextLines(listPath, c.mmTournament.lines());
    } catch (const std::exception&) {
        throw std::runtime_error("Cannot create file " + listPath);
    }
    IniFile ini(JoinPath(AppDir(), SettingsFileName));
    ini.Load();
    ini.WriteInteger(General, "Restart", c.rgbxRestart.itemIndex());
    ini.WriteString(General, "TournamentDir", c.edTournamentDir.text());
    ini.WriteString(General, "edRecFileName", c.edRecFileName.text());
    ini.WriteInteger(General, "GamesPause", c.seContinueGamesPause.value());
    ini.WriteInteger(General, "MovePause", c.seMovePause.value());
    ini.WriteBool(General, "Idle", c.seIdle.down());
    ini.WriteInteger(General, "WindowState", c.windowState);
    ini.WriteInteger(General, "Deformation", c.RadioGroup_Deformation.itemIndex());
    if (platformSettingsInFile) {
        ini.WriteString(General, "WindowsRunner", windowsRunner);
        ini.WriteString(General, "PowerOffCommand", powerOffCommand);
    }
    ini.Save();
}

void TForm_Ostrevan::seTopClick()
{
    controls.stayOnTop = controls.seTop.down();
    m_view.SetStayOnTop(controls.stayOnTop);
}

void TForm_Ostrevan::edRecFileNameChange()
{
    auto& c = controls;
    const std::string& text = c.edRecFileName.text();
    if (text == "MirrorBox")
        c.chbxRecUpload.setVisible(true);
    BookMode = ToUpperAscii(text) == "QUOTA";
    c.gbxOpenings.setVisible(BookMode);
}

} // namespace korvane
