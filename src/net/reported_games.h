#pragma once

// The games of a client's report as the server lists them in results.csv: each game read back
// from its record (who won, the stones, the times of its moves), a fault's kind from the
// report's counts and its reason from the dialogue beside the record. Pure; main thread only
// (the record replay).

#include "net/match_report.h"
#include "net/record_check.h"
#include "tournament/results_file.h"

#include <string>
#include <vector>

namespace korvane {

// The games from firstGame on of a report whose records passed MatchRecordsProblem; empty when
// the report brought no records (an organiser of the old protocol sends its result alone).
std::vector<ReportedGame> ReportedGames(const MatchReport& report, const std::string& first, const std::string& second,
    const GameJudging& judging, int firstGame = 1);

} // namespace korvane
