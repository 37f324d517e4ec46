#pragma once

// What a client of the tournament link sends after a match: the 136-byte result record and the
// match's records (with the dialogue of each game lost by a fault) under their usual file
// names, so that the server's folder holds every game as if it had played them itself.

#include "net/pair_result.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvane {

using NamedFiles = std::vector<std::pair<std::string, std::string>>;

// Beside the record of a game lost by a fault, its dialogue: the record's name and this.
constexpr const char* DialogueSuffix = ".log";

struct MatchReport {
    PairResult result;
    NamedFiles files;
};

std::string EncodeMatchReport(const MatchReport& report);
// Nothing, with a reason, for bytes that are no report.
std::optional<MatchReport> DecodeMatchReport(std::string_view bytes, std::string& problem);

// A game pair's report: its number, then the report of its games.
std::string EncodeGamePairReport(int gamePair, const MatchReport& report);
std::optional<MatchReport> DecodeGamePairReport(std::string_view bytes, int& gamePair, std::string& problem);

// The record files of games firstGame.. firstGame + games - 1 of the match of roster brains
// i < j (a whole match from game 1, a game pair from its first game).
std::vector<std::string> MatchRecordNames(
    int i, int j, const std::string& first, const std::string& second, int games, int firstGame = 1);

// The report's files by their names.
std::map<std::string, const std::string*> FilesByName(const MatchReport& report);

// The records (and dialogues) of those games as the folder holds them.
NamedFiles CollectMatchFiles(const std::string& folder, int i, int j, const std::string& first,
    const std::string& second, int games, int firstGame = 1);

// Why the files cannot be the records of the games the result tells of (a name that is not one
// of its records, a record missing, a record of other brains); empty when they can.
std::string MatchFilesProblem(
    const MatchReport& report, const std::string& first, const std::string& second, int firstGame = 1);

} // namespace korvane
