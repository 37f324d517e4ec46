// korvane-cli export --sgf: a tournament's records as SGF files, one a game, in the folder's
// "sgf" folder.

#include "app/cli_runner.h"
#include "core/text_util.h"
#include "game/sgf.h"
#include "platform/text_file.h"

#include <cstdio>

namespace korvane {

namespace {

// Resolved by TournamentFilePath like the record files, so the SGF files land in a subfolder of
// the tournament's folder, which is created before any is written.
constexpr const char* SgfFolderName = "sgf";

// The record file's lines as a record whose moves can be read.
GameRecord RecordOfLines(std::vector<std::string> lines)
{
    // Holds the raw lines only; the moves are read out of it one at a time and copied into a fresh
    // record together with both names.
    GameRecord loaded;
    loaded.SetLines(std::move(lines));
    GameRecord record;
    record.SetNames(loaded.FirstName(), loaded.SecondName());
    while (!loaded.AtEnd()) {
        const RecordedMove move = loaded.ReadNext();
        // Reading stops at the first move with a negative x, so no move after it reaches the SGF.
        if (move.x < 0)
            break;
        record.Add(move.x, move.y, move.timeMs);
    }
    return record;
}

} // namespace

int CliRunner::RunExport()
{
    if (!m_tournament->LoadTournament())
        return 2;
    Tournament& t = *m_tournament;
    const std::string folder = t.TournamentFilePath(SgfFolderName);
    EnsureDirectory(folder);
    int written = 0;
    int missing = 0;
    const int n = int(t.Roster.size());
    // Each pair i < j is visited once, with its games numbered from 1 to MatchGames(i, j).
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            for (int game = 1; game <= t.MatchGames(i, j); ++game) {
                const std::string name
                    = RecordFileName(i, j, t.Roster[i]->Name, t.Roster[j]->Name, game);
                std::vector<std::string> lines;
                if (!ReadTextLines(t.TournamentFilePath(name), lines)) {
                    // A record that cannot be read is counted and skipped; it is reported at the
                    // end but does not change the exit status of 0.
                    ++missing;
                    continue;
                }
                const SgfGame sgf = SgfGameOfRecord(RecordOfLines(std::move(lines)), game);
                WriteFileAtomically(
                    JoinPath(folder, name.substr(0, name.size() - 4) + ".sgf"), SgfText(sgf));
                ++written;
            }
    std::printf("exported %d games as SGF to %s\n", written, folder.c_str());
    if (missing > 0)
        std::fprintf(
            stderr, "korvane-cli: %d records were missing and are not exported\n", missing);
    return 0;
}

} // namespace korvane
