#pragma once

// A match's records played again on the tournament's board by its rule, to see whether they
// are the games its result tells of: each stone legal where and when it stands, the game over
// at its five or its tie and not before, and the games won, lost and the stones added up as
// the result has them. Pure; main thread only (the freestyle evaluator's tables).

#include "core/board.h"
#include "core/game_rule.h"
#include "net/match_report.h"

#include <optional>
#include <string>
#include <vector>

namespace korvane {

// What a record shows of its game.
struct RecordedGame {
    int winner = 0; // side 1 or 2; 0 for a tie
    // The record ends before a five or a tie: the side to move lost it by a fault (an illegal
    // move, a time-out, a crash), which no record holds.
    bool fault = false;
    int stones[3] = { 0, 0, 0 }; // stones of side 1 and of side 2
    int moves = 0;
    // A tie called before the board was full because neither side could win any more.
    bool tieDeclared = false;
    std::vector<Move> placed; // the stones in order, the opening's first
    long long thinkMs[3] = { 0, 0, 0 }; // the times of side 1's and side 2's stones added up
};

// How the games of a tournament are judged.
struct GameJudging {
    League league;
    bool breakOnTie = false;
    int drawAfterStones = 0; // a draw once so many stones stand; 0: none
};

// The stones each game of a match (or of a game pair) begins with, its first game first, from
// the tournament's openings file; empty without one.
using MatchOpenings = std::vector<std::vector<Move>>;

// Plays a record file's moves again, startingSide first (black); nothing, and why, for a line
// that is no move, a stone off the board, on a taken point, forbidden to black, or after the
// game was over.
std::optional<RecordedGame> ReplayRecordBytes(
    const std::string& bytes, const GameJudging& judging, int startingSide, std::string& problem);

// Why the records of a report do not show the games its result tells of (a record that does
// not begin with its game's opening or does not replay, or counts that differ from the
// result's); empty when they do. The names of the files are checked before (MatchFilesProblem).
// The games are those of the match from firstGame on: a game pair's are its own.
std::string MatchRecordsProblem(const MatchReport& report, const std::string& first, const std::string& second,
    const GameJudging& judging, const MatchOpenings& openings = {}, int firstGame = 1);

} // namespace korvane
