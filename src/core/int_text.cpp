/*
 * Parses 32-bit integers from text: optional leading spaces or tabs, an optional sign, then
 * decimal digits, or hexadecimal digits after "$" or "0x". TryStrToInt returns nothing on failure,
 * StrToInt throws ConversionError, and StrToIntDef returns the given default. All three use the
 * same parser.
 */
#include "core/int_text.h"

#include <limits>

namespace korvane {

namespace {

    int digitValue(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        // 99 is above every base used, so any non-digit fails the d >= base check.
        return 99;
    }

    // Accumulates the digits in the given base; fails on an empty text, a stray character or a
    // magnitude beyond limit.
    std::optional<std::uint64_t> readMagnitude(std::string_view digits, int base,
        std::uint64_t limit)
    {
        if (digits.empty())
            return std::nullopt;
        std::uint64_t value = 0;
        for (char c : digits) {
            const int d = digitValue(c);
            if (d >= base)
                return std::nullopt;
            value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(d);
            // Checking after each digit keeps the value within 64 bits, since limit is at most
            // 2^32 - 1.
            if (value > limit)
                return std::nullopt;
        }
        return value;
    }

} // namespace

std::optional<std::int32_t> TryStrToInt(std::string_view text)
{
    std::size_t pos = 0;
    // Only leading blanks are skipped; a trailing blank fails as a stray character.
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t'))
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    std::string_view rest = text.substr(pos);
    if (rest.starts_with('$') || rest.starts_with("0x") || rest.starts_with("0X")) {
        rest.remove_prefix(rest.front() == '$' ? 1 : 2);
        // A hexadecimal text is a bit pattern: all 32 bits may be used.
        const auto magnitude = readMagnitude(rest, 16, std::numeric_limits<std::uint32_t>::max());
        if (!magnitude)
            return std::nullopt;
        auto bits = static_cast<std::uint32_t>(*magnitude);
        // A sign on a hexadecimal text negates the bit pattern modulo 2^32, so "-$1" and
        // "$FFFFFFFF" both give -1.
        if (negative)
            bits = 0u - bits;
        return static_cast<std::int32_t>(bits);
    }
    // The negative limit is one larger, so "-2147483648" parses but "2147483648" fails.
    const std::uint64_t limit = negative ? 2147483648ull : 2147483647ull;
    const auto magnitude = readMagnitude(rest, 10, limit);
    if (!magnitude)
        return std::nullopt;
    // Going through int64 lets 2147483648 be negated without overflow before narrowing.
    const auto value = static_cast<std::int64_t>(*magnitude);
    return static_cast<std::int32_t>(negative ? -value : value);
}

std::int32_t StrToInt(std::string_view text)
{
    if (const auto value = TryStrToInt(text))
        return *value;
    throw ConversionError("'" + std::string(text) + "' is not a valid integer value");
}

std::int32_t StrToIntDef(std::string_view text, std::int32_t def)
{
    return TryStrToInt(text).value_or(def);
}

} // namespace korvane
