#pragma once

// The leagues a game can be played in: the board's size and the rule that says which row wins
// and which moves are forbidden. Plain values that any thread may copy.

#include <optional>
#include <string>
#include <string_view>

namespace korvane {

// Freestyle: five or more in a row wins. Standard: exactly five wins, an overline is an ordinary
// move. Renju: as standard for black, who also may not make a double three, a double four or
// an overline; white wins with five or more and has nothing forbidden.
enum class GameRule { Freestyle, Standard, Renju };

constexpr int MinBoardSize = 5;
constexpr int MaxBoardSize = 32;
// The size every tournament played before boards could change size.
constexpr int DefaultBoardSize = 20;

// "freestyle", "standard" or "renju".
const char* RuleName(GameRule rule);

// Reads a rule's name, in any case; nothing for an unknown name.
std::optional<GameRule> ParseRule(std::string_view name);

// The number a pipe brain is told by "INFO rule": 1 for standard, 4 for renju; nothing is told
// for freestyle.
std::optional<int> RuleInfoNumber(GameRule rule);

inline bool IsValidBoardSize(int size) { return size >= MinBoardSize && size <= MaxBoardSize; }

// The board and the rule of one league.
struct League {
    int boardSize = DefaultBoardSize;
    GameRule rule = GameRule::Freestyle;

    // 20 x 20 freestyle: everything is said and written as it was before leagues existed.
    bool IsClassic() const { return boardSize == DefaultBoardSize && rule == GameRule::Freestyle; }
    friend bool operator==(const League&, const League&) = default;
};

// "20 x 20 freestyle".
std::string LeagueText(const League& league);

} // namespace korvane
