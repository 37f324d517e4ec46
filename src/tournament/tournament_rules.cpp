/*
 * Converts a tournament's rules between three forms: the rule fields inside TournamentSettings, a
 * list of differences a user can read, and the KEY=VALUE lines of the rules file in the tournament
 * folder. RulesOf and ApplyRules copy the same set of fields, one in each direction. RulesLines
 * writes the lines that ParseRulesLines reads back. RulesFileBytes adds the section header and CR
 * LF endings, and SaveTournamentRules and LoadTournamentRules write those bytes to the folder and
 * read them back. The brain authors' keys are written only when they are switched on, and parsing
 * first sets them off, so a missing key means off rather than the caller's default.
 */
#include "tournament/tournament_rules.h"

#include "core/int_text.h"
#include "core/text_util.h"
#include "platform/text_file.h"

#include <map>

namespace korvane {

namespace {

// This header is only written: ParseRulesLines skips every line that starts with '[', so it is
// never parsed.
constexpr const char* RulesSection = "[Rules]";
// The same word marks a switched-off limit and a switch that is off, so WithUnit, ParseSwitch and
// ParseLimit all test against it.
constexpr const char* OffValue = "off";
// IsLeagueDifference matches these two rule names, so RuleDifferences must use these same
// constants for the board size and the rule.
constexpr const char* BoardSizeRule = "board size";
constexpr const char* GameRuleRule = "rule";
// RulesLines and ParseRulesLines must both use these file keys for the league.
constexpr const char* BoardSizeKey = "BoardSize";
constexpr const char* RuleKey = "Rule";
constexpr const char* OnValue = "on";
// A rules file edited by hand may indent with tabs.
constexpr std::string_view Blanks = " \t";

// A limit that may be switched off: the number, or "off".
std::string LimitText(bool on, int value)
{
    // Example: (true, 180) gives "180" and (false, 180) gives "off". The stored number is hidden
    // when the limit is off, so two switched-off limits print the same whatever their numbers.
    return on ? std::to_string(value) : OffValue;
}

std::string WithUnit(const std::string& value, const char* unit)
{
    // An off limit gets no unit: "off" stays "off", while "30" with "s" becomes "30 s".
    return value == OffValue ? value : value + " " + unit;
}

bool ParseNumber(const std::string& text, int low, int high, int& value)
{
    // Fails on text that is not an integer and on any number outside low..high, both ends
    // included; value is written only on success.
    const auto n = TryStrToInt(text);
    if (!n || *n < low || *n > high)
        return false;
    value = *n;
    return true;
}

bool ParseSwitch(const std::string& text, bool& on)
{
    // Only the exact lowercase words are accepted, so "On" or "1" fails.
    if (text != OnValue && text != OffValue)
        return false;
    on = text == OnValue;
    return true;
}

bool ParseLimit(const std::string& text, int low, int high, bool& on, int& value)
{
    // Off sets only the switch; the number keeps whatever it held before, which in ParseRulesLines
    // is the default.
    if (text == OffValue) {
        on = false;
        return true;
    }
    if (!ParseNumber(text, low, high, value))
        return false;
    on = true;
    return true;
}

} // namespace

TournamentRules RulesOf(const TournamentSettings& settings)
{
    const GameSettings& g = settings.game;
    TournamentRules rules;
    rules.moveLimitS = g.moveLimitS;
    rules.toleranceMs = g.toleranceMs;
    rules.gameLimitOn = g.gameLimitOn;
    rules.gameLimitS = g.gameLimitS;
    rules.memoryLimitOn = g.memoryLimitOn;
    rules.memoryLimitMB = g.memoryLimitMB;
    rules.gamesPerPair = settings.gamesPerPair;
    rules.league = g.league;
    rules.gauntlet = settings.gauntlet;
    rules.sprtOn = settings.sprtOn;
    // With the test off the bounds are reset to their defaults, so two rule sets that both have
    // the test off compare equal under operator== whatever bounds the settings still hold.
    rules.sprt = settings.sprtOn ? settings.sprt : SprtBounds {};
    rules.drawAfterStones = g.drawAfterStones;
    rules.reuseBrains = g.reuseBrains;
    return rules;
}

void ApplyRules(const TournamentRules& rules, TournamentSettings& settings)
{
    GameSettings& g = settings.game;
    g.moveLimitS = rules.moveLimitS;
    g.toleranceMs = rules.toleranceMs;
    g.gameLimitOn = rules.gameLimitOn;
    g.gameLimitS = rules.gameLimitS;
    g.memoryLimitOn = rules.memoryLimitOn;
    g.memoryLimitMB = rules.memoryLimitMB;
    settings.gamesPerPair = rules.gamesPerPair;
    g.league = rules.league;
    settings.gauntlet = rules.gauntlet;
    settings.sprtOn = rules.sprtOn;
    settings.sprt = rules.sprt;
    g.drawAfterStones = rules.drawAfterStones;
    g.reuseBrains = rules.reuseBrains;
}

// Each rule is turned into the text a user reads for both sides and compared as text, so values
// that print the same count as equal. For example, two game limits that are both off but hold 180
// and 300 seconds both read "off" and give no difference. The list follows the order of the
// compare calls.
std::vector<RuleDifference> RuleDifferences(
    const TournamentRules& kept, const TournamentRules& asked)
{
    std::vector<RuleDifference> differences;
    const auto compare
        = [&](const char* rule, const char* option, const std::string& a, const std::string& b) {
              if (a != b)
                  differences.push_back({ rule, option, a, b });
          };
    compare("move limit", "--move-timeout", WithUnit(std::to_string(kept.moveLimitS), "s"),
        WithUnit(std::to_string(asked.moveLimitS), "s"));
    compare("tolerance", "--tolerance", WithUnit(std::to_string(kept.toleranceMs), "ms"),
        WithUnit(std::to_string(asked.toleranceMs), "ms"));
    compare("game limit", "--game-timeout",
        WithUnit(LimitText(kept.gameLimitOn, kept.gameLimitS), "s"),
        WithUnit(LimitText(asked.gameLimitOn, asked.gameLimitS), "s"));
    compare("memory limit", "--memory",
        WithUnit(LimitText(kept.memoryLimitOn, kept.memoryLimitMB), "MB"),
        WithUnit(LimitText(asked.memoryLimitOn, asked.memoryLimitMB), "MB"));
    compare("games per pair", "--games", std::to_string(kept.gamesPerPair),
        std::to_string(asked.gamesPerPair));
    compare(BoardSizeRule, "--board-size", std::to_string(kept.league.boardSize),
        std::to_string(asked.league.boardSize));
    compare(GameRuleRule, "--rule", RuleName(kept.league.rule), RuleName(asked.league.rule));
    compare("gauntlet", "--gauntlet", kept.gauntlet ? OnValue : OffValue, asked.gauntlet ? OnValue : OffValue);
    compare("sequential test", "--sprt", kept.sprtOn ? SprtBoundsText(kept.sprt) : OffValue,
        asked.sprtOn ? SprtBoundsText(asked.sprt) : OffValue);
    // A stone count of 0 or less reads "off"; a positive count such as 60 reads "60 stones".
    compare("draw after", "--draw-after", WithUnit(LimitText(kept.drawAfterStones > 0, kept.drawAfterStones), "stones"),
        WithUnit(LimitText(asked.drawAfterStones > 0, asked.drawAfterStones), "stones"));
    compare("brains kept between games", "--reuse-brains", kept.reuseBrains ? OnValue : OffValue,
        asked.reuseBrains ? OnValue : OffValue);
    return differences;
}

bool IsLeagueDifference(const RuleDifference& difference)
{
    // Matches on the rule's name only, so it depends on RuleDifferences naming the league rules
    // with BoardSizeRule and GameRuleRule.
    return difference.rule == BoardSizeRule || difference.rule == GameRuleRule;
}

std::string DescribeDifferences(const std::vector<RuleDifference>& differences)
{
    std::string text;
    for (const RuleDifference& d : differences)
        text += (text.empty() ? "" : "; ") + d.rule + " " + d.kept + ", asked " + d.asked;
    return text;
}

std::vector<std::string> RulesLines(const TournamentRules& rules)
{
    // The five core keys are always written, in a fixed order, so the same rules always give the
    // same lines.
    std::vector<std::string> lines {
        "MoveTimeout=" + std::to_string(rules.moveLimitS),
        "Tolerance=" + std::to_string(rules.toleranceMs),
        "GameTimeout=" + LimitText(rules.gameLimitOn, rules.gameLimitS),
        "Memory=" + LimitText(rules.memoryLimitOn, rules.memoryLimitMB),
        "Games=" + std::to_string(rules.gamesPerPair),
    };
    // The classic league is left out of the file, and ParseRulesLines reads missing league keys as
    // League {}, so leaving them out loses nothing.
    if (!rules.league.IsClassic()) {
        lines.push_back(std::string(BoardSizeKey) + "=" + std::to_string(rules.league.boardSize));
        lines.push_back(std::string(RuleKey) + "=" + RuleName(rules.league.rule));
    }
    // Only the brain authors' rules that are set: a plain tournament's file stays as it was.
    if (rules.gauntlet)
        lines.push_back(std::string("Gauntlet=") + OnValue);
    if (rules.sprtOn)
        lines.push_back("Sprt=" + SprtBoundsText(rules.sprt));
    if (rules.drawAfterStones > 0)
        lines.push_back("DrawAfter=" + std::to_string(rules.drawAfterStones));
    if (rules.reuseBrains)
        lines.push_back(std::string("ReuseBrains=") + OnValue);
    return lines;
}

std::optional<TournamentRules> ParseRulesLines(
    const std::vector<std::string>& lines, const TournamentRules& defaults, std::string& error)
{
    std::map<std::string, std::string> values;
    for (const std::string& line : lines) {
        // Spaces and tabs are trimmed from both ends. Blank lines, section headers and lines
        // starting with ';' are skipped.
        const std::string text = Trimmed(line, Blanks);
        if (text.empty() || text.front() == '[' || text.front() == ';')
            continue;
        const auto equals = text.find('=');
        // A single line without '=' rejects the whole file.
        if (equals == std::string::npos) {
            error = "'" + text + "' is no rule (KEY=VALUE)";
            return std::nullopt;
        }
        // The line is split at the first '=', so a value may itself contain '='. A key that
        // appears twice keeps its last value.
        values[Trimmed(text.substr(0, equals), Blanks)] = Trimmed(text.substr(equals + 1), Blanks);
    }
    // Core keys missing from the file keep the caller's defaults; the league and the authors'
    // rules are reset just below instead.
    TournamentRules rules = defaults;
    rules.league = League {};
    // A file without a brain author's rule was played without it, whatever is asked now.
    rules.gauntlet = rules.sprtOn = rules.reuseBrains = false;
    rules.sprt = SprtBounds {};
    rules.drawAfterStones = 0;
    // read succeeds when the key is missing or its value parses, and otherwise puts the key and
    // its raw value into error. The && chain stops at the first bad key, so error names only that
    // one.
    const auto read = [&](const char* key, auto parse) {
        const auto found = values.find(key);
        if (found == values.end() || parse(found->second))
            return true;
        error = StrFormat("%s=%s is not a valid value", key, found->second.c_str());
        return false;
    };
    const bool ok = read("MoveTimeout", [&](const std::string& v) {
        return ParseNumber(v, 1, 10000, rules.moveLimitS);
    }) && read("Tolerance", [&](const std::string& v) {
        return ParseNumber(v, 0, 1000000, rules.toleranceMs);
    }) && read("GameTimeout", [&](const std::string& v) {
        return ParseLimit(v, 1, 10000, rules.gameLimitOn, rules.gameLimitS);
    }) && read("Memory", [&](const std::string& v) {
        return ParseLimit(v, 1, 1024, rules.memoryLimitOn, rules.memoryLimitMB);
    }) && read("Games", [&](const std::string& v) {
        return ParseNumber(v, 1, 10000, rules.gamesPerPair);
    }) && read(BoardSizeKey, [&](const std::string& v) {
        return ParseNumber(v, MinBoardSize, MaxBoardSize, rules.league.boardSize);
    }) && read(RuleKey, [&](const std::string& v) {
        const auto rule = ParseRule(v);
        if (rule)
            rules.league.rule = *rule;
        return rule.has_value();
    }) && read("Gauntlet", [&](const std::string& v) {
        return ParseSwitch(v, rules.gauntlet);
    }) && read("Sprt", [&](const std::string& v) {
        std::string why;
        // Bounds that parse but fail CheckSprtBounds are rejected too; the text in why is not
        // used, and read reports its general message.
        rules.sprtOn = ParseSprtBounds(v, rules.sprt, why) && CheckSprtBounds(rules.sprt).empty();
        return rules.sprtOn;
    }) && read("DrawAfter", [&](const std::string& v) {
        // A value outside MinDrawAfterStones..MaxDrawAfterStones rejects the file.
        return ParseNumber(v, MinDrawAfterStones, MaxDrawAfterStones, rules.drawAfterStones);
    }) && read("ReuseBrains", [&](const std::string& v) {
        return ParseSwitch(v, rules.reuseBrains);
    });
    if (!ok)
        return std::nullopt;
    return rules;
}

std::string RulesFileBytes(const TournamentRules& rules)
{
    // The section header comes first, then the rule lines; the parser skips the header when it
    // reads the file back.
    std::vector<std::string> lines { RulesSection };
    for (std::string& line : RulesLines(rules))
        lines.push_back(std::move(line));
    return JoinLinesCrLf(lines);
}

void SaveTournamentRules(const std::string& folder, const TournamentRules& rules)
{
    // WriteFileAtomically throws FileWriteError on failure, and nothing here catches it.
    WriteFileAtomically(JoinPath(folder, RulesFileName), RulesFileBytes(rules));
}

std::optional<TournamentRules> LoadTournamentRules(
    const std::string& folder, const TournamentRules& defaults, std::string& error)
{
    error.clear();
    const std::string path = JoinPath(folder, RulesFileName);
    std::vector<std::string> lines;
    // A missing file returns nothing and leaves error empty, which lets the caller tell an absent
    // file from a damaged one.
    if (!FileExists(path))
        return std::nullopt;
    if (!ReadTextLines(path, lines)) {
        error = "cannot read " + path;
        return std::nullopt;
    }
    std::string fault;
    auto rules = ParseRulesLines(lines, defaults, fault);
    if (!rules)
        error = path + ": " + fault;
    return rules;
}

} // namespace korvane
