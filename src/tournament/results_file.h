#pragma once

// "results.csv": one line a game, for scripts, appended as the games end. Pure functions; the
// tournament appends the lines and keeps the file's length with its saved state, so a run
// killed between the two finds the line of a game it plays again cut off at its continue.

#include "game/game_types.h"

#include <string>
#include <vector>

namespace korvane {

constexpr const char* ResultsFileName = "results.csv";

// What one line says about a game.
struct ResultsLine {
    int first = 0; // roster numbers of the pair, from 1
    int second = 0;
    int game = 0; // the game's number in its match, from 1
    std::string opening;
    std::string brains[3]; // [1] side 1, [2] side 2
    int startingSide = 1;
    GameOutcome outcome;
};

// A game another organiser played, as the server knows it from the report: its number in the
// match, its outcome (as its record and the report's counts show it, with the times and peak
// memory the client measured when it sent them) and its stones in order, the opening's first.
struct ReportedGame {
    int game = 0;
    GameOutcome outcome;
    std::vector<Move> stones;
};

// A time in days as the whole ms a line gives it.
long long WholeMs(double days);

// The header line with its line end.
std::string ResultsHeader();
// A game's line with its line end; texts with commas, quotes or line ends are quoted.
std::string ResultsLineText(const ResultsLine& line);

} // namespace korvane
