/*
 * Answers small questions about a tournament's files: whether a folder holds a saved state, the
 * notice for an error picture left unsaved, which brain-list lines count as blank, and which brain
 * name the code page 1250 state file could not hold.
 */
#include "tournament/tournament_files.h"

#include "platform/codepage.h"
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

std::string UnsavableBrainName(const std::vector<std::string>& names)
{
    // Only the first name that does not fit is reported; the names after it are not checked.
    for (const std::string& name : names) {
        if (FitsCp1250(name))
            continue;
        // The characters that do not fit, each once, in the order they come.
        std::string outside;
        for (std::size_t at = 0; at < name.size();) {
            std::size_t length = 1;
            // Bytes of the form 10xxxxxx continue a UTF-8 character, so "é" (0xC3 0xA9) is taken
            // whole with length 2 and tested as one character.
            while (at + length < name.size() && (static_cast<unsigned char>(name[at + length]) & 0xC0) == 0x80)
                ++length;
            const std::string character = name.substr(at, length);
            // A character already listed is found in the text built so far and is not added again.
            if (!FitsCp1250(character) && outside.find(character) == std::string::npos)
                outside += (outside.empty() ? "" : " ") + character;
            at += length;
        }
        return "the brain name '" + name + "' has characters the tournament's state file cannot keep (" + outside
            + "): it is written in the Central European code page 1250. Rename the brain's file without them";
    }
    return {};
}

} // namespace korvane
