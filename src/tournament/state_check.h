#pragma once

// The check a saved tournament state passes before anything of it is believed: its lines,
// sections, counts, names and pair indices must agree with each other. A file cut short, a
// file of junk or a count no roster can have is refused before any memory is sized by it.

#include <optional>
#include <string>
#include <string_view>

namespace korvane {

// A tournament larger than this is not a tournament this organiser saved.
constexpr int MaxSavedRosterSize = 9999;
// The most games a pair plays, and the most stones a game has.
constexpr int MaxSavedGamesPerPair = 10000;
constexpr int MaxMovesPerGame = 400;

// What is wrong with the first bad line of a saved state, or nothing when the state holds.
struct StateFault {
    int line = 0; // 1-based; 0 when the fault is of the file as a whole
    std::string text;
};

// Checks the UTF-8 text of a state file.
std::optional<StateFault> CheckStateText(std::string_view text);

// Reads and checks the state file at path; the failure text names the file and the line.
// Empty when the file is sound.
std::string CheckStateFile(const std::string& path);

// The file a load or a save starts from: the main file when it is sound, else the backup when
// that one is; empty when neither exists. fault gets the failure text of the main file when
// the backup stands in for it, or of the first file when neither is sound (then the result is
// empty too).
std::string ChooseSoundStateFile(
    const std::string& mainPath, const std::string& backupPath, std::string& fault);

// The file ChooseSoundStateFile chooses, with its UTF-8 text as read for the check (so that
// whoever goes on from it reads it once); an empty path as there.
struct SoundStateFile {
    std::string path;
    std::string text;
};
SoundStateFile ReadSoundStateFile(const std::string& mainPath, const std::string& backupPath, std::string& fault);

} // namespace korvane
