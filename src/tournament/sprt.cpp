/*
 * Computes the sequential probability ratio test and its reports from game or game-pair counts.
 * Each count array becomes outcomes with evenly spaced scores from 0 to 1, and Llr fits, for the
 * expected score of each hypothesis, the most likely distribution with that mean through
 * Multiplier. JudgeSprt compares the difference with the two bounds made from alpha and beta.
 * Estimate turns the mean score and its standard error into an Elo difference with an interval.
 * The parse, check and text functions handle the bounds that each of these uses.
 */
#include "tournament/sprt.h"

#include "core/json_text.h"
#include "core/text_util.h"
#include "tournament/rating_stats.h"

#include <cmath>
#include <limits>
#include <sstream>
#include <vector>

namespace korvane {

namespace {

// An outcome never seen still gets this much weight, so that a hypothesis can always be met
// (a brain that won every game is not infinitely likely to be exactly elo0 stronger).
constexpr double UnseenWeight = 1e-3;

// The count is a double so that an outcome never seen can carry the fractional UnseenWeight.
struct Outcome {
    double score; // 0..1
    double count;
};

// Spaces the scores evenly from 0 to 1: for 3 counts 0, 0.5 and 1; for 5 pair counts 0, 0.25, 0.5,
// 0.75 and 1, which is the pair's points divided by 2.
template <std::size_t N> std::vector<Outcome> Outcomes(const std::array<int, N>& counts)
{
    std::vector<Outcome> outcomes;
    for (std::size_t i = 0; i < N; ++i)
        outcomes.push_back({ double(i) / double(N - 1), double(counts[i]) });
    return outcomes;
}

// The multiplier that makes the most likely distribution p_i = f_i / (1 + lambda (x_i - s))
// have mean score s: the root of sum f_i (x_i - s) / (1 + lambda (x_i - s)), which falls with
// lambda between -1 / (1 - s) and 1 / s.
double Multiplier(const std::vector<Outcome>& outcomes, double s)
{
    const auto slope = [&](double lambda) {
        double sum = 0;
        for (const Outcome& o : outcomes)
            sum += o.count * (o.score - s) / (1 + lambda * (o.score - s));
        return sum;
    };
    // At these ends a denominator 1 + lambda (x - s) reaches zero (for the score 1 at low, for the
    // score 0 at high), so every lambda strictly between them keeps all the fitted probabilities
    // positive. This needs s strictly between 0 and 1.
    double low = -1 / (1 - s);
    double high = 1 / s;
    // Bisection: since the slope falls with lambda, a positive slope puts the root to the right.
    // The loop stops early once the midpoint equals one of the ends, because the doubles can be
    // split no further.
    for (int i = 0; i < 200; ++i) {
        const double middle = (low + high) / 2;
        if (middle == low || middle == high)
            break;
        (slope(middle) > 0 ? low : high) = middle;
    }
    return (low + high) / 2;
}

double Llr(std::vector<Outcome> outcomes, const SprtBounds& bounds)
{
    double total = 0;
    for (const Outcome& o : outcomes)
        total += o.count;
    if (total <= 0)
        return 0;
    // The weighted copy only sets lambda. The log terms below use the real counts, so an unseen
    // outcome adds nothing to the sum.
    std::vector<Outcome> weighted = outcomes;
    for (Outcome& o : weighted)
        o.count = std::max(o.count, UnseenWeight);
    // The unseen outcomes' weights shape the distributions but add no games to the sum.
    const auto likelihood = [&](double s) {
        const double lambda = Multiplier(weighted, s);
        double sum = 0;
        for (const Outcome& o : outcomes)
            sum -= o.count * std::log(1 + lambda * (o.score - s));
        return sum;
    };
    return likelihood(ExpectedScore(bounds.elo1)) - likelihood(ExpectedScore(bounds.elo0));
}

// Uses the mean score, the per-outcome variance around it and the standard error sqrt(variance /
// n), where n counts games or pairs. Mean plus and minus Normal95 errors are mapped through
// EloOfScore. No counts give the all-zero estimate.
EloEstimate Estimate(const std::vector<Outcome>& outcomes)
{
    double n = 0, sum = 0;
    for (const Outcome& o : outcomes) {
        n += o.count;
        sum += o.count * o.score;
    }
    if (n <= 0)
        return {};
    const double mean = sum / n;
    double variance = 0;
    for (const Outcome& o : outcomes)
        variance += o.count * (o.score - mean) * (o.score - mean);
    variance /= n;
    const double error = std::sqrt(variance / n);
    return { EloOfScore(mean), EloOfScore(mean - Normal95 * error),
        EloOfScore(mean + Normal95 * error) };
}

// Default stream formatting keeps short values short: 5 prints "5" and 0.05 prints "0.05".
std::string Number(double value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}

std::string EloNumber(double elo)
{
    if (std::isinf(elo))
        return elo > 0 ? "+inf" : "-inf";
    // The sign is always shown, as in "+3.2" or "-1.0".
    return StrFormat("%+.1f", elo);
}

template <std::size_t N> std::string JsonArray(const std::array<int, N>& counts)
{
    std::string out = "[";
    for (std::size_t i = 0; i < N; ++i)
        out += (i ? "," : "") + std::to_string(counts[i]);
    return out + "]";
}

const char* VerdictText(SprtVerdict verdict)
{
    switch (verdict) {
    case SprtVerdict::AcceptH0:
        return "H0 accepted";
    case SprtVerdict::AcceptH1:
        return "H1 accepted";
    default:
        return "no decision yet";
    }
}

} // namespace

// Example: 0 Elo gives 0.5; 400 Elo gives 1 / (1 + 0.1), about 0.909.
double ExpectedScore(double elo)
{
    return 1 / (1 + std::pow(10.0, -elo / 400));
}

std::string CheckSprtBounds(const SprtBounds& b)
{
    // The negated comparisons also reject NaN values.
    if (!(b.elo0 < b.elo1))
        return "--sprt: elo0 must be below elo1 (e.g. elo0=0 elo1=5)";
    if (!(b.alpha > 0 && b.alpha < 0.5))
        return "--sprt: alpha must lie between 0 and 0.5 (e.g. alpha=0.05)";
    if (!(b.beta > 0 && b.beta < 0.5))
        return "--sprt: beta must lie between 0 and 0.5 (e.g. beta=0.05)";
    // Within 1000 Elo the expected scores stay clear of 0 and 1, where the bracket in Multiplier
    // would become infinite.
    if (std::fabs(b.elo0) > 1000 || std::fabs(b.elo1) > 1000)
        return "--sprt: elo0 and elo1 must lie between -1000 and 1000";
    return {};
}

// Commas become blanks. Each item must be one of the exact lower-case keys, an '=' and a finite
// number with nothing after it. A later duplicate overwrites an earlier one. Fields parsed before
// a bad item stay written into bounds. Example: "elo0=0,elo1=3" sets those two and keeps alpha and
// beta. Empty text only checks the bounds as given.
bool ParseSprtBounds(const std::string& text, SprtBounds& bounds, std::string& error)
{
    std::string spaced = text;
    for (char& c : spaced)
        if (c == ',')
            c = ' ';
    std::istringstream items(spaced);
    std::string item;
    while (items >> item) {
        const auto equals = item.find('=');
        const std::string key = item.substr(0, equals);
        const std::string value
            = equals == std::string::npos ? std::string() : item.substr(equals + 1);
        double* field = key == "elo0" ? &bounds.elo0
            : key == "elo1"           ? &bounds.elo1
            : key == "alpha"          ? &bounds.alpha
            : key == "beta"           ? &bounds.beta
                                      : nullptr;
        char* end = nullptr;
        const double number = std::strtod(value.c_str(), &end);
        if (!field || value.empty() || *end != '\0' || !std::isfinite(number)) {
            error = "--sprt: '" + item + "' is not one of elo0=E0 elo1=E1 alpha=A beta=B";
            return false;
        }
        *field = number;
    }
    error = CheckSprtBounds(bounds);
    return error.empty();
}

std::string SprtBoundsText(const SprtBounds& b)
{
    return "elo0=" + Number(b.elo0) + " elo1=" + Number(b.elo1) + " alpha=" + Number(b.alpha)
        + " beta=" + Number(b.beta);
}

// With alpha = beta = 0.05 the bounds are log(0.05 / 0.95), about -2.944, and +2.944.
double SprtLowerBound(const SprtBounds& b)
{
    return std::log(b.beta / (1 - b.alpha));
}

double SprtUpperBound(const SprtBounds& b)
{
    return std::log((1 - b.beta) / b.alpha);
}

int PentanomialCounts::Pairs() const
{
    int pairs = 0;
    for (int count : counts)
        pairs += count;
    return pairs;
}

double SprtLlr(const TrinomialCounts& games, const SprtBounds& bounds)
{
    return Llr(Outcomes(games.counts), bounds);
}

double SprtLlr(const PentanomialCounts& pairs, const SprtBounds& bounds)
{
    return Llr(Outcomes(pairs.counts), bounds);
}

SprtVerdict JudgeSprt(double llr, const SprtBounds& bounds)
{
    // The upper bound is tested first.
    if (llr >= SprtUpperBound(bounds))
        return SprtVerdict::AcceptH1;
    if (llr <= SprtLowerBound(bounds))
        return SprtVerdict::AcceptH0;
    return SprtVerdict::Continue;
}

EloEstimate EstimateElo(const TrinomialCounts& games)
{
    return Estimate(Outcomes(games.counts));
}

EloEstimate EstimateElo(const PentanomialCounts& pairs)
{
    return Estimate(Outcomes(pairs.counts));
}

double StatusLlr(const SprtStatus& status)
{
    return status.paired ? SprtLlr(status.pairs, status.bounds)
                         : SprtLlr(status.games, status.bounds);
}

std::string SprtReportText(const SprtStatus& s)
{
    const double llr = StatusLlr(s);
    const EloEstimate elo = s.paired ? EstimateElo(s.pairs) : EstimateElo(s.games);
    const auto& g = s.games.counts;
    std::string text = "SPRT " + s.first + " vs " + s.second + " (" + SprtBoundsText(s.bounds)
        + "): " + VerdictText(JudgeSprt(llr, s.bounds)) + "\n";
    text += StrFormat("LLR %.3f (lower bound %.3f, upper bound %.3f)\n", llr,
        SprtLowerBound(s.bounds), SprtUpperBound(s.bounds));
    text
        += StrFormat("games %d: wins %d, draws %d, losses %d\n", s.games.Games(), g[2], g[1], g[0]);
    if (s.paired) {
        const auto& p = s.pairs.counts;
        text += StrFormat("game pairs %d by points 0 / 0.5 / 1 / 1.5 / 2: %d %d %d %d %d\n",
            s.pairs.Pairs(), p[0], p[1], p[2], p[3], p[4]);
    } else {
        text += "game pairs: the openings were not played in pairs\n";
    }
    text += "Elo difference " + EloNumber(elo.elo) + " (95 % interval " + EloNumber(elo.low)
        + " to " + EloNumber(elo.high) + ")\n";
    return text;
}

std::string SprtReportJson(const SprtStatus& s)
{
    const double llr = StatusLlr(s);
    const EloEstimate elo = s.paired ? EstimateElo(s.pairs) : EstimateElo(s.games);
    const SprtVerdict verdict = JudgeSprt(llr, s.bounds);
    // "accepted" holds the JSON string "H1" or "H0", or a bare null while the test goes on.
    const char* decision = verdict == SprtVerdict::AcceptH1 ? "\"H1\""
        : verdict == SprtVerdict::AcceptH0                  ? "\"H0\""
                                                            : "null";
    std::string json = "{\"first\":" + JsonString(s.first) + ",\"second\":" + JsonString(s.second);
    json += ",\"elo0\":" + JsonNumber(s.bounds.elo0) + ",\"elo1\":" + JsonNumber(s.bounds.elo1);
    json += ",\"alpha\":" + JsonNumber(s.bounds.alpha) + ",\"beta\":" + JsonNumber(s.bounds.beta);
    json += ",\"llr\":" + JsonNumber(llr)
        + ",\"lower_bound\":" + JsonNumber(SprtLowerBound(s.bounds));
    json
        += ",\"upper_bound\":" + JsonNumber(SprtUpperBound(s.bounds)) + ",\"accepted\":" + decision;
    json += StrFormat(",\"games\":%d,\"wins\":%d,\"draws\":%d,\"losses\":%d", s.games.Games(),
        s.games.counts[2], s.games.counts[1], s.games.counts[0]);
    // "pentanomial" is the array of five pair counts, or null when the openings were not paired.
    json += ",\"pentanomial\":" + (s.paired ? JsonArray(s.pairs.counts) : std::string("null"));
    json += ",\"elo\":" + JsonNumber(elo.elo) + ",\"elo_low\":" + JsonNumber(elo.low)
        + ",\"elo_high\":" + JsonNumber(elo.high) + "}";
    return json;
}

} // namespace korvane
