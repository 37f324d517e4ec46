#include "tournament/organiser_settings.h"

#include "platform/command_line.h"
#include "platform/ini_file.h"
#include "platform/text_file.h"

#include <stdexcept>

namespace korvane {

namespace {

constexpr const char* General = "General";

} // namespace

OrganiserSettings LoadOrganiserSettings(const std::string& homeDir, OrganiserSettings defaults)
{
    OrganiserSettings s = std::move(defaults);
    s.brains.clear();
    s.brainListFound = ReadTextLines(JoinPath(homeDir, ListFileName), s.brains);
    IniFile ini(JoinPath(homeDir, SettingsFileName));
    ini.Load();
    s.restart = ini.ReadInteger(General, "Restart", 0);
    s.tournamentDir = ini.ReadString(General, "TournamentDir", "Test");
    s.recFileName = ini.ReadString(General, "edRecFileName", s.recFileName);
    s.idle = ini.ReadBool(General, "Idle", false);
    s.deformation = ini.ReadInteger(General, "Deformation", s.deformation);
    s.windowState = ini.ReadInteger(General, "WindowState", s.windowState);
    // Wine may be installed after the first run: without a key of its own the machine's
    // default applies.
    s.platformSettingsInFile = ini.ValueExists(General, "WindowsRunner") || ini.ValueExists(General, "PowerOffCommand");
    s.windowsRunner = ini.ReadString(General, "WindowsRunner", DefaultWindowsRunner());
    s.powerOffCommand = ini.ReadString(General, "PowerOffCommand", DefaultPowerOffCommand);
    return s;
}

void SaveOrganiserSettings(const std::string& homeDir, const OrganiserSettings& s)
{
    const std::string listPath = JoinPath(homeDir, ListFileName);
    try {
        WriteTextLines(listPath, s.brains);
    } catch (const std::exception&) {
        throw std::runtime_error("Cannot create file " + listPath);
    }
    IniFile ini(JoinPath(homeDir, SettingsFileName));
    ini.Load();
    ini.WriteInteger(General, "Restart", s.restart);
    ini.WriteString(General, "TournamentDir", s.tournamentDir);
    ini.WriteString(General, "edRecFileName", s.recFileName);
    ini.WriteInteger(General, "GamesPause", s.gamesPauseMs);
    ini.WriteInteger(General, "MovePause", s.movePauseMs);
    ini.WriteBool(General, "Idle", s.idle);
    ini.WriteInteger(General, "WindowState", s.windowState);
    ini.WriteInteger(General, "Deformation", s.deformation);
    if (s.platformSettingsInFile) {
        ini.WriteString(General, "WindowsRunner", s.windowsRunner);
        ini.WriteString(General, "PowerOffCommand", s.powerOffCommand);
    }
    ini.Save();
}

} // namespace korvane
