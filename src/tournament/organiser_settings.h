#pragma once

// The settings the organiser keeps between runs: the brain list "List.cfg" and the settings
// file "Brondel.cfg" of the home folder. Plain data with a load and a save; the form maps it to
// its controls, the headless program to its options. Main thread only.

#include "core/game_rule.h"

#include <string>
#include <vector>

namespace korvane {

constexpr const char* ListFileName = "List.cfg";
constexpr const char* SettingsFileName = "Brondel.cfg";
constexpr const char* DefaultPowerOffCommand = "systemctl poweroff";
constexpr int DefaultBrainFolderLimitMB = 500;

struct OrganiserSettings {
    std::vector<std::string> brains;
    bool brainListFound = false;
    int restart = 0; // 0 never, 1 after every match
    std::string tournamentDir = "Test";
    std::string recFileName = "0103pbpb02.rec";
    int gamesPauseMs = 200;
    int movePauseMs = 0;
    bool idle = false;
    int windowState = 0;
    int deformation = 1;
    // Settings of this platform: what runs Windows brains, and how the computer is switched off.
    // They are written back only when the operator put them into the file.
    std::string windowsRunner;
    std::string powerOffCommand = DefaultPowerOffCommand;
    // The brains' own folder ("INFO folder"); empty: the default below the home folder.
    std::string brainFolder;
    // The brains' folder growing past this many MB is told in the log and the error file
    // (BrainFolderLimitMB, read only: the organiser never writes it).
    int brainFolderLimitMB = DefaultBrainFolderLimitMB;
    bool platformSettingsInFile = false;
    // Publication: the style sheet the results page links, the server the page goes to, and
    // the record server through which game records and these two files travel to a remote
    // view. Passwords are never kept here. A host listed in plainFtpHosts may get a password in
    // clear text when it offers no TLS; ftpCaFile names extra certificates to trust. Written
    // back only when the operator put one of them into the file.
    std::string styleSheetAddress = "styl.css";
    // Where the page's links find the game records ("RecordAddress=", a web address or a path
    // relative to the page); empty: beside the page, as in the tournament folder.
    std::string recordAddress;
    std::string ftpServer;
    std::string ftpUser;
    std::string recordServerHost;
    std::string recordServerUser;
    // The folder on the record server below which each tournament has a folder of its own;
    // empty: the login folder.
    std::string recordServerDir;
    // The results page's encoding: "windows-1250" as it has always been, or "UTF-8".
    std::string pageEncoding = "windows-1250";
    std::string plainFtpHosts;
    std::string ftpCaFile;
    bool publishSettingsInFile = false;
    // The league of new tournaments ("BoardSize", "Rule"; absent: 20 x 20 freestyle). A value
    // this organiser does not know leaves the default and says why in leagueFault.
    League league;
    std::string leagueFault;
};

// Whether the host (with or without its port) is one of the comma-separated hosts.
bool PlainFtpAllowed(const std::string& plainFtpHosts, const std::string& host);

// The settings of the home folder; missing files and keys keep the given defaults.
OrganiserSettings LoadOrganiserSettings(const std::string& homeDir, OrganiserSettings defaults = {});
// Writes the brain list and the settings file; raises when the brain list cannot be written.
void SaveOrganiserSettings(const std::string& homeDir, const OrganiserSettings& settings);

} // namespace korvane
