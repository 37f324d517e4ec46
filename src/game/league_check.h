#pragma once

// Which brains can play a league: file brains know only the 20 x 20 board and freestyle, as
// their protocol files have no place for another size or rule. Pure functions.

#include "core/game_rule.h"

#include <string>
#include <vector>

namespace korvane {

// A brain that talks through files rather than a pipe (neither "pbrain-" nor "homo-").
bool IsFileBrain(const std::string& brain);

// Why these brains cannot play the league together, naming the first brain that cannot;
// empty when they all can. Blank lines of a brain list are no brains.
std::string LeagueProblem(const std::vector<std::string>& brains, const League& league);

} // namespace korvane
