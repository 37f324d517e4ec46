// The tournament's side of the tournament link: pairs dealt by the link, and matches played by
// other organisers merged into the roster and the tables.

#include "core/text_util.h"
#include "tournament/tournament.h"

#include <stdexcept>

namespace korvane {

bool Tournament::PlayPair(int p, int q)
{
    const int n = int(Roster.size());
    if (p < 0 || q <= p || q >= n || m_matchInProgress || m_stopped)
        return false;
    P1_idx = p;
    P2_idx = q;
    TournamentMode = true;
    // A client whose own cursor ran out may still be dealt a pair another client left unplayed.
    TournamentFinished = false;
    m_waitingForPair = false;
    StartGames();
    return true;
}

void Tournament::AbandonMatch()
{
    if (!m_matchInProgress)
        return;
    m_pauseBetweenGames.stop();
    m_game.Stop();
    m_matchInProgress = false;
    GameFinished = true;
}

void Tournament::playDealtPair()
{
    if (const auto pair = m_dealer->NextOwnPair()) {
        P1_idx = pair->first;
        P2_idx = pair->second;
        m_waitingForPair = false;
        StartGames();
        return;
    }
    m_waitingForPair = true;
    if (m_dealer->AllPairsDone()) {
        m_waitingForPair = false;
        endTournament();
    }
}

void Tournament::ResumeDealtPairs()
{
    if (m_dealer && m_waitingForPair && !m_stopped && !TournamentFinished)
        playDealtPair();
}

void Tournament::MergePairResult(int i, int j, const TTournamentPlayer& first,
    const TTournamentPlayer& second, const NamedFiles& files)
{
    const int n = int(Roster.size());
    if (i < 0 || j <= i || j >= n)
        throw std::out_of_range(StrFormat("List index out of bounds (%d, %d)", i, j));
    AddPairStats(*Roster[i], first);
    AddPairStats(*Roster[j], second);
    ++m_pairsFinished;
    try {
        // The cells as a local match of the pair leaves them: LI games lost by i, LJ by j.
        const int li = first.LoseSum;
        const int lj = second.LoseSum;
        const int drawn = first.GamesCount - (li + lj);
        m_cross.at(j).at(i) = MatchScore { li, lj };
        m_cross.at(i).at(j) = MatchScore { lj, li };
        m_startSides.at(j).at(i)
            = StartSideScore { first.WinStartSum, first.WinNotStartSum, drawn };
        m_startSides.at(i).at(j)
            = StartSideScore { second.WinStartSum, second.WinNotStartSum, drawn };
        m_matchGames.at(i).at(j) = m_matchGames.at(j).at(i) = first.GamesCount;
        m_summaryShown.at(i) = true;
        m_summaryShown.at(j) = true;
        notify([](TournamentObserver& o) { o.onResultsChanged(); });
    } catch (const std::exception& error) {
        report(std::string(error.what()) + " (ShowStat)");
    }
    learnMergedPair(i, j, files);
    for (const auto& [name, bytes] : files)
        m_pendingWrites.Add(TournamentFilePath(name), bytes);
    SaveTournament(P1_idx, P2_idx, std::make_pair(i, j));
    const int played = GamesDone();
    const int total = TotalGames();
    notify([&](TournamentObserver& o) { o.onPairMerged(i, j, played, total); });
}

bool Tournament::SaveState()
{
    try {
        SaveTournament(P1_idx, P2_idx);
        return true;
    } catch (const std::exception& error) {
        reportFailure(error, "SaveState");
        return false;
    }
}

} // namespace korvane
