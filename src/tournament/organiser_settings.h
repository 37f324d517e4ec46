#pragma once

// The settings the organiser keeps between runs: the brain list "List.cfg" and the settings
// file "Brondel.cfg" of the home folder. Plain data with a load and a save; the form maps it to
// its controls, the headless program to its options. Main thread only.

#include <string>
#include <vector>

namespace korvane {

constexpr const char* ListFileName = "List.cfg";
constexpr const char* SettingsFileName = "Brondel.cfg";
constexpr const char* DefaultPowerOffCommand = "systemctl poweroff";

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
    bool platformSettingsInFile = false;
};

// The settings of the home folder; missing files and keys keep the given defaults.
OrganiserSettings LoadOrganiserSettings(const std::string& homeDir, OrganiserSettings defaults = {});
// Writes the brain list and the settings file; raises when the brain list cannot be written.
void SaveOrganiserSettings(const std::string& homeDir, const OrganiserSettings& settings);

} // namespace korvane
