#include "tournament/tournament_files.h"

#include "platform/text_file.h"

namespace korvane {

bool SavedTournamentExists(const std::string& folder)
{
    return FileExists(JoinPath(folder, MainStateFile)) || FileExists(JoinPath(folder, BackupStateFile));
}

std::string UnsavedPictureNotice(const std::string& name)
{
    return "Not saved: \"" + name + "\" (" + std::to_string(MaxErrorPicturesPerBrain)
        + " pictures of these brains are saved already)";
}

bool IsBlankListLine(const std::string& line) { return line.empty() || line == " " || line == "  "; }

} // namespace korvane
