#pragma once

// The plain data a tournament takes and gives: its settings, the cells of its results as
// numbers, and what it reports. Main thread only.

#include "book/opening_books.h"
#include "game/game_types.h"
#include "tournament/opening_schedule.h"
#include "tournament/sprt.h"
#include "tournament/tournament_player.h"

#include <optional>
#include <string>
#include <vector>

namespace korvane {

// The fixed openings offered when none are set: five stones each, "[x,y]" a stone.
std::vector<std::string> DefaultOpenings();

// Everything a tournament (or a single match outside one) is run with.
struct TournamentSettings {
    // The brain list as typed: one brain a line; blank lines are dropped at START.
    std::vector<std::string> brains;
    int gamesPerPair = 10;
    // The sides take turns to start the games of a match.
    bool alternateStart = true;
    bool randomOrder = false;
    // This PC plays the pairs it deals (off on a client of the tournament link).
    bool server = true;
    // The organiser's home folder and the tournament folder's name within it; with no name the
    // tournament's files are the home folder's.
    std::string homeDir;
    std::string folderName = "Test";
    // Light mode: no state saves and no log lines.
    bool light = false;
    // The pause before a continued tournament plays on.
    int pauseBetweenGamesMs = 200;
    // Fixed openings: forced stones before the brains move.
    bool useOpenings = false;
    bool randomOpening = false;
    int openingIndex = 0;
    std::vector<std::string> openings = DefaultOpenings();
    // The brains' folder (GameSettings::brainFolder) growing past this is told in the log and
    // the error file, once for every further step of this size.
    int brainFolderLimitMB = 500;
    // Openings from a file; they take the place of the fixed openings in a tournament.
    OpeningsFileSettings openingsFile;
    // A gauntlet: the first brain meets each of the others, who do not meet each other.
    bool gauntlet = false;
    // A sequential test on each match: the match ends once its games accept either hypothesis.
    bool sprtOn = false;
    SprtBounds sprt;
    // Book mode: the first brain's opening books learn the games it plays as side 1.
    bool bookMode = false;
    BookSettings book;
    GameSettings game;
};

// One brain's score against another in their match: its game wins and the other's.
struct MatchScore {
    int wins = 0;
    int losses = 0;
    MatchScore& operator+=(const MatchScore& more)
    {
        wins += more.wins;
        losses += more.losses;
        return *this;
    }
};

// One brain's wins as the starting side and as the second side against another, and the
// drawn games of their match.
struct StartSideScore {
    int p1Win = 0;
    int p2Win = 0;
    int drawn = 0;
    StartSideScore& operator+=(const StartSideScore& more)
    {
        p1Win += more.p1Win;
        p2Win += more.p2Win;
        drawn += more.drawn;
        return *this;
    }
};

// A table's cells by column, then row: cells[col][row].
using TableCells = std::vector<std::vector<std::string>>;

} // namespace korvane
