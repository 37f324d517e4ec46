/*
 * Turns one opening line into stones and checks that it can be played. stonesOf picks the notation
 * by its look: any '[' means bracket points, a leading letter means letter-digit points, and
 * otherwise the line is a list of integers taken in pairs as offsets from the centre.
 * ParseStonesLine places the stones on an empty grid to refuse off-board or repeated points.
 * ParseOpeningLine then replays them, black and white in turn, through JudgeMove to refuse a line
 * that already completes a winning row.
 */
#include "core/opening_notation.h"

#include "core/int_text.h"
#include "core/rule_referee.h"
#include "core/text_util.h"

#include <cctype>
#include <optional>
#include <set>
#include <utility>

namespace korvane {

namespace {

    bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }
    bool isLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

    // The integers of a text whose other characters are all blanks, commas or brackets.
    std::optional<std::vector<int>> integersOf(std::string_view text, std::string_view separators)
    {
        std::vector<int> numbers;
        std::size_t i = 0;
        while (i < text.size()) {
            if (separators.find(text[i]) != std::string_view::npos) {
                ++i;
                continue;
            }
            // A sign counts only directly before digits. Any other character, a lone sign or more
            // than four digits rejects the whole text, and the digit cap keeps StrToInt within
            // int32. For example, "1,-12" with separators " ," gives 1 and -12.
            std::size_t end = i + (text[i] == '-' || text[i] == '+' ? 1 : 0);
            const std::size_t digits = end;
            while (end < text.size() && isDigit(text[end]))
                ++end;
            if (end == digits || end - digits > 4)
                return std::nullopt;
            numbers.push_back(StrToInt(text.substr(i, end - i)));
            i = end;
        }
        return numbers;
    }

    std::optional<std::vector<Move>> pairsOf(const std::vector<int>& numbers, int shift)
    {
        // An odd count leaves an x without its y. The shift moves each offset to the centre, so on
        // a 15 board "0,0, 1,-1" gives (7,7) and (8,6).
        if (numbers.empty() || numbers.size() % 2 != 0)
            return std::nullopt;
        std::vector<Move> stones;
        for (std::size_t i = 0; i < numbers.size(); i += 2)
            stones.push_back(Move { numbers[i] + shift, numbers[i + 1] + shift });
        return stones;
    }

    // "[x,y]" groups, blanks allowed around the numbers.
    std::optional<std::vector<Move>> bracketStones(std::string_view line)
    {
        std::vector<Move> stones;
        std::size_t i = 0;
        while (i < line.size()) {
            if (line[i] == ' ' || line[i] == '\t') {
                ++i;
                continue;
            }
            const std::size_t close = line.find(']', i);
            if (line[i] != '[' || close == std::string_view::npos)
                return std::nullopt;
            const auto numbers = integersOf(line.substr(i + 1, close - i - 1), " ,");
            // The pair must be written with a comma: "[10 10]" yields two numbers but is refused,
            // and so is "[1,2,3]".
            if (!numbers || numbers->size() != 2 || line.substr(i + 1, close - i - 1).find(',') == std::string_view::npos)
                return std::nullopt;
            // Bracket points are absolute coordinates and are not shifted by the centre.
            stones.push_back(Move { (*numbers)[0], (*numbers)[1] });
            i = close + 1;
        }
        if (stones.empty())
            return std::nullopt;
        return stones;
    }

    // "h8i9j7": a letter, then the row's number from 1.
    std::optional<std::vector<Move>> letterDigitStones(std::string_view line)
    {
        std::vector<Move> stones;
        std::size_t i = 0;
        while (i < line.size()) {
            if (line[i] == ' ' || line[i] == '\t' || line[i] == ',') {
                ++i;
                continue;
            }
            if (!isLetter(line[i]))
                return std::nullopt;
            // The column letter counts from 'a' in either case, and the row takes at most three
            // digits and is stored from 0. So "h8" is (7,7) and "H12" is (7,11).
            const int column = std::tolower(static_cast<unsigned char>(line[i])) - 'a';
            std::size_t end = ++i;
            while (end < line.size() && isDigit(line[end]) && end - i < 3)
                ++end;
            if (end == i)
                return std::nullopt;
            stones.push_back(Move { column, StrToInt(line.substr(i, end - i)) - 1 });
            i = end;
        }
        if (stones.empty())
            return std::nullopt;
        return stones;
    }

