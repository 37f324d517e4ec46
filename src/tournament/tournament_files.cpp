#include "tournament/tournament_files.h"

#include "platform/text_file.h"

namespace korvane {

bool SavedTournamentExists(const std::string& folder)
{
    return FileExists(JoinPath(folder, MainStateFile)) || FileExists(JoinPath(folder, BackupStateFile));
}

bool IsBlankListLine(const std::string& line) { return line.empty() || line == " " || line == "  "; }

} // namespace korvane
