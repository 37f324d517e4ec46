#pragma once

// What the organisers of the tournament link say to each other: the pair message a server deals
// ("%d,%d", text without a terminator) and the 136-byte result record a client sends back after
// its match (little-endian, no header), with the log lines both sides write about them.

#include "tournament/pair_dealer.h"
#include "tournament/tournament_player.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace korvane {

struct PairResult {
    std::int32_t firstBrainIndex = 0;
    std::int32_t secondBrainIndex = 0;
    PlayerStats first; // of the match's first brain (firstBrainIndex)
    PlayerStats second; // of its second brain (secondBrainIndex)

    bool operator==(const PairResult&) const = default;
};

constexpr std::size_t PlayerStatsSize = 64;
constexpr std::size_t PairResultSize = 136;

PlayerStats StatsOf(const TournamentPlayer& player);
// A record with the counters of the stats and no name.
TournamentPlayer PlayerOf(const PlayerStats& stats);

// The 136 bytes of a record; the 4-byte gap after each GamesCount is sent as zeros.
std::string EncodePairResult(const PairResult& result);
// A record from exactly PairResultSize bytes; the gaps are not read.
PairResult DecodePairResult(std::string_view bytes);

// The server's reading of a received match: the sender's match bookkeeping (WinStart,
// WinNotStart, Lose, Tie) is replaced by the result that the two LoseSum values give.
void SettleMatch(PairResult& result);

std::string PairMessage(int first, int second);
// A piece of work as the link names it: "i,j" a whole match, "i,j,k" its game pair k.
std::string WorkMessage(const LinkWork& work);
// Nothing for text that is neither.
std::optional<LinkWork> ParseWorkMessage(std::string_view text);
// The two indices of a pair message: the integers before and after its first comma; nothing
// when there is no comma or either side is no integer.
std::optional<std::pair<int, int>> ParsePairMessage(std::string_view text);

// "Rcv %2d %2d+%2d:%2d %3d(%g)" (or "Snd …"): a brain's index, its game wins as the starting
// and as the second side, its games lost, its moves and its think time in seconds to the ms.
std::string PairResultLine(const char* head, int index, const PlayerStats& stats);

} // namespace korvane
