#include "tournament/tournament.h"

#include "core/opening_notation.h"
#include "core/text_util.h"
#include "platform/text_file.h"
#include "tournament/results_file.h"

namespace korvane {

namespace {

// The length of the file's first `lines` lines (the whole file's when it has fewer) and how many
// lines that is.
std::pair<std::int64_t, int> LengthOfLines(const std::string& path, int lines)
{
    std::string bytes;
    ReadFileBytes(path, bytes);
    std::size_t at = 0;
    int line = 0;
    for (; line < lines && at < bytes.size(); ++line) {
        const std::size_t end = bytes.find('\n', at);
        at = end == std::string::npos ? bytes.size() : end + 1;
    }
    return { std::int64_t(at), line };
}

bool BeginsWith(const std::vector<Move>& stones, const std::vector<Move>& opening)
{
    return opening.size() <= stones.size() && std::equal(opening.begin(), opening.end(), stones.begin());
}

} // namespace

bool Tournament::writesResultsFile() const
{
    // A client's games are listed by the server it reports them to.
    return TournamentMode && !m_replay && !m_settings.light && !m_settings.folderName.empty() && m_settings.server;
}

void Tournament::startResultsFile()
{
    m_resultsBytes = -1;
    if (!writesResultsFile())
        return;
    const std::string header = ResultsHeader();
    WriteFileAtomically(TournamentFilePath(ResultsFileName), header);
    m_resultsBytes = std::int64_t(header.size());
}

ResultsLine Tournament::resultsLine(int i, int j, int game, const GameOutcome& outcome) const
{
    ResultsLine line;
    line.first = i + 1;
    line.second = j + 1;
    line.game = game;
    line.brains[1] = Roster.at(i)->Name;
    line.brains[2] = Roster.at(j)->Name;
    line.outcome = outcome;
    return line;
}

void Tournament::appendResultsLine(const GameOutcome& outcome)
{
    if (!writesResultsFile())
        return;
    ResultsLine line = resultsLine(firstBrainIndex, secondBrainIndex, GamesPlayed, outcome);
    line.opening = m_currentOpening;
    line.startingSide = StartSide;
    appendResultsLines({ line });
}

std::string Tournament::mergedGameOpening(int i, int j, const ReportedGame& game) const
{
    if (!m_schedule.Empty())
        return BracketOpening(m_schedule.StonesFor(i, j, game.game));
    if (!m_settings.useOpenings)
        return {};
    const auto& openings = m_settings.openings;
    if (!m_settings.randomOpening) {
        const int index = m_settings.openingIndex;
        return index >= 0 && index < int(openings.size()) ? openings[index] : std::string();
    }
    // A drawn opening is the longest of the list the game's stones begin with.
    std::string chosen;
    std::size_t longest = 0;
    for (const std::string& opening : openings) {
        const ParsedOpening parsed = ParseStonesLine(opening, m_tournamentLeague.boardSize);
        if (parsed.error.empty() && parsed.stones.size() >= longest && BeginsWith(game.stones, parsed.stones)) {
            chosen = opening;
            longest = parsed.stones.size();
        }
    }
    return chosen;
}

void Tournament::appendMergedResultsLines(int i, int j, int games, const std::vector<ReportedGame>& merged)
{
    if (!writesResultsFile())
        return;
    // An organiser of the old protocol reports a result without its games: they have no lines.
    if (merged.empty()) {
        m_unlistedGames += games;
        return;
    }
    std::vector<ResultsLine> lines;
    for (const ReportedGame& game : merged) {
        ResultsLine line = resultsLine(i, j, game.game, game.outcome);
        line.opening = mergedGameOpening(i, j, game);
        // The sides take turns to start, side 1 the odd games.
        line.startingSide = game.game % 2 == 1 ? 1 : 2;
        lines.push_back(std::move(line));
    }
    appendResultsLines(lines);
}

void Tournament::appendResultsLines(const std::vector<ResultsLine>& lines)
{
    if (!writesResultsFile())
        return;
    const std::string path = TournamentFilePath(ResultsFileName);
    if (m_resultsBytes < 0) {
        // The first lines after a load: the file keeps the header and a line for each game the
        // loaded state counts; lines a run killed before its save appended are cut off.
        const int listed = m_listedAtLoad;
        auto [bytes, found] = LengthOfLines(path, 1 + listed);
        if (found == 0) {
            startResultsFile();
            bytes = m_resultsBytes;
            found = 1;
        }
        // Games the state counts that the file lacks (it was removed, or an older organiser
        // listed no games of a shared tournament) stay without lines.
        m_unlistedGames += 1 + listed - found;
        m_resultsBytes = bytes;
    }
    std::string text;
    for (const ResultsLine& line : lines)
        text += ResultsLineText(line);
    CutFileTo(path, m_resultsBytes);
    const auto length = AppendBytes(path, text);
    if (!length)
        throw FileWriteError(path, "cannot append the games' lines");
    m_resultsBytes = *length;
}

} // namespace korvane
