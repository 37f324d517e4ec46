#include "tournament/rating_stats.h"

#include <cmath>
#include <gtest/gtest.h>

namespace korvane {
namespace {

// A small tournament of three brains, eight games a pair:
//   A - B 5 wins, 2 losses, 1 draw;  A - C 4, 3, 1;  B - C 3, 3, 2.
// A: W 9, L 5, D 2 of N 16; score p = (W + D/2) / N = 0.625;
//   Elo = -400 log10(1/p - 1) = -400 log10(0.6) = +88.74.
//   Per-game scores 1, 0.5, 0 about the mean: variance = (9·0.375² + 2·0.125² + 5·0.625²) / 16
//   = 0.203125; standard error s = sqrt(0.203125 / 16) = 0.11267; 95 %: p ± 1.96·s
//   = 0.40416 .. 0.84584, Elo -67.43 .. +295.72, margin = half the width = 181.57.
// B: W 5, L 8, D 3: p = 0.40625, Elo -65.92, margin 169.16.
// C: W 6, L 7, D 3: p = 0.46875, Elo -21.74, margin 165.26.
// LOS = 0.5 (1 + erf((W - L) / sqrt(2 (W + L)))), draws left out:
//   A over B: 0.5 (1 + erf(3 / sqrt(14))) = 0.87158; A over C: erf(1 / sqrt(14)) gives 0.64727;
//   B over C: 0.5.
GameResults SmallTournament()
{
    GameResults games(3, std::vector<PairGames>(3));
    auto match = [&](int i, int j, int wins, int losses, int draws) {
        games[i][j] = PairGames { wins, losses, draws };
        games[j][i] = PairGames { losses, wins, draws };
    };
    match(0, 1, 5, 2, 1);
    match(0, 2, 4, 3, 1);
    match(1, 2, 3, 3, 2);
    return games;
}

TEST(RatingStatsTest, EloAndMarginOfASmallTournamentEqualTheHandComputedValues)
{
    const GameResults games = SmallTournament();
    struct Expected {
        double score, elo, margin;
    };
    const Expected expected[] = { { 0.625, 88.74, 181.57 }, { 0.40625, -65.92, 169.16 }, { 0.46875, -21.74, 165.26 } };
    for (int brain = 0; brain < 3; ++brain) {
        SCOPED_TRACE(brain);
        const EloFigures figures = EloToField(games, brain);
        EXPECT_EQ(figures.games, 16);
        EXPECT_DOUBLE_EQ(figures.score, expected[brain].score);
        EXPECT_NEAR(figures.elo, expected[brain].elo, 0.01);
        EXPECT_NEAR(figures.margin, expected[brain].margin, 0.01);
    }
    EXPECT_EQ(EloText(EloToField(games, 0)), "+89 ± 182");
    EXPECT_EQ(EloText(EloToField(games, 1)), "-66 ± 169");
}

TEST(RatingStatsTest, LikelihoodOfSuperiorityEqualsTheHandComputedValues)
{
    EXPECT_NEAR(LikelihoodOfSuperiority(5, 2), 0.87158, 1e-5);
    EXPECT_NEAR(LikelihoodOfSuperiority(4, 3), 0.64727, 1e-5);
    EXPECT_DOUBLE_EQ(LikelihoodOfSuperiority(3, 3), 0.5);
    EXPECT_NEAR(LikelihoodOfSuperiority(2, 5) + LikelihoodOfSuperiority(5, 2), 1.0, 1e-12);
    EXPECT_DOUBLE_EQ(LikelihoodOfSuperiority(0, 0), 0.5) << "no decided game";
    EXPECT_EQ(PercentText(LikelihoodOfSuperiority(5, 2)), "87.2 %");
}

// All games won or lost has no finite Elo; a score near the edge has no finite margin.
TEST(RatingStatsTest, ExtremeScoresAndNoGames)
{
    GameResults games(2, std::vector<PairGames>(2));
    EXPECT_EQ(EloText(EloToField(games, 0)), "-");
    games[0][1] = PairGames { 3, 0, 0 };
    games[1][0] = PairGames { 0, 3, 0 };
    EXPECT_TRUE(std::isinf(EloToField(games, 0).elo));
    EXPECT_EQ(EloText(EloToField(games, 0)), "+inf");
    EXPECT_EQ(EloText(EloToField(games, 1)), "-inf");
    games[0][1] = PairGames { 3, 1, 0 };
    games[1][0] = PairGames { 1, 3, 0 };
    EXPECT_EQ(EloText(EloToField(games, 1)), "-191 ± inf");
    EXPECT_EQ(EloText(EloToField(games, 5)), "-") << "no such brain";
}

} // namespace
} // namespace korvane
