/*
 * Loads and saves the organiser's settings: the brain list as plain lines, the rest as keys of the
 * settings file's General section. Loading starts from the given defaults and overwrites each
 * value the files hold. Saving loads the settings file first and then writes its keys. Platform
 * and publication keys are written back only when the load found one of them in the file. The
 * league's keys are deleted when the league is the classic one. PlainFtpAllowed checks a host
 * against the comma-separated list of hosts allowed plain FTP.
 */
#include "tournament/organiser_settings.h"

#include "core/text_util.h"
#include "platform/command_line.h"
#include "platform/ini_file.h"
#include "platform/text_file.h"

#include <algorithm>
#include <stdexcept>

namespace korvane {

namespace {

constexpr const char* General = "General";
// The record file name last typed into the window's record box; in book mode it is also the
// books' code word. The key keeps the name the settings file has always had.
constexpr const char* RecordFileKey = "edRecFileName";

// Ties an ini key to the string member it is loaded into and saved from, so load and save walk one
// table.
struct PublishKey {
    const char* key;
    std::string OrganiserSettings::*field;
};
constexpr PublishKey PublishKeys[] = {
    { "StyleSheetAddress", &OrganiserSettings::styleSheetAddress },
    { "RecordAddress", &OrganiserSettings::recordAddress },
    { "FtpServer", &OrganiserSettings::ftpServer },
    { "FtpUser", &OrganiserSettings::ftpUser },
    { "RecordServerHost", &OrganiserSettings::recordServerHost },
    { "RecordServerUser", &OrganiserSettings::recordServerUser },
    { "RecordServerDir", &OrganiserSettings::recordServerDir },
    { "PageEncoding", &OrganiserSettings::pageEncoding },
    { "PlainFtpHosts", &OrganiserSettings::plainFtpHosts },
    { "FtpCaFile", &OrganiserSettings::ftpCaFile },
};


} // namespace

OrganiserSettings LoadOrganiserSettings(const std::string& homeDir, OrganiserSettings defaults)
{
    OrganiserSettings s = std::move(defaults);
    // The defaults' brains are dropped first; brainListFound records whether the list file was
    // read.
    s.brains.clear();
    s.brainListFound = ReadTextLines(JoinPath(homeDir, ListFileName), s.brains);
    IniFile ini(JoinPath(homeDir, SettingsFileName));
    ini.Load();
    s.restart = ini.ReadInteger(General, "Restart", 0);
    // TournamentDir falls back to "Test", not to the value passed in.
    s.tournamentDir = ini.ReadString(General, "TournamentDir", "Test");
    s.recFileName = ini.ReadString(General, RecordFileKey, s.recFileName);
    s.idle = ini.ReadBool(General, "Idle", false);
    s.deformation = ini.ReadInteger(General, "Deformation", s.deformation);
    s.windowState = ini.ReadInteger(General, "WindowState", s.windowState);
    // Wine may be installed after the first run: without a key of its own the machine's
    // default applies.
    s.platformSettingsInFile = ini.ValueExists(General, "WindowsRunner") || ini.ValueExists(General, "PowerOffCommand")
        || ini.ValueExists(General, "BrainFolder");
    s.windowsRunner = ini.ReadString(General, "WindowsRunner", DefaultWindowsRunner());
    s.powerOffCommand = ini.ReadString(General, "PowerOffCommand", DefaultPowerOffCommand);
    s.brainFolder = ini.ReadString(General, "BrainFolder", "");
    // A limit below 1 MB, read or defaulted, is raised to 1.
    s.brainFolderLimitMB = std::max(1, ini.ReadInteger(General, "BrainFolderLimitMB", s.brainFolderLimitMB));
    s.publishSettingsInFile = false;
    for (const PublishKey& key : PublishKeys) {
        // Any one publication key in the file marks the whole set as the operator's, so Save
        // writes all of them back.
        s.publishSettingsInFile = s.publishSettingsInFile || ini.ValueExists(General, key.key);
        s.*key.field = ini.ReadString(General, key.key, s.*key.field);
    }
    // The league starts from its own defaults, not from the passed settings, so only the file can
    // change it.
    s.league = League {};
    const int size = ini.ReadInteger(General, "BoardSize", DefaultBoardSize);
    const std::string rule = ini.ReadString(General, "Rule", RuleName(GameRule::Freestyle));
    s.leagueFault.clear();
    if (IsValidBoardSize(size))
        s.league.boardSize = size;
    else
        s.leagueFault = "BoardSize=" + std::to_string(size) + " in " + SettingsFileName + " is not a size from 5 to 32";
    // A bad value keeps that field's default and sets leagueFault; when both are bad, the rule's
    // message replaces the size's.
    if (const auto parsed = ParseRule(rule))
        s.league.rule = *parsed;
    else
        s.leagueFault = "Rule=" + rule + " in " + SettingsFileName + " is none of freestyle, standard, renju";
    return s;
}

void SaveOrganiserSettings(const std::string& homeDir, const OrganiserSettings& s)
{
    const std::string listPath = JoinPath(homeDir, ListFileName);
    // A list that cannot be written stops the save before the settings file is touched, and the
    // error names the list's path.
    try {
        WriteTextLines(listPath, s.brains);
    } catch (const std::exception&) {
        throw std::runtime_error("Cannot create file " + listPath);
    }
    IniFile ini(JoinPath(homeDir, SettingsFileName));
    // The file is loaded before the writes, so the save starts from the keys already in it.
    ini.Load();
    ini.WriteInteger(General, "Restart", s.restart);
    ini.WriteString(General, "TournamentDir", s.tournamentDir);
    ini.WriteString(General, RecordFileKey, s.recFileName);
    ini.WriteInteger(General, "GamesPause", s.gamesPauseMs);
    ini.WriteInteger(General, "MovePause", s.movePauseMs);
    ini.WriteBool(General, "Idle", s.idle);
    ini.WriteInteger(General, "WindowState", s.windowState);
    ini.WriteInteger(General, "Deformation", s.deformation);
    if (s.platformSettingsInFile) {
        ini.WriteString(General, "WindowsRunner", s.windowsRunner);
        ini.WriteString(General, "PowerOffCommand", s.powerOffCommand);
        ini.WriteString(General, "BrainFolder", s.brainFolder);
    }
    if (s.publishSettingsInFile)
        for (const PublishKey& key : PublishKeys)
            ini.WriteString(General, key.key, s.*key.field);
    // For a classic league both keys are deleted, so a later load falls back to the defaults.
    if (s.league.IsClassic()) {
        ini.DeleteKey(General, "BoardSize");
        ini.DeleteKey(General, "Rule");
    } else {
        ini.WriteInteger(General, "BoardSize", s.league.boardSize);
        ini.WriteString(General, "Rule", RuleName(s.league.rule));
    }
    ini.Save();
}

bool PlainFtpAllowed(const std::string& plainFtpHosts, const std::string& host)
{
    // The host without its port: "example:2121" gives "example".
    const std::string name = host.substr(0, host.find(':'));
    std::size_t start = 0;
    // The <= lets the loop reach the item after a trailing comma and the only item of a list
    // without commas. An empty list yields one empty item, which never matches.
    while (start <= plainFtpHosts.size()) {
        // find gives npos after the last comma; min turns that into the list's end.
        const std::size_t end = std::min(plainFtpHosts.find(',', start), plainFtpHosts.size());
        const std::string item = Trimmed(plainFtpHosts.substr(start, end - start));
        // An entry matches the host as given, port included, or its bare name. With "a, b:21",
        // hosts "a", "a:990" and "b:21" are allowed but "b" is not.
        if (!item.empty() && (item == host || item == name))
            return true;
        start = end + 1;
    }
    return false;
}

} // namespace korvane
