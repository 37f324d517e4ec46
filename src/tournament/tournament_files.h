#pragma once

// Small facts about a tournament that several places need: the state file names, whether a
// folder holds a saved tournament, and which brain-list lines START drops as blank.

#include <string>
#include <vector>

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

// Empty when the state file can hold every brain name of the list; else which name cannot and
// what to do. The state file is written in code page 1250: a character outside it would come
// back as '?', and the brain could never be started again.
std::string UnsavableBrainName(const std::vector<std::string>& names);

} // namespace korvane
