/*
 * Builders that turn plain coordinate lists into BookOpening values and read their stones back as
 * pairs. They also lay out a game record as text lines and print bytes as hex, so the tests can
 * state inputs and results as literals.
 */
#pragma once

// Small builders for the book tests: openings from stone lists, and board positions as a
// record's lines.

#include "book/opening_book.h"

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace korvane::test {

using Stones = std::initializer_list<std::pair<int, int>>;

// Only MaxX and MaxY of the frame are set. MovesCount is the number of stones added, and victory
// and lose become the next move's wins and losses.
inline BookOpening MakeOpening(int maxX, int maxY, Stones mine, Stones his, int rx, int ry,
    std::uint32_t victory = 0, std::uint32_t lose = 0)
{
    BookOpening o;
    o.frame.MaxX = std::int8_t(maxX);
    o.frame.MaxY = std::int8_t(maxY);
    for (auto [x, y] : mine)
        o.ownerStones.Add({ std::int8_t(x), std::int8_t(y) });
    for (auto [x, y] : his)
        o.opponentStones.Add({ std::int8_t(x), std::int8_t(y) });
    o.frame.MovesCount = std::int8_t(o.StoneCount());
    o.nextMove = { std::int8_t(rx), std::int8_t(ry), victory, lose };
    return o;
}

inline std::vector<std::pair<int, int>> StonesOf(const SideStones& moves)
{
    std::vector<std::pair<int, int>> stones;
    // Pairs come out in the side's own iteration order.
    for (const StoneCoord& c : moves)
        stones.emplace_back(c.X, c.Y);
    return stones;
}

// A record's lines: two names, then "x,y,t" per move.
inline std::vector<std::string> RecordLines(const std::vector<std::pair<int, int>>& moves)
{
    std::vector<std::string> lines { "first", "second" };
    // Every move gets the same time field, 15.
    for (auto [x, y] : moves)
        lines.push_back(std::to_string(x) + "," + std::to_string(y) + ",15");
    return lines;
}

inline std::string Hex(const std::string& bytes)
{
    static const char* digits = "0123456789ABCDEF";
    std::string text;
    // Each byte becomes two upper-case digits, high nibble first, with single spaces between
    // bytes; an empty input gives an empty string.
    for (unsigned char b : bytes) {
        if (!text.empty())
            text += ' ';
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

} // namespace korvane::test
