/*
 * Keeps the per-pair result grids and turns them, together with the roster's counters, into text
 * tables. SetupResultTables sizes every grid to the roster and must run before ShowGameResult,
 * which writes both cells of a pair from the running match's slot counters. The table builders
 * index cells column first and leave cells empty where the grids are smaller than the roster.
 * TotalGames, PairCount and GamesDone report progress, and GamesDone picks its way of counting by
 * tournament kind, finished state, and whether this organiser deals pairs or counts them.
 */
#include "tournament/results_text.h"
#include "tournament/tournament.h"

#include <algorithm>
#include <array>

namespace korvane {

namespace {

// FillSummaryColumn writes the last six cells of a column, so every column must be at least this
// long.
constexpr int SummaryRows = 6;
constexpr std::array<const char*, 5> RankingHeaders { "", "AI", "Body", "Skóre", "Tahy" };

TableCells EmptyTable(int cols, int rows) { return TableCells(cols, std::vector<std::string>(rows)); }

// The six summary rows of one brain's column, below its cross cells.
void FillSummaryColumn(std::vector<std::string>& column, const TournamentPlayer& player)
{
    // Example: with 3 brains a column has 3 + 1 + 6 = 10 cells, so the summary starts at row 4.
    const int first = int(column.size()) - SummaryRows;
    column[first] = GetSumStr(player);
    column[first + 1] = ErrorsCellText(player);
    column[first + 2] = MovesCellText(player);
    column[first + 3] = GetThinkTimeStr(player);
    column[first + 4] = GetAvgThinkTimeStr(player);
    column[first + 5] = GetMaxThinkTimeStr(player);
}

} // namespace

void Tournament::SetupResultTables()
{
    const std::size_t n = Roster.size();
    // Every grid is rebuilt n by n with empty cells, and summaries stay hidden until a brain's
    // first result.
    m_cross.assign(n, std::vector<std::optional<MatchScore>>(n));
    m_startSides.assign(n, std::vector<std::optional<StartSideScore>>(n));
    m_matchGames.assign(n, std::vector<int>(n, 0));
    m_gamePairs.assign(n, std::vector<PentanomialCounts>(n));
    m_pairFirstHalf = -1;
    m_summaryShown.assign(n, false);
    TotalThinkTime = 0;
    notify([](TournamentObserver& o) { o.onTablesReset(); });
}

void Tournament::ShowGameResult()
{
    try {
        // A match shows in the tables from its first game on; a game pair's games were added to
        // them one by one.
        if (TournamentMode && GamesPlayed > 0 && !m_gamePair) {
            const int p = firstBrainIndex;
            const int q = secondBrainIndex;
            const PlayerSlot& s1 = m_game.PlayerSlots[1];
            const PlayerSlot& s2 = m_game.PlayerSlots[2];
            // Each slot's wins from both starting sides are added, and draws are what remains.
            // Example: in 10 games, slot 1 winning 3 + 2 and slot 2 winning 2 + 1 gives p 5:3, q
            // 3:5, and 2 drawn.
            const int w1 = s1.P1Win + s1.P2Win;
            const int w2 = s2.P1Win + s2.P2Win;
            const int drawn = GamesPlayed - (w1 + w2);
            m_cross.at(q).at(p) = MatchScore { w2, w1 };
            m_cross.at(p).at(q) = MatchScore { w1, w2 };
            // Start-side cells are stored the other way round from m_cross: m_startSides[q][p]
            // holds slot 1's wins, the brain at p.
            m_startSides.at(q).at(p) = StartSideScore { s1.P1Win, s1.P2Win, drawn };
            m_startSides.at(p).at(q) = StartSideScore { s2.P1Win, s2.P2Win, drawn };
            m_matchGames.at(p).at(q) = m_matchGames.at(q).at(p) = GamesPlayed;
            m_summaryShown.at(p) = true;
            m_summaryShown.at(q) = true;
        }
        notify([](TournamentObserver& o) { o.onResultsChanged(); });
    } catch (const std::exception& error) {
        // A bad index is reported instead of thrown; the change notice is then skipped, but play
        // goes on.
        report(std::string(error.what()) + " (ShowGameResult)");
    }
}

std::vector<const TournamentPlayer*> Tournament::Ranking() const
{
    std::vector<const TournamentPlayer*> ranking;
    for (const auto& player : Roster)
        ranking.push_back(player.get());
    // A negative compare puts p first, and stable_sort keeps roster order for brains that compare
    // equal.
    std::stable_sort(ranking.begin(), ranking.end(),
        [](const TournamentPlayer* p, const TournamentPlayer* q) { return CompareResults(*p, *q) < 0; });
    return ranking;
}

TableCells Tournament::CrossTableCells() const
{
    const int n = int(Roster.size());
    TableCells cells = EmptyTable(n + 1, n + 1 + SummaryRows);
    for (int k = 0; k < SummaryRows; ++k)
        cells[0][n + 1 + k] = SummaryRowLabels[k];
    for (int i = 0; i < n; ++i) {
        cells[i + 1][0] = Roster[i]->Name;
        cells[0][i + 1] = Roster[i]->Name;
        // The size guard leaves cells empty when m_cross has fewer rows than the roster.
        for (int j = 0; j < n && i < int(m_cross.size()); ++j)
            if (const auto& score = m_cross[i][j])
                cells[i + 1][j + 1] = CrossCellText(score->wins, score->losses);
        if (i < int(m_summaryShown.size()) && m_summaryShown[i])
            FillSummaryColumn(cells[i + 1], *Roster[i]);
    }
    return cells;
}

TableCells Tournament::StartSideTableCells() const
{
    const int n = int(Roster.size());
    // The table has three rows below the last brain that this method leaves empty.
    TableCells cells = EmptyTable(n + 1, n + 4);
    for (int i = 0; i < n; ++i) {
        cells[i + 1][0] = Roster[i]->Name;
        cells[0][i + 1] = Roster[i]->Name;
        for (int j = 0; j < n && i < int(m_startSides.size()); ++j)
            if (const auto& score = m_startSides[i][j])
                cells[i + 1][j + 1] = StartSideCellText(score->p1Win, score->p2Win, score->drawn);
    }
    return cells;
}

TableCells Tournament::RankingTableCells() const
{
    const std::vector<const TournamentPlayer*> ranking = Ranking();
    TableCells cells = EmptyTable(int(RankingHeaders.size()), int(ranking.size()) + 1);
    for (int col = 0; col < int(RankingHeaders.size()); ++col)
        cells[col][0] = RankingHeaders[col];
    for (int i = 0; i < int(ranking.size()); ++i) {
        const TournamentPlayer& player = *ranking[i];
        const int row = i + 1;
        cells[0][row] = std::to_string(row);
        cells[1][row] = player.Name;
        cells[2][row] = std::to_string(GetPoints(player));
        cells[3][row] = RankingScoreText(player);
        cells[4][row] = std::to_string(player.MovesCount);
    }
    return cells;
}

int Tournament::TotalGames() const
{
    // Example: 6 brains at 10 games per pair give 15 pairs and 150 games in a round robin, or 5
    // pairs and 50 games in a gauntlet.
    return m_settings.gamesPerPair * PairCount();
}

int Tournament::MatchGames(int i, int j) const
{
    // Out-of-range indices, including any before the grid is sized, read as 0 games.
    if (i < 0 || j < 0 || i >= int(m_matchGames.size()) || j >= int(m_matchGames[i].size()))
        return 0;
    return m_matchGames[i][j];
}

int Tournament::PairCount() const
{
    const int n = int(Roster.size());
    if (n < 2)
        return 0;
    // Fewer than two brains make no pairs.
    return m_settings.gauntlet ? n - 1 : n * (n - 1) / 2;
}

int Tournament::GamesDone() const
{
    // A round robin played to its end has played them all, whoever played them and wherever its
    // cursor stands (a resumed server counts only the pairs merged since its start).
    if (TournamentFinished && !m_settings.gauntlet && !m_settings.sprtOn)
        return TotalGames();
    // The server of a shared tournament, a gauntlet's pairs, and matches a sequential test may
    // end early: the games of each match, played here or merged.
    if (m_dealer || (!countsPairs() && (m_settings.gauntlet || m_settings.sprtOn))) {
        // Only the upper triangle is summed, because both cells of a pair hold the same count.
        int games = 0;
        for (int i = 0; i < int(m_matchGames.size()); ++i)
            for (int j = i + 1; j < int(m_matchGames[i].size()); ++j)
                games += m_matchGames[i][j];
        return games;
    }
    // A client's pairs finish in any order: count them.
    if (countsPairs())
        return m_pairsFinished * m_settings.gamesPerPair + (MatchCredited ? 0 : GamesPlayed);
    // Games of the pairs before the current one, then the current match's.
    const int n = int(Roster.size());
    // Round-robin pairs run (i, i+1..n-1), then (i+1, ...). r(r-1)/2 counts the pairs from row
    // firstBrainIndex on, and the subtraction drops those already passed in that row. Example: n =
    // 4, pair (1, 3), 10 games per pair, 4 played: r = 3, 3 - 1 = 2 pairs remain, so 60 - 20 + 4 =
    // 44.
    const int r = n - firstBrainIndex;
    return TotalGames() - m_settings.gamesPerPair * (r * (r - 1) / 2 - (secondBrainIndex - firstBrainIndex - 1)) + GamesPlayed;
}

} // namespace korvane
