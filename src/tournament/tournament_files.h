#pragma once

// Small facts about a tournament that several places need: the state file names, whether a
// folder holds a saved tournament, and which brain-list lines START drops as blank.

#include <string>

namespace korvane {

constexpr const char* MainStateFile = "Brondel.trn";
constexpr const char* BackupStateFile = "BrondelBck.trn";

// A tournament keeps this many error pictures of a brain; the reports beyond only name theirs.
constexpr int MaxErrorPicturesPerBrain = 20;

// The log line that names an error picture left unsaved because its brains had their share.
std::string UnsavedPictureNotice(const std::string& name);

// True when the folder holds the state file or its backup.
bool SavedTournamentExists(const std::string& folder);

// An empty line, a single blank or two blanks; three blanks name a brain.
bool IsBlankListLine(const std::string& line);

} // namespace korvane
