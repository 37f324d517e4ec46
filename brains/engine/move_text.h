#pragma once

#include "position.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane::brain {

// Whole decimal integers separated by commas, blanks allowed around each: "10,9" or "3, 4, 1".
// Nothing when a field is empty, not a number, or the count differs from `fields`.
std::optional<std::vector<int>> parseIntegers(std::string_view text, std::size_t fields);

// "x,y" as a move on the board, or nothing.
std::optional<Move> parseMove(std::string_view text);

std::string formatMove(Move move);

// The text after the first word of a command, without the blanks that separate them.
std::string_view commandArguments(std::string_view line);

// The first word of a command in upper case.
std::string commandWord(std::string_view line);

} // namespace korvane::brain
