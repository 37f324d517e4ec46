#include "tournament/tournament.h"

#include "core/text_util.h"
#include "platform/text_file.h"
#include "tournament/tournament_files.h"

#include <dirent.h>

namespace korvane {

namespace {

constexpr const char* ErrorFileName = "Brondel.err";
constexpr const char* DialogueFileSuffix = ".log";

} // namespace

std::string Tournament::GetTournamentDir()
{
    const std::string& name = m_settings.folderName;
    if (name.empty())
        return {};
    if (!m_tournamentDirKnown) {
        m_tournamentDir = JoinPath(m_settings.homeDir, name);
        while (m_tournamentDir.size() > 1 && m_tournamentDir.back() == '/')
            m_tournamentDir.pop_back();
        EnsureDirectory(m_tournamentDir);
        m_tournamentDirKnown = true;
    }
    return m_tournamentDir;
}

std::string Tournament::TournamentFilePath(const std::string& fileName)
{
    const std::string dir = GetTournamentDir();
    return JoinPath(dir.empty() ? m_settings.homeDir : dir, fileName);
}

void Tournament::AppendErrorFile(const std::string& line, bool startAfresh)
{
    if (m_replay || m_settings.folderName.empty())
        return;
    const std::string path = TournamentFilePath(ErrorFileName);
    if (startAfresh) {
        try {
            WriteFileAtomically(path, "");
        } catch (const std::exception&) {
            return;
        }
    }
    AppendTextLine(path, line, false);
}

void Tournament::WriteGameRecord()
{
    // Outside a tournament no record is written: it would replace a tournament's record of the
    // same name.
    if (m_replay || m_settings.folderName.empty() || !TournamentMode)
        return;
    try {
        const auto& seats = m_game.PlayerSlots;
        const std::string name = RecordFileName(firstBrainIndex, secondBrainIndex, seats[1].Name, seats[2].Name, GamesPlayed);
        // Replaced on disk with the state saved at the game's end (SaveTournament), in one wait.
        m_pendingWrites.Add(TournamentFilePath(name), JoinLinesCrLf(m_game.Record().Lines()), true);
        // Beside the record of a game lost by a fault, the dialogue that shows the fault.
        const GameOutcome::Kind kind = m_game.LastOutcome().kind;
        if (kind == GameOutcome::Kind::Error || kind == GameOutcome::Kind::Timeout) {
            std::string dialogue = m_game.DialogueText();
            if (!dialogue.empty())
                m_pendingWrites.Add(TournamentFilePath(name + DialogueFileSuffix), std::move(dialogue), true);
        }
    } catch (...) {
        // A record that cannot be saved is simply missing.
    }
}

std::string Tournament::ErrorPictureName() const
{
    const auto& seats = m_game.PlayerSlots;
    return StrFormat("ERR%02d%02d%s%s%02d.png", firstBrainIndex + 1, secondBrainIndex + 1, FileNamePrefix(seats[1].Name).c_str(),
        FileNamePrefix(seats[2].Name).c_str(), GamesPlayed);
}

bool Tournament::ClaimErrorPicture()
{
    // A second report about the same game saves its picture over the first one.
    const std::string name = ErrorPictureName();
    if (name == m_lastErrorPicture)
        return true;
    int& first = m_errorPictures[firstBrainIndex];
    int& second = m_errorPictures[secondBrainIndex];
    if (first >= MaxErrorPicturesPerBrain || second >= MaxErrorPicturesPerBrain)
        return false;
    ++first;
    ++second;
    m_lastErrorPicture = name;
    return true;
}

void Tournament::countErrorPictures()
{
    m_errorPictures.clear();
    m_lastErrorPicture.clear();
    const std::string dir = GetTournamentDir();
    DIR* folder = dir.empty() ? nullptr : ::opendir(dir.c_str());
    if (!folder)
        return;
    // "ERR0103pbpb02.png": the pair's numbers are the four digits after "ERR".
    while (const dirent* entry = ::readdir(folder)) {
        const std::string name = entry->d_name;
        if (name.size() < 11 || name.rfind("ERR", 0) != 0 || name.substr(name.size() - 4) != ".png"
            || name.find_first_not_of("0123456789", 3) != 7)
            continue;
        ++m_errorPictures[std::stoi(name.substr(3, 2)) - 1];
        ++m_errorPictures[std::stoi(name.substr(5, 2)) - 1];
    }
    ::closedir(folder);
}

} // namespace korvane
