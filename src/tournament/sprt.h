#pragma once

// The sequential probability ratio test brain authors run a change with: play until the games
// say, with the error rates asked for, whether the first brain is elo0 or elo1 stronger than the
// second. The log-likelihood ratio is the generalised one: each hypothesis takes the most likely
// distribution of outcomes whose mean score is that hypothesis's expected score (logistic Elo),
// found with a Lagrange multiplier. Counts are either of single games (trinomial: loss, draw,
// win) or of game pairs that played one opening both ways (pentanomial: the pair's points 0, 0.5,
// 1, 1.5, 2). Pure functions, any thread.

#include <array>
#include <string>

namespace korvane {

struct SprtBounds {
    double elo0 = 0;
    double elo1 = 5;
    double alpha = 0.05;
    double beta = 0.05;

    bool operator==(const SprtBounds&) const = default;
};

// Empty when the bounds make a test, else what is wrong and what to give instead.
std::string CheckSprtBounds(const SprtBounds& bounds);
// Parses "elo0=E0 elo1=E1 alpha=A beta=B" (any of them, any order, defaults for the rest; the
// items split at blanks or commas); false with a message on anything else.
bool ParseSprtBounds(const std::string& text, SprtBounds& bounds, std::string& error);
// "elo0=0 elo1=5 alpha=0.05 beta=0.05"
std::string SprtBoundsText(const SprtBounds& bounds);

// log(beta / (1 - alpha)): H0 is accepted at or below it.
double SprtLowerBound(const SprtBounds& bounds);
// log((1 - beta) / alpha): H1 is accepted at or above it.
double SprtUpperBound(const SprtBounds& bounds);

// Game outcomes from the first brain's side: counts[0] losses, [1] draws, [2] wins.
struct TrinomialCounts {
    std::array<int, 3> counts {};
    int Games() const { return counts[0] + counts[1] + counts[2]; }
};

// Game pairs by the first brain's points in the pair: counts[k] pairs with k/2 points.
struct PentanomialCounts {
    std::array<int, 5> counts {};
    int Pairs() const;
};

double SprtLlr(const TrinomialCounts& games, const SprtBounds& bounds);
double SprtLlr(const PentanomialCounts& pairs, const SprtBounds& bounds);

enum class SprtVerdict { Continue, AcceptH0, AcceptH1 };
SprtVerdict JudgeSprt(double llr, const SprtBounds& bounds);

// The first brain's Elo difference to the second with its 95 % interval; infinite where the
// score reaches 0 or 1.
struct EloEstimate {
    double elo = 0;
    double low = 0;
    double high = 0;
};
EloEstimate EstimateElo(const TrinomialCounts& games);
EloEstimate EstimateElo(const PentanomialCounts& pairs);

// The expected score of a brain that is elo stronger: 1 / (1 + 10^(-elo/400)).
double ExpectedScore(double elo);

// What a test has seen of one pair of brains, and the report made of it.
struct SprtStatus {
    std::string first;
    std::string second;
    SprtBounds bounds;
    TrinomialCounts games;
    // Empty (all zero) when the openings were not played in pairs.
    PentanomialCounts pairs;
    bool paired = false;
};
double StatusLlr(const SprtStatus& status);
// The English report: the verdict, the LLR with its bounds, the games, the counts and the Elo
// difference with its interval.
std::string SprtReportText(const SprtStatus& status);
// The same as one JSON object.
std::string SprtReportJson(const SprtStatus& status);

} // namespace korvane
