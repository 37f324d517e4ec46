/*
 * Converts game rules to and from their names and to the number a pipe brain is told, and writes a
 * league as text.
 */
#include "core/game_rule.h"

#include "core/text_util.h"

namespace korvane {

const char* RuleName(GameRule rule)
{
    switch (rule) {
    case GameRule::Standard:
        return "standard";
    case GameRule::Renju:
        return "renju";
    // Freestyle, and any value outside the three named rules, gives "freestyle".
    default:
        return "freestyle";
    }
}

std::optional<GameRule> ParseRule(std::string_view name)
{
    // Matching ignores case, so "RENJU" gives Renju.
    for (GameRule rule : { GameRule::Freestyle, GameRule::Standard, GameRule::Renju })
        if (EqualsNoCase(name, RuleName(rule)))
            return rule;
    return std::nullopt;
}

std::optional<int> RuleInfoNumber(GameRule rule)
{
    switch (rule) {
    case GameRule::Standard:
        return 1;
    case GameRule::Renju:
        return 4;
    default:
        return std::nullopt;
    }
}

std::string LeagueText(const League& league)
{
    // A board of size 15 under renju gives "15 x 15 renju".
    return StrFormat("%d x %d %s", league.boardSize, league.boardSize, RuleName(league.rule));
}

} // namespace korvane
