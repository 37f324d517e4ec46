// The sequential test of each match: its counts from the tables and, with paired openings, from
// the game pairs, the end of a match whose test has decided, and the report in the tournament
// folder.

#include "platform/text_file.h"
#include "tournament/tournament.h"

#include <algorithm>

namespace korvane {

namespace {

constexpr const char* SprtReportFile = "sprt.txt";

// The same game pairs seen from the other brain's side.
PentanomialCounts Mirrored(PentanomialCounts pairs)
{
    std::reverse(pairs.counts.begin(), pairs.counts.end());
    return pairs;
}

} // namespace

SprtStatus Tournament::MatchSprtStatus(int i, int j) const
{
    SprtStatus status;
    status.bounds = m_settings.sprt;
    const int n = int(Roster.size());
    if (i < 0 || j < 0 || i >= n || j >= n || i >= int(m_cross.size()))
        return status;
    status.first = Roster[i]->Name;
    status.second = Roster[j]->Name;
    if (const auto& score = m_cross[i][j]) {
        const int games = MatchGames(i, j);
        status.games.counts
            = { score->losses, std::max(0, games - score->wins - score->losses), score->wins };
    }
    status.paired = playsOpeningsInPairs();
    if (status.paired)
        status.pairs = matchGamePairs(i, j);
    return status;
}

std::vector<SprtStatus> Tournament::SprtStatuses() const
{
    std::vector<SprtStatus> statuses;
    const int n = int(Roster.size());
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if (MatchGames(i, j) > 0)
                statuses.push_back(MatchSprtStatus(i, j));
    return statuses;
}

bool Tournament::sprtDecided() const
{
    // The test looks at whole game pairs: both brains have started as often.
    if (!TournamentMode || GamesPlayed % 2 != 0)
        return false;
    return matchDecided(firstBrainIndex, secondBrainIndex);
}

bool Tournament::matchDecided(int p, int q) const
{
    if (!m_settings.sprtOn)
        return false;
    const SprtStatus status = MatchSprtStatus(p, q);
    return JudgeSprt(StatusLlr(status), status.bounds) != SprtVerdict::Continue;
}

void Tournament::countMergedGamePair(int i, int j, const PlayerStats& first)
{
    // A game pair's count is the first brain's half points in it: two per win, one per draw.
    if (!playsOpeningsInPairs() || first.GamesCount != 2 || j >= int(m_gamePairs.size()))
        return;
    const int wins = first.WinStartSum + first.WinNotStartSum;
    const int points = 2 * wins + (2 - wins - first.LoseSum);
    if (points >= 0 && points <= 4)
        ++m_gamePairs[i][j].counts[points];
}


void Tournament::countGamePair(const GameOutcome& outcome)
{
    if (!TournamentMode || !playsOpeningsInPairs())
        return;
    // Side 1 is the match's first brain, firstBrainIndex.
    const int half = outcome.winner == 0 ? 1 : outcome.winner == 1 ? 2 : 0;
    if (GamesPlayed % 2 == 1) {
        m_pairFirstHalf = half;
        return;
    }
    const int lower = std::min(firstBrainIndex, secondBrainIndex);
    const int upper = std::max(firstBrainIndex, secondBrainIndex);
    if (m_pairFirstHalf >= 0 && upper < int(m_gamePairs.size())) {
        const int points = m_pairFirstHalf + half;
        ++m_gamePairs[lower][upper].counts[firstBrainIndex == lower ? points : 4 - points];
    }
    m_pairFirstHalf = -1;
}

PentanomialCounts Tournament::matchGamePairs(int i, int j) const
{
    const int lower = std::min(i, j);
    const int upper = std::max(i, j);
    if (lower < 0 || upper >= int(m_gamePairs.size()))
        return {};
    const PentanomialCounts& pairs = m_gamePairs[lower][upper];
    return i == lower ? pairs : Mirrored(pairs);
}

void Tournament::addSprtReport(AtomicFileBatch& batch)
{
    if (!m_settings.sprtOn || m_replay || m_settings.folderName.empty() || !TournamentMode)
        return;
    std::string text;
    for (const SprtStatus& status : SprtStatuses())
        text += SprtReportText(status) + "\n";
    batch.Add(TournamentFilePath(SprtReportFile), text);
}

} // namespace korvane
