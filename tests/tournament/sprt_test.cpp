#include "tournament/sprt.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace korvane {
namespace {

TEST(Sprt, BoundsAreTheLogsOfTheErrorRates)
{
    const SprtBounds bounds; // elo0=0 elo1=5 alpha=beta=0.05
    EXPECT_NEAR(SprtLowerBound(bounds), -std::log(19.0), 1e-12);
    EXPECT_NEAR(SprtUpperBound(bounds), std::log(19.0), 1e-12);
    const SprtBounds skewed { 0, 10, 0.01, 0.2 };
    EXPECT_NEAR(SprtLowerBound(skewed), std::log(0.2 / 0.99), 1e-12); // -1.5994
    EXPECT_NEAR(SprtUpperBound(skewed), std::log(0.8 / 0.01), 1e-12); // 4.3820
    EXPECT_EQ(JudgeSprt(2.95, bounds), SprtVerdict::AcceptH1);
    EXPECT_EQ(JudgeSprt(-2.95, bounds), SprtVerdict::AcceptH0);
    EXPECT_EQ(JudgeSprt(2.9, bounds), SprtVerdict::Continue);
}

// Without draws the most likely distribution with mean s wins with probability s, so the LLR is
// W log(s1/s0) + L log((1 - s1)/(1 - s0)), s1 = 1/(1 + 10^(-5/400)) = 0.5071951.
TEST(Sprt, WithoutDrawsTheLlrIsTheBinomialOne)
{
    const SprtBounds bounds;
    const double s1 = 0.5071950817090514;
    EXPECT_NEAR(ExpectedScore(5), s1, 1e-12);
    TrinomialCounts games;
    games.counts = { 20, 0, 30 };
    EXPECT_NEAR(SprtLlr(games, bounds), 30 * std::log(s1 / 0.5) + 20 * std::log((1 - s1) / 0.5),
        1e-4); // 0.13873
    // Game pairs of 0 or 2 points are the same test on pairs.
    PentanomialCounts pairs;
    pairs.counts = { 20, 0, 0, 0, 30 };
    EXPECT_NEAR(SprtLlr(pairs, bounds), 0.13873411, 1e-4);
    // A brain that wins every game gains log(s1/s0) = 0.014287 a game: finite, and H1 only
    // from log(19) / 0.014287 = 206.1, the 207th game, on.
    games.counts = { 0, 0, 210 };
    EXPECT_NEAR(SprtLlr(games, bounds), 210 * std::log(s1 / 0.5), 1e-3);
    EXPECT_EQ(JudgeSprt(SprtLlr(games, bounds), bounds), SprtVerdict::AcceptH1);
    games.counts = { 0, 0, 200 };
    EXPECT_EQ(JudgeSprt(SprtLlr(games, bounds), bounds), SprtVerdict::Continue);
    EXPECT_EQ(SprtLlr(TrinomialCounts {}, bounds), 0);
}

// The worked example of the normal approximation, LLR ~ N (s1 - s0)(2m - s0 - s1) / (2 var) with
// m the mean and var the variance of one game's (or pair's) score: 10000 games, 2600 wins, 5000
// draws, 2400 losses give m = 0.51, var = 0.1249 and 3.688; the exact generalised LLR is 3.686.
// Pentanomial 100/800/2000/900/200 pairs: m = 0.51875, var = 0.04496, 9.699 by the
// approximation, 9.716 exactly. Both cross the upper bound: H1.
TEST(Sprt, AgreesWithTheNormalApproximationOnALargeSample)
{
    const SprtBounds bounds;
    TrinomialCounts games;
    games.counts = { 2400, 5000, 2600 };
    EXPECT_NEAR(SprtLlr(games, bounds), 3.68616, 1e-3);
    EXPECT_NEAR(SprtLlr(games, bounds), 3.68825, 0.01);
    PentanomialCounts pairs;
    pairs.counts = { 100, 800, 2000, 900, 200 };
    EXPECT_NEAR(SprtLlr(pairs, bounds), 9.71598, 1e-3);
    EXPECT_NEAR(SprtLlr(pairs, bounds), 9.69937, 0.05);
    EXPECT_EQ(JudgeSprt(SprtLlr(pairs, bounds), bounds), SprtVerdict::AcceptH1);
    // Hypotheses on both sides of the sample: 40 losses, 30 draws, 30 wins between -5 and +5.
    games.counts = { 40, 30, 30 };
    EXPECT_NEAR(SprtLlr(games, SprtBounds { -5, 5, 0.05, 0.05 }), -0.411154, 1e-4);
}

// 60 wins, 20 draws, 20 losses: m = 0.7, var = 0.16, standard error 0.04, so
// Elo -400 log10(1/0.7 - 1) = 147.19 within [86.23, 218.25].
TEST(Sprt, EloDifferenceWithItsInterval)
{
    TrinomialCounts games;
    games.counts = { 20, 20, 60 };
    const EloEstimate elo = EstimateElo(games);
    EXPECT_NEAR(elo.elo, 147.1907, 1e-3);
    EXPECT_NEAR(elo.low, 86.2250, 1e-3);
    EXPECT_NEAR(elo.high, 218.2518, 1e-3);
    games.counts = { 0, 0, 10 };
    EXPECT_TRUE(std::isinf(EstimateElo(games).elo));
}

TEST(Sprt, ParsesAndChecksItsBounds)
{
    struct Case {
        const char* text;
        bool good;
        const char* hint;
    };
    const Case cases[] = {
        { "elo0=0 elo1=5 alpha=0.05 beta=0.05", true, "" },
        { "elo1=10,alpha=0.1", true, "" },
        { "", true, "" },
        { "elo0=5 elo1=5", false, "elo0 must be below elo1" },
        { "elo0=6", false, "elo0 must be below elo1" },
        { "alpha=0.5", false, "alpha must lie between 0 and 0.5" },
        { "beta=0", false, "beta must lie between 0 and 0.5" },
        { "beta=-0.1", false, "beta must lie between" },
        { "gamma=1", false, "is not one of" },
        { "elo1=", false, "is not one of" },
        { "elo1=5x", false, "is not one of" },
    };
    for (const Case& c : cases) {
        SprtBounds bounds;
        std::string error;
        EXPECT_EQ(ParseSprtBounds(c.text, bounds, error), c.good) << c.text;
        EXPECT_NE(error.find(c.hint), std::string::npos) << c.text << ": " << error;
    }
    SprtBounds bounds;
    std::string error;
    ASSERT_TRUE(ParseSprtBounds("elo1=10,alpha=0.1", bounds, error));
    EXPECT_EQ(SprtBoundsText(bounds), "elo0=0 elo1=10 alpha=0.1 beta=0.05");
}

TEST(Sprt, ReportNamesTheVerdictCountsAndElo)
{
    SprtStatus status;
    status.first = "pbrain-a";
    status.second = "pbrain-\"b\"";
    status.games.counts = { 2400, 5000, 2600 };
    const std::string text = SprtReportText(status);
    EXPECT_NE(text.find("H1 accepted"), std::string::npos) << text;
    EXPECT_NE(text.find("LLR 3.686 (lower bound -2.944, upper bound 2.944)"), std::string::npos)
        << text;
    EXPECT_NE(text.find("games 10000: wins 2600, draws 5000, losses 2400"), std::string::npos)
        << text;
    EXPECT_NE(text.find("Elo difference +6.9 (95 % interval +2.1 to +11.8)"), std::string::npos)
        << text;
    const std::string json = SprtReportJson(status);
    EXPECT_NE(json.find("\"second\":\"pbrain-\\\"b\\\"\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"accepted\":\"H1\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"pentanomial\":null"), std::string::npos) << json;
}

} // namespace
} // namespace korvane
