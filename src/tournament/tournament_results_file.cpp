#include "core/text_util.h"
#include "platform/text_file.h"
#include "tournament/results_file.h"
#include "tournament/tournament.h"

namespace korvane {

bool Tournament::writesResultsFile() const
{
    return TournamentMode && !m_replay && !m_settings.light && !m_settings.folderName.empty();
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
    if (m_resultsBytes < 0 || !writesResultsFile())
        return;
    ResultsLine line;
    line.first = P1_idx + 1;
    line.second = P2_idx + 1;
    line.game = GamesPlayed;
    line.opening = m_currentOpening;
    line.brains[1] = pairName(1);
    line.brains[2] = pairName(2);
    line.startingSide = StartSide;
    line.outcome = outcome;
    const std::string path = TournamentFilePath(ResultsFileName);
    // A line left by a run killed before it saved the state is cut off first.
    CutFileTo(path, m_resultsBytes);
    const auto length = AppendBytes(path, ResultsLineText(line));
    if (!length)
        throw FileWriteError(path, "cannot append the game's line");
    m_resultsBytes = *length;
}

} // namespace korvane
