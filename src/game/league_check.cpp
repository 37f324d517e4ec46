/*
 * Tells file brains from pipe brains by their name prefix and checks a brain list against a
 * league.
 */
#include "game/league_check.h"

#include "core/text_util.h"

namespace korvane {

bool IsFileBrain(const std::string& brain)
{
    return !StartsWithNoCase(brain, "PBRAIN-") && !StartsWithNoCase(brain, "HOMO-");
}

std::string LeagueProblem(const std::vector<std::string>& brains, const League& league)
{
    // A classic league needs no check.
    if (league.IsClassic())
        return {};
    for (const std::string& brain : brains)
        if (brain.find_first_not_of(" \t\r") != std::string::npos && IsFileBrain(brain))
            return "'" + brain + "' is a file brain: file brains play only 20 x 20 freestyle, not "
                + LeagueText(league) + " (use a pipe brain, pbrain-...)";
    return {};
}

} // namespace korvane
