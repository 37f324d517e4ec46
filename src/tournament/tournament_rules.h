#pragma once

// The rules a tournament is played by, kept with it: written into its folder when it starts,
// read back by every later load, continue and replay, and compared with what a later run (or a
// peer of the tournament link) asks for. A plain struct with a load and a save; a new rule is a
// field here, a line in each of Save/Load and a line in RuleDifferences.

#include "tournament/sprt.h"
#include "tournament/tournament_types.h"

#include <optional>
#include <string>
#include <vector>

namespace korvane {

constexpr const char* RulesFileName = "Rules.cfg";

struct TournamentRules {
    int moveLimitS = 30;
    int toleranceMs = 1000;
    bool gameLimitOn = false;
    int gameLimitS = 180;
    bool memoryLimitOn = false;
    int memoryLimitMB = 80;
    int gamesPerPair = 10;
    // The board and the rule every game is played on. A file without them (20 x 20 freestyle,
    // or a file of an organiser before leagues) is 20 x 20 freestyle.
    League league;
    // The brain authors' rules; off in the file of a tournament that has none of them, which
    // then keeps the lines it always had.
    bool gauntlet = false;
    bool sprtOn = false;
    SprtBounds sprt;
    int drawAfterStones = 0; // 0: no draw by stones
    bool reuseBrains = false;

    bool operator==(const TournamentRules&) const = default;
};

// The rules a tournament with these settings plays by, and the settings with the rules put in.
TournamentRules RulesOf(const TournamentSettings& settings);
void ApplyRules(const TournamentRules& rules, TournamentSettings& settings);

// One rule on which two sets of rules differ, with both values as a user reads them
// ("30 s", "off", "80 MB").
struct RuleDifference {
    std::string rule; // "move limit"
    std::string option; // the command-line option that sets it: "--move-timeout"
    std::string kept;
    std::string asked;
};
std::vector<RuleDifference> RuleDifferences(const TournamentRules& kept, const TournamentRules& asked);
// The board size and the rule stay what the tournament started with: its records, openings
// and tables are of that board.
bool IsLeagueDifference(const RuleDifference& difference);
// "move limit 30 s, asked 5 s; memory limit 80 MB, asked off"
std::string DescribeDifferences(const std::vector<RuleDifference>& differences);

// The rules as the lines of their file, and back; the text of the file is the same on every
// machine, so the tournament link can compare the rules of two organisers by it.
std::vector<std::string> RulesLines(const TournamentRules& rules);
// The league's keys are written only for a league other than 20 x 20 freestyle, so that the
// file of a 20 x 20 freestyle tournament stays as it was before leagues; a missing league key
// is 20 x 20 freestyle. Another missing key keeps the default of `defaults`; a value that is not a number, or out of its
// range, gives nothing and the reason in error.
std::optional<TournamentRules> ParseRulesLines(
    const std::vector<std::string>& lines, const TournamentRules& defaults, std::string& error);

// The bytes of the rules file (CP1250, CR LF), for a batch of files replaced together.
std::string RulesFileBytes(const TournamentRules& rules);

// The folder's rules file: written atomically (throws FileWriteError), read back. A folder
// without the file (a tournament of an older organiser) gives nothing and no error; a damaged
// file gives nothing and says why, naming the file.
void SaveTournamentRules(const std::string& folder, const TournamentRules& rules);
std::optional<TournamentRules> LoadTournamentRules(
    const std::string& folder, const TournamentRules& defaults, std::string& error);

} // namespace korvane
