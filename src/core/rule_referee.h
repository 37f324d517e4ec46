#pragma once

// The referee of the three rules: whether a stone wins, and under renju whether a black stone
// is forbidden (an overline, a double four or a double three, the threes judged recursively as
// the renju rules define them). Pure board logic; each call works on the grid it is given, so
// any thread may use its own grid.

#include "core/game_rule.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace korvane {

enum class Stone : std::uint8_t { Empty = 0, Black = 1, White = 2 };

// The stones of a square board by colour, indexed (x, y) as the game's board is.
class StoneGrid {
public:
    explicit StoneGrid(int size);
    int Size() const { return m_size; }
    bool OnBoard(int x, int y) const { return x >= 0 && y >= 0 && x < m_size && y < m_size; }
    // Empty for a point off the board.
    Stone At(int x, int y) const { return OnBoard(x, y) ? m_cells[index(x, y)] : Stone::Empty; }
    bool IsBlackAt(int x, int y) const { return At(x, y) == Stone::Black; }
    void Set(int x, int y, Stone stone) { m_cells[index(x, y)] = stone; }
    // The colour of the side to move: black when the count of stones is even.
    Stone SideToMove() const;

private:
    std::size_t index(int x, int y) const { return std::size_t(y) * std::size_t(m_size) + std::size_t(x); }

    int m_size;
    std::vector<Stone> m_cells;
};

enum class Foul { None, Overline, DoubleFour, DoubleThree };

// "overline", "double four", "double three"; "" for none.
const char* FoulName(Foul foul);

// What a stone on an empty point does under a rule, judged before it is placed.
struct MoveVerdict {
    bool wins = false;
    Foul foul = Foul::None; // only black under renju, and never together with a win
    // The winning row's first five stones, in order along the row.
    std::array<std::array<int, 2>, 5> row {};
};

// Judges a stone of colour on the empty point (x, y). The grid is left as it was given.
MoveVerdict JudgeMove(StoneGrid& grid, GameRule rule, int x, int y, Stone colour);

// Under renju: why a black stone on the empty point (x, y) would be forbidden; None when it is
// allowed (a point that makes exactly five is always allowed).
Foul ForbiddenForBlack(StoneGrid& grid, int x, int y);

struct ForbiddenPoint {
    int x = 0;
    int y = 0;
    Foul foul = Foul::None;
};

// Every empty point forbidden to black under renju, row by row (y, then x).
std::vector<ForbiddenPoint> ForbiddenPoints(StoneGrid& grid);

// True while colour can still make a winning row under the rule on some run of empty or own
// points (an exact five needs its run not to touch another stone of its own at either end).
bool CanStillWin(const StoneGrid& grid, GameRule rule, Stone colour);

// "move [7,7] is forbidden for black (double three)".
std::string ForbiddenMoveReason(int x, int y, Foul foul);

} // namespace korvane
