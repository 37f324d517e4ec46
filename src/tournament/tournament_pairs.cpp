// The tournament's side of the tournament link: whole matches and game pairs dealt by the link,
// and those played by other organisers merged into the roster and the tables.

#include "core/text_util.h"
#include "tournament/tournament.h"

#include <algorithm>
#include <stdexcept>

namespace korvane {

bool Tournament::PlayPair(int p, int q)
{
    const int n = int(Roster.size());
    if (p < 0 || q <= p || q >= n || m_matchInProgress || m_stopped)
        return false;
    firstBrainIndex = p;
    secondBrainIndex = q;
    TournamentMode = true;
    // A client whose own cursor ran out may still be dealt a pair another client left unplayed.
    TournamentFinished = false;
    m_waitingForPair = false;
    StartGames();
    return true;
}

bool Tournament::PlayGamePair(int p, int q, int k)
{
    if (k < 0 || k >= GamePairsOfMatch(m_settings.gamesPerPair) || m_matchInProgress)
        return false;
    const std::optional<int> before = std::exchange(m_gamePair, k);
    if (PlayPair(p, q))
        return true;
    m_gamePair = before;
    return false;
}

void Tournament::AbandonMatch()
{
    if (!m_matchInProgress)
        return;
    m_pauseBetweenGames.stop();
    m_game.Stop();
    m_matchInProgress = false;
    GameFinished = true;
    m_gamePair.reset();
}

void Tournament::playDealtPair()
{
    if (const auto work = m_dealer->NextOwnWork()) {
        firstBrainIndex = work->first;
        secondBrainIndex = work->second;
        m_gamePair = work->Whole() ? std::nullopt : std::optional<int>(work->gamePair);
        m_waitingForPair = false;
        StartGames();
        return;
    }
    m_waitingForPair = true;
    // Kept brains do not idle while the others' game pairs are played.
    releaseBrains();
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

void Tournament::MergePairResult(int i, int j, const TournamentPlayer& first,
    const TournamentPlayer& second, const NamedFiles& files, const std::vector<ReportedGame>& games)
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
    learnMergedPair(i, j, files, 1, m_settings.gamesPerPair);
    appendMergedResultsLines(i, j, first.GamesCount, games);
    for (const auto& [name, bytes] : files)
        m_pendingWrites.Add(TournamentFilePath(name), bytes);
    SaveTournament(firstBrainIndex, secondBrainIndex, std::make_pair(i, j));
    const int played = GamesDone();
    const int total = TotalGames();
    notify([&](TournamentObserver& o) { o.onPairMerged(i, j, played, total); });
}

int Tournament::gamePairEnd() const
{
    const int k = m_gamePair.value_or(0);
    return FirstGameOf(k) - 1 + GamesOfGamePair(k, m_settings.gamesPerPair);
}

void Tournament::addToCells(int i, int j, const PlayerStats& first, const PlayerStats& second)
{
    // LoseSum of one brain is the other's game wins.
    const int drawn = first.GamesCount - (first.LoseSum + second.LoseSum);
    const auto add = [](auto& cell, auto delta) {
        auto sum = cell.value_or(decltype(delta) {});
        sum += delta;
        cell = sum;
    };
    add(m_cross.at(i).at(j), MatchScore { second.LoseSum, first.LoseSum });
    add(m_cross.at(j).at(i), MatchScore { first.LoseSum, second.LoseSum });
    add(m_startSides.at(j).at(i), StartSideScore { first.WinStartSum, first.WinNotStartSum, drawn });
    add(m_startSides.at(i).at(j), StartSideScore { second.WinStartSum, second.WinNotStartSum, drawn });
    m_matchGames.at(i).at(j) += first.GamesCount;
    m_matchGames.at(j).at(i) += first.GamesCount;
    m_summaryShown.at(i) = true;
    m_summaryShown.at(j) = true;
}

void Tournament::addGameToCells(const GameOutcome& outcome)
{
    PlayerStats sides[3];
    for (int side = 1; side <= 2; ++side)
        sides[side].GamesCount = 1;
    if (outcome.winner == 1 || outcome.winner == 2) {
        ++(outcome.moves % 2 == 1 ? sides[outcome.winner].WinStartSum : sides[outcome.winner].WinNotStartSum);
        ++sides[3 - outcome.winner].LoseSum;
    }
    addToCells(firstBrainIndex, secondBrainIndex, sides[1], sides[2]);
}

void Tournament::creditSplitMatch(int p, int q)
{
    const MatchScore score = m_cross.at(p).at(q).value_or(MatchScore {});
    TournamentPlayer& first = *Roster.at(p);
    TournamentPlayer& second = *Roster.at(q);
    if (score.wins > score.losses) {
        ++first.WinStart;
        ++second.Lose;
    } else if (score.losses > score.wins) {
        ++second.WinStart;
        ++first.Lose;
    } else {
        ++first.Tie;
        ++second.Tie;
    }
    ++m_pairsFinished;
}

void Tournament::settleOwnGamePair()
{
    if (!m_dealer || !m_gamePair || MatchCredited || GamesPlayed < gamePairEnd())
        return;
    const int p = firstBrainIndex;
    const int q = secondBrainIndex;
    bool complete = m_dealer->OwnGamePairDone(LinkWork { p, q, *m_gamePair });
    if (!complete && matchDecided(p, q)) {
        m_dealer->CloseMatch(p, q);
        complete = true;
    }
    if (complete)
        creditSplitMatch(p, q);
    m_ownMatchCompleted = complete;
    // Saved with MatchCredited, the game pair is settled: a continue goes on with the next work.
    MatchCredited = true;
}

void Tournament::finishOwnGamePair()
{
    const int p = firstBrainIndex;
    const int q = secondBrainIndex;
    m_matchInProgress = false;
    // A client reports its game pair; the server deals it.
    if (!m_dealer) {
        notify([&](TournamentObserver& o) { o.onGamePairFinished(p, q, m_gamePair.value_or(0)); });
        return;
    }
    // A continue after a fall between the game pair's last save and its settling.
    if (!MatchCredited) {
        settleOwnGamePair();
        SaveTournament(firstBrainIndex, secondBrainIndex);
    }
    if (std::exchange(m_ownMatchCompleted, false)) {
        ShowGameResult();
        notify([&](TournamentObserver& o) { o.onMatchFinished(p, q); });
    }
    if (m_settings.server && !m_stopped && !TournamentFinished)
        playDealtPair();
}

void Tournament::leaveOwnGamePair(int p, int q)
{
    if (!m_matchInProgress || !m_gamePair || firstBrainIndex != p || secondBrainIndex != q)
        return;
    m_pauseBetweenGames.stop();
    m_game.Stop();
    m_matchInProgress = false;
    GameFinished = true;
    MatchCredited = true;
    m_pairFirstHalf = -1;
    m_waitingForPair = true;
}

void Tournament::MergeGamePairResult(int i, int j, int k, const TournamentPlayer& first,
    const TournamentPlayer& second, const NamedFiles& files, bool completesMatch, const std::vector<ReportedGame>& games)
{
    const int n = int(Roster.size());
    if (i < 0 || j <= i || j >= n)
        throw std::out_of_range(StrFormat("List index out of bounds (%d, %d)", i, j));
    AddPairStats(*Roster[i], first);
    AddPairStats(*Roster[j], second);
    addToCells(i, j, first, second);
    countMergedGamePair(i, j, first);
    bool complete = completesMatch;
    if (!complete && matchDecided(i, j)) {
        if (m_dealer)
            m_dealer->CloseMatch(i, j);
        leaveOwnGamePair(i, j);
        complete = true;
    }
    if (complete)
        creditSplitMatch(i, j);
    const int firstGame = FirstGameOf(k);
    learnMergedPair(i, j, files, firstGame, firstGame + first.GamesCount - 1);
    appendMergedResultsLines(i, j, first.GamesCount, games);
    for (const auto& [name, bytes] : files)
        m_pendingWrites.Add(TournamentFilePath(name), bytes);
    SaveTournament(firstBrainIndex, secondBrainIndex, std::make_pair(i, j));
    notify([](TournamentObserver& o) { o.onResultsChanged(); });
    const int played = GamesDone();
    const int total = TotalGames();
    notify([&](TournamentObserver& o) { o.onPairMerged(i, j, played, total); });
    if (complete)
        notify([&](TournamentObserver& o) { o.onMatchFinished(i, j); });
}

void Tournament::followGamesCountChange()
{
    if (!m_dealer || TournamentFinished)
        return;
    const std::vector<std::pair<int, int>> completed = m_dealer->ChangeGamesCount(m_settings.gamesPerPair);
    // The own game pair beyond the new count is left; what it played stays counted.
    const bool ownLeft
        = m_gamePair && !MatchCredited && *m_gamePair >= GamePairsOfMatch(m_settings.gamesPerPair);
    if (ownLeft) {
        MatchCredited = true;
        m_pairFirstHalf = -1;
        // What it played stays counted. The games before it in its match (a game pair dealt
        // after those out with clients starts late) may lie beyond the new count, which no
        // saved state may hold: the count played is kept within it.
        GamesPlayed = std::min(GamesPlayed, m_settings.gamesPerPair);
    }
    if (completed.empty() && !ownLeft)
        return;
    for (const auto& [p, q] : completed)
        creditSplitMatch(p, q);
    SaveTournament(firstBrainIndex, secondBrainIndex);
    for (const auto& [p, q] : completed)
        notify([&](TournamentObserver& o) { o.onMatchFinished(p, q); });
}

bool Tournament::SaveState()
{
    try {
        SaveTournament(firstBrainIndex, secondBrainIndex);
        return true;
    } catch (const std::exception& error) {
        reportFailure(error, "SaveState");
        return false;
    }
}

} // namespace korvane
