#pragma once

// A game as SGF for gomoku (GM[4]), as the common gomoku viewers read it: the board size, both
// brains, the result, the rule, then every stone as a move, black first, the opening stones
// marked as such and each brain's move with its think time as a comment. Pure functions, any
// thread.

#include "game/game_record.h"
#include "game/game_types.h"

#include <optional>
#include <string>
#include <vector>

namespace korvane {

struct SgfGame {
    int boardSize = 20;
    std::string black; // the brain that placed the first stone
    std::string white;
    // "B+", "W+", "0" (a draw) or "" (no result).
    std::string result;
    std::string rule = "freestyle";
    // How many of the moves are the opening's forced stones.
    int openingStones = 0;
    std::vector<RecordedMove> moves;
};

// A game just played: the record's seats and stones, the seat that moved first, how many stones
// the opening forced and how the game ended.
SgfGame MakeSgfGame(
    const GameRecord& record, int startingSide, int openingStones, const GameOutcome& outcome);
// A game read back from its record file alone, the n-th of its match: the sides took turns to
// start, the first game started by the first seat. The result is the five of the last stone
// when there is one, a draw on a full board, else unknown.
SgfGame SgfGameOfRecord(const GameRecord& record, int gameNumber, int boardSize = 20);

std::string SgfText(const SgfGame& game);
// The game of an SGF text this organiser wrote (or one like it); nothing, with the reason, when
// the text is no SGF game tree or a move lies off the board.
std::optional<SgfGame> ParseSgf(const std::string& text, std::string& error);

} // namespace korvane
