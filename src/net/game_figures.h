#pragma once

// What a client measured of each game of its work and a record cannot show: each side's think
// time in whole ms (a failed last move's think too, which leaves no stone in the record) and its
// peak memory in kB, as results.csv lists them. The client sends them in a heartbeat's payload
// just before the work's report (an older server reads no payload there); the server lists the
// report's games with them. Plain data and pure functions.

#include "game/game_types.h"
#include "tournament/pair_dealer.h"
#include "tournament/results_file.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

struct GameFigures {
    std::int64_t thinkMs[3] = { 0, 0, 0 }; // [1] side 1, [2] side 2
    std::uint32_t peakMemoryKB[3] = { 0, 0, 0 };

    bool operator==(const GameFigures&) const = default;
};

// The figures of the games of one piece of work, by the game's number in its match.
struct WorkFigures {
    LinkWork work;
    std::map<int, GameFigures> games;

    bool operator==(const WorkFigures&) const = default;
};

GameFigures FiguresOf(const GameOutcome& outcome);

// "figures i,j[,k]" and a line "game time1 time2 memory1 memory2" for each game.
std::string EncodeWorkFigures(const WorkFigures& figures);
// Nothing, with a reason, for a payload that is not such a text.
std::optional<WorkFigures> DecodeWorkFigures(std::string_view text, std::string& problem);

// The games the figures name take their times and peak memory from them; the others keep what
// their records gave.
void ApplyFigures(std::vector<ReportedGame>& games, const std::map<int, GameFigures>& figures);

} // namespace korvane
