/*
 * Derives strength figures from the cross table. PairGameResults turns each stored match score
 * into wins, losses and draws per ordered pair of brains, and the Elo table, the
 * likelihood-of-superiority table and a brain's hint text all read that one grid. Draws are
 * whatever games of a match remain after wins and losses. Rows of the Elo table follow Ranking(),
 * while the figures themselves are looked up by roster index.
 */
#include "tournament/tournament.h"

#include "core/text_util.h"

#include <algorithm>

namespace korvane {

namespace {

// Cells are held column first, as cells[col][row].
TableCells BlankTable(int cols, int rows) { return TableCells(cols, std::vector<std::string>(rows)); }

} // namespace

GameResults Tournament::PairGameResults() const
{
    const int n = int(Roster.size());
    // The grid is n by n even where m_cross is shorter; diagonal and unplayed cells keep default
    // PairGames.
    GameResults games(n, std::vector<PairGames>(n));
    for (int i = 0; i < n && i < int(m_cross.size()); ++i) {
        for (int j = 0; j < n && j < int(m_cross[i].size()); ++j) {
            const auto& score = m_cross[i][j];
            if (i == j || !score)
                continue;
            const int played = MatchGames(i, j);
            // Example: 3 wins and 2 losses in 6 games leave 1 draw. The max keeps draws at zero if
            // the stored game count is lower than wins plus losses.
            games[i][j] = PairGames { score->wins, score->losses, std::max(0, played - score->wins - score->losses) };
        }
    }
    return games;
}

TableCells Tournament::EloTableCells() const
{
    const std::vector<const TournamentPlayer*> ranking = Ranking();
    const GameResults games = PairGameResults();
    TableCells cells = BlankTable(4, int(ranking.size()) + 1);
    const char* headers[] = { "AI", "games", "score", "Elo (95 %)" };
    for (int col = 0; col < 4; ++col)
        cells[col][0] = headers[col];
    for (int row = 1; row <= int(ranking.size()); ++row) {
        // The ranking holds pointers, so the roster index that EloToField needs is found by
        // comparing pointers.
        const auto at = std::find_if(Roster.begin(), Roster.end(),
            [&](const auto& player) { return player.get() == ranking[row - 1]; });
        const EloFigures figures = EloToField(games, int(at - Roster.begin()));
        cells[0][row] = ranking[row - 1]->Name;
        cells[1][row] = std::to_string(figures.games);
        cells[2][row] = figures.games ? PercentText(figures.score) : "-";
        cells[3][row] = EloText(figures);
    }
    return cells;
}

TableCells Tournament::SuperiorityTableCells() const
{
    const int n = int(Roster.size());
    const GameResults games = PairGameResults();
    TableCells cells = BlankTable(n + 1, n + 1);
    cells[0][0] = "LOS";
    for (int i = 0; i < n; ++i) {
        cells[i + 1][0] = Roster[i]->Name;
        cells[0][i + 1] = Roster[i]->Name;
        for (int j = 0; j < n; ++j) {
            // The cell at column i, row j uses row brain j's wins and losses against column brain
            // i; pairs with no games stay blank.
            const PairGames& pair = games[j][i];
            if (j != i && pair.Games() > 0)
                cells[i + 1][j + 1] = PercentText(LikelihoodOfSuperiority(pair.wins, pair.losses));
        }
    }
    return cells;
}

std::string Tournament::RatingHintText(const TournamentPlayer& player) const
{
    const auto at = std::find_if(Roster.begin(), Roster.end(), [&](const auto& p) { return p.get() == &player; });
    // A player outside the roster gets an empty hint.
    if (at == Roster.end())
        return {};
    const int brain = int(at - Roster.begin());
    const GameResults games = PairGameResults();
    std::string text = "Elo " + EloText(EloToField(games, brain));
    std::string likelihoods;
    for (int other = 0; other < int(Roster.size()); ++other) {
        const PairGames& pair = games[brain][other];
        if (other == brain || pair.Games() == 0)
            continue;
        likelihoods += (likelihoods.empty() ? "" : ", ") + Roster[other]->Name + " "
            + PercentText(LikelihoodOfSuperiority(pair.wins, pair.losses));
    }
    // The LOS part follows a carriage return and is left out when the brain has no games against
    // anyone.
    if (!likelihoods.empty())
        text += "\rLOS " + likelihoods;
    return text;
}

} // namespace korvane