    std::optional<std::vector<Move>> stonesOf(std::string_view line, int boardSize)
    {
        if (line.find('[') != std::string_view::npos)
            return bracketStones(line);
        // The line is never empty here, because ParseStonesLine only calls this on a trimmed,
        // non-empty line.
        if (isLetter(line.front()))
            return letterDigitStones(line);
        const auto numbers = integersOf(line, " \t,");
        return numbers ? pairsOf(*numbers, BoardCentre(boardSize)) : std::nullopt;
    }

    // Why the stones cannot stand on the board together, or "".
    std::string placementFault(const std::vector<Move>& stones, int boardSize)
    {
        // Every stone is set black here, since only the board's edges and repeated points are
        // checked.
        StoneGrid grid(boardSize);
        for (std::size_t i = 0; i < stones.size(); ++i) {
            const Move m = stones[i];
            const int number = int(i) + 1;
            if (!grid.OnBoard(m.x, m.y))
                return StrFormat("stone %d [%d,%d] is off the %d x %d board", number, m.x, m.y, boardSize, boardSize);
            if (grid.At(m.x, m.y) != Stone::Empty)
                return StrFormat("stone %d [%d,%d] repeats a point", number, m.x, m.y);
            grid.Set(m.x, m.y, Stone::Black);
        }
        return {};
    }

    // The stone that completes a winning row, as a fault, or "".
    std::string fiveFault(const std::vector<Move>& stones, int boardSize, GameRule rule)
    {
        StoneGrid grid(boardSize);
        for (std::size_t i = 0; i < stones.size(); ++i) {
            const Move m = stones[i];
            // Even-indexed stones are black and odd ones white, in playing order. Each stone is
            // judged before it is set, so the fault names the stone that makes the row.
            const Stone colour = i % 2 == 0 ? Stone::Black : Stone::White;
            if (JudgeMove(grid, rule, m.x, m.y, colour).wins)
                return StrFormat("stone %d [%d,%d] completes a five", int(i) + 1, m.x, m.y);
            grid.Set(m.x, m.y, colour);
        }
        return {};
    }

    std::string_view trimmed(std::string_view text)
    {
        while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
            text.remove_prefix(1);
        while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
            text.remove_suffix(1);
        return text;
    }

} // namespace

// Integer division: a size of 15 gives 7, and an even size of 20 gives 10.
int BoardCentre(int boardSize) { return boardSize / 2; }

ParsedOpening ParseStonesLine(std::string_view line, int boardSize)
{
    ParsedOpening parsed;
    line = trimmed(line);
    std::optional<std::vector<Move>> stones;
    // An empty or blank line skips parsing and gets the same notation error as an unreadable one.
    if (!line.empty())
        stones = stonesOf(line, boardSize);
    if (!stones) {
        parsed.error = "not an opening: expected offsets from the centre (\"0,0, 1,-1\"), letter-digit "
                       "points (\"h8i9\") or bracket points (\"[10,10][11,9]\")";
        return parsed;
    }
    parsed.error = placementFault(*stones, boardSize);
    if (parsed.error.empty())
        parsed.stones = std::move(*stones);
    return parsed;
}

ParsedOpening ParseOpeningLine(std::string_view line, int boardSize, GameRule rule)
{
    ParsedOpening parsed = ParseStonesLine(line, boardSize);
    if (parsed.error.empty())
        parsed.error = fiveFault(parsed.stones, boardSize, rule);
    // A five fault clears the stones that ParseStonesLine had filled, so a set error always comes
    // with no stones.
    if (!parsed.error.empty())
        parsed.stones.clear();
    return parsed;
}

std::string BracketOpening(const std::vector<Move>& stones)
{
    std::string text;
    for (const Move& m : stones)
        text += StrFormat("[%d,%d]", m.x, m.y);
    return text;
}

} // namespace korvane
