/*
 * Parses and formats the protocol's command text: a command splits into an upper-case word and the
 * arguments after it, and argument fields become integers or moves. Parsing works on views into
 * the caller's text and reports any bad field as nothing.
 */
#include "move_text.h"

#include <cctype>
#include <charconv>

namespace korvane::brain {
namespace {

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

std::optional<int> parseInteger(std::string_view text)
{
    text = trimmed(text);
    int value = 0;
    const char* end = text.data() + text.size();
    // from_chars takes a leading minus but not a plus, and fails when the value overflows int; the
    // stop must reach the end, so "3x" is refused.
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<std::vector<int>> parseIntegers(std::string_view text, std::size_t fields)
{
    std::vector<int> values;
    for (;;) {
        // Each comma closes a field, so a trailing comma leaves an empty last field and "1,2," is
        // refused.
        const std::size_t comma = text.find(',');
        const auto value = parseInteger(text.substr(0, comma));
        if (!value)
            return std::nullopt;
        values.push_back(*value);
        if (comma == std::string_view::npos)
            break;
        text.remove_prefix(comma + 1);
    }
    if (values.size() != fields)
        return std::nullopt;
    return values;
}

std::optional<Move> parseMove(std::string_view text)
{
    const auto values = parseIntegers(text, 2);
    if (!values)
        return std::nullopt;
    const Move move { (*values)[0], (*values)[1] };
    // Two integers that fail isValid give nothing.
    if (!move.isValid())
        return std::nullopt;
    return move;
}

std::string formatMove(Move move)
{
    return std::to_string(move.x) + "," + std::to_string(move.y);
}

std::string_view commandArguments(std::string_view line)
{
    line = trimmed(line);
    const std::size_t blank = line.find_first_of(" \t");
    // A command without a blank has no arguments: "BEGIN" gives an empty view.
    if (blank == std::string_view::npos)
        return {};
    return trimmed(line.substr(blank));
}

std::string commandWord(std::string_view line)
{
    line = trimmed(line);
    // Without a blank, npos makes the whole trimmed line the word.
    std::string word(line.substr(0, line.find_first_of(" \t")));
    for (char& c : word)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return word;
}

} // namespace korvane::brain
