#pragma once

#include <array>
#include <cstdint>

namespace korvane::brain {

// What one stone adds to one line through it, from nothing to a completed five. A "four" can be
// completed on one cell only, an "open four" on two or more; an "open three" can become an open
// four with one more stone, a plain "three" only a four.
enum class LineClass : std::uint8_t {
    None,
    One,
    Two,
    OpenTwo,
    Three,
    OpenThree,
    Four,
    OpenFour,
    Five,
};

// The eight neighbours of a cell along one line, at distances -4..-1 and 1..4, as seen by one
// side: 0 empty, 1 own stone, 2 blocked (opponent's stone or off the board).
constexpr int kLineNeighbours = 8;
constexpr int kLineStates = 6561; // 3 to the power of 8

// Neighbour j (0..7) counts with weight 3^j in a line index.
constexpr std::array<int, kLineNeighbours> kLinePowers { 1, 3, 9, 27, 81, 243, 729, 2187 };

// The class of a stone placed between the neighbours of each line index: a constant table, so any
// thread may use it.
const std::array<LineClass, kLineStates>& lineClassTable();

inline LineClass lineClass(int lineIndex)
{
    return lineClassTable()[lineIndex];
}

} // namespace korvane::brain
