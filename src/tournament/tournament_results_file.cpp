#include "tournament/tournament.h"

#include "core/text_util.h"
#include "platform/text_file.h"
#include "tournament/results_file.h"

namespace korvane {

namespace {

// The length of the file's first `lines` lines; the whole file's when it has fewer.
std::int64_t LengthOfLines(const std::string& path, int lines)
{
    std::string bytes;
    ReadFileBytes(path, bytes);
    std::size_t at = 0;
    for (int line = 0; line < lines && at < bytes.size(); ++line) {
        const std::size_t end = bytes.find('\n', at);
        at = end == std::string::npos ? bytes.size() : end + 1;
    }
    return std::int64_t(at);
}

} // namespace

bool Tournament::writesResultsFile() const
{
    // The pairs of a shared tournament are played elsewhere: their games have no lines here.
    return TournamentMode && !m_replay && !m_settings.light && !m_settings.folderName.empty() && !countsPairs();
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

void Tournament::appendResultsLine(const GameOutcome& outcome)
{
    if (!writesResultsFile())
        return;
    const std::string path = TournamentFilePath(ResultsFileName);
    if (m_resultsBytes < 0) {
        // The first line after a load: the file keeps the header and a line for each game the
        // saved state counts (this one not yet); a line a run killed before its save appended
        // is cut off.
        int counted = 0;
        for (int i = 0; i < int(m_matchGames.size()); ++i)
            for (int j = i + 1; j < int(m_matchGames[i].size()); ++j)
                counted += m_matchGames[i][j];
        if (!FileExists(path))
            startResultsFile();
        m_resultsBytes = LengthOfLines(path, 1 + counted);
    }
    ResultsLine line;
    line.first = firstBrainIndex + 1;
    line.second = secondBrainIndex + 1;
    line.game = GamesPlayed;
    line.opening = m_currentOpening;
    line.brains[1] = pairName(1);
    line.brains[2] = pairName(2);
    line.startingSide = StartSide;
    line.outcome = outcome;
    CutFileTo(path, m_resultsBytes);
    const auto length = AppendBytes(path, ResultsLineText(line));
    if (!length)
        throw FileWriteError(path, "cannot append the game's line");
    m_resultsBytes = *length;
}

} // namespace korvane
