/*
 * Computes Elo figures and likelihoods of superiority from win, loss and draw counts, and formats
 * them as text. EloToField sums a brain's row of the result table and turns the score share into
 * an Elo difference with EloOfScore. Its margin comes from a 95 % normal interval around the mean
 * score. EloText and PercentText format these numbers.
 */
#include "tournament/rating_stats.h"

#include "core/text_util.h"

#include <cmath>
#include <limits>

namespace korvane {

namespace {

constexpr double Infinity = std::numeric_limits<double>::infinity();

std::string SignedWhole(double value)
{
    if (std::isinf(value))
        return value > 0 ? "+inf" : "-inf";
    const long long whole = std::llround(value);
    // Positive values get an explicit plus sign; zero prints as "0".
    return StrFormat(whole > 0 ? "+%lld" : "%lld", whole);
}

} // namespace

double EloOfScore(double p)
{
    if (p <= 0)
        return -Infinity;
    if (p >= 1)
        return Infinity;
    // p = 0.75 gives -400 * log10(1/3), about +191.
    return -400.0 * std::log10(1.0 / p - 1.0);
}

EloFigures EloToField(const GameResults& games, int brain)
{
    EloFigures figures;
    // A brain outside the table gets zero figures, as does one without games.
    if (brain < 0 || brain >= int(games.size()))
        return figures;
    int wins = 0, losses = 0, draws = 0;
    for (const PairGames& pair : games[brain]) {
        wins += pair.wins;
        losses += pair.losses;
        draws += pair.draws;
    }
    figures.games = wins + losses + draws;
    if (figures.games == 0)
        return figures;
    const double n = figures.games;
    // Draws count half: 3 wins, 2 draws and 1 loss in 6 games give p = 4/6.
    const double p = (wins + 0.5 * draws) / n;
    figures.score = p;
    figures.elo = EloOfScore(p);
    // The standard deviation of one game's score (1, 0.5 or 0) about the mean, and so the
    // standard error of the mean.
    const double variance
        = (wins * (1 - p) * (1 - p) + draws * (0.5 - p) * (0.5 - p) + losses * p * p) / n;
    const double error = std::sqrt(variance / n);
    const double low = p - Normal95 * error;
    const double high = p + Normal95 * error;
    // The margin is half the Elo width of the score interval. An interval touching 0 or 1 would
    // map to an infinite Elo, so the margin is infinite then.
    figures.margin = low <= 0 || high >= 1 ? Infinity : (EloOfScore(high) - EloOfScore(low)) / 2;
    return figures;
}

double LikelihoodOfSuperiority(int wins, int losses)
{
    if (wins + losses <= 0)
        return 0.5;
    // Draws do not enter: 6 wins and 2 losses give 0.5 * (1 + erf(4 / 4)), about 0.92.
    return 0.5 * (1 + std::erf((wins - losses) / std::sqrt(2.0 * (wins + losses))));
}

std::string EloText(const EloFigures& figures)
{
    if (figures.games == 0)
        return "-";
    if (std::isinf(figures.elo))
        return SignedWhole(figures.elo);
    const std::string margin
        = std::isinf(figures.margin) ? "inf" : StrFormat("%lld", std::llround(figures.margin));
    return SignedWhole(figures.elo) + " ± " + margin;
}

std::string PercentText(double likelihood) { return StrFormat("%.1f %%", likelihood * 100); }

} // namespace korvane
