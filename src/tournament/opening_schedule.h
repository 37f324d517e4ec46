#pragma once

// The openings of a tournament played from an openings file: which opening each game gets.
// Games 2k - 1 and 2k of a match share one opening, and as the sides take turns to start, each
// pair plays each opening once from either side. The choice is a pure function of the pair, the
// game and the seed, so a continued tournament, a replay or another PC of the link gives every
// game the opening it had. Main thread only.

#include "core/board.h"
#include "core/game_rule.h"

#include <cstdint>
#include <string>
#include <vector>

namespace korvane {

// How the openings of a file are used.
struct OpeningsFileSettings {
    std::string path; // empty: no openings file
    bool random = false; // drawn by the seed; else in file order
    std::uint32_t seed = 0;
    bool symmetry = false; // each use turned by one of the eight symmetries of the board
    friend bool operator==(const OpeningsFileSettings&, const OpeningsFileSettings&) = default;
};

// The openings of a file, or the first bad line's number and what is wrong with it.
struct OpeningsFile {
    std::vector<std::vector<Move>> openings;
    std::vector<std::string> lines; // as read, blank lines dropped
    std::string error;
};

// Reads an openings file: one opening a line in any notation, blank lines skipped. Refuses a
// file it cannot read, an empty one, and the first line that does not fit the board, repeats a
// point or already holds a winning row: "openings.txt line 3: stone 2 [15,7] is off the ...".
OpeningsFile ReadOpeningsFile(const std::string& path, int boardSize, GameRule rule);

// Symmetry 0..7 of a point: the identity, the mirrors and the turns of a square board.
Move SymmetricPoint(Move point, int symmetry, int boardSize);

class OpeningSchedule {
public:
    OpeningSchedule() = default;
    OpeningSchedule(std::vector<std::vector<Move>> openings, const OpeningsFileSettings& settings,
        int boardSize, int rosterSize, int gamesPerPair);

    bool Empty() const { return m_openings.empty(); }
    // The use a game of the match of roster brains p < q makes of the openings (game from 1):
    // games 2k - 1 and 2k of a match make the same use.
    int UseOf(int p, int q, int game) const;
    // The file's opening (0-based line among the openings) and symmetry of a use.
    int OpeningIndexOf(int use) const;
    int SymmetryOf(int use) const;
    // The stones of a game, black first.
    std::vector<Move> StonesFor(int p, int q, int game) const;

private:
    std::uint64_t draw(int use, std::uint64_t salt) const;

    std::vector<std::vector<Move>> m_openings;
    OpeningsFileSettings m_settings;
    int m_boardSize = DefaultBoardSize;
    int m_rosterSize = 0;
    int m_gamesPerPair = 2;
};

} // namespace korvane
