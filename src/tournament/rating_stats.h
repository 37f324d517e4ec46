#pragma once

// The statistics users of brain competitions expect beside the points: each brain's Elo
// difference to the field it met, with a 95 % margin, and for each pair the likelihood that one
// is the stronger (LOS). Both come from the game results alone; a drawn game counts half.
// Pure functions, any thread.

#include <string>
#include <vector>

namespace korvane {

// Two-sided 95 % of the normal distribution.
inline constexpr double Normal95 = 1.959963984540054;

// The Elo difference that gives an expected score p (0..1); infinite at 0 and 1.
double EloOfScore(double p);

// One brain's games against another.
struct PairGames {
    int wins = 0;
    int losses = 0;
    int draws = 0;
    int Games() const { return wins + losses + draws; }
};

// games[i][j]: brain i's games against brain j (the diagonal is empty).
using GameResults = std::vector<std::vector<PairGames>>;

struct EloFigures {
    int games = 0;
    double score = 0; // the share of points, 0..1
    double elo = 0; // difference to the field; infinite when every game was won or lost
    double margin = 0; // half the width of the 95 % interval; infinite when it reaches 0 or 1
};

// A brain's figures over all its games.
EloFigures EloToField(const GameResults& games, int brain);

// Likelihood that the first brain is the stronger, from its wins and losses against the second:
// 0.5 * (1 + erf((W - L) / sqrt(2 (W + L)))); 0.5 without a decided game.
double LikelihoodOfSuperiority(int wins, int losses);

// "+35 ± 120", "-191 ± inf", "+inf"; "-" without games.
std::string EloText(const EloFigures& figures);
// "92.1 %".
std::string PercentText(double likelihood);

} // namespace korvane
