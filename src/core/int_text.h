#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace korvane {

// Thrown when a text from a brain or a file is not an integer. Any thread may throw it.
class ConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Thrown when an index or a value falls outside the range of the place it is stored in.
class RangeError : public std::runtime_error {
public:
    RangeError()
        : std::runtime_error("Range check error")
    {
    }
};

// Reads a 32-bit integer: leading spaces or tabs, an optional "+" or "-", then decimal digits, or
// hexadecimal digits after "$", "0x" or "0X". Nothing may follow the digits. A hexadecimal text
// may use all 32 bits ("$FFFFFFFF" is -1); a decimal one must lie in the int32 range.
std::optional<std::int32_t> TryStrToInt(std::string_view text);

// As TryStrToInt, but throws ConversionError ("'<text>' is not a valid integer value").
std::int32_t StrToInt(std::string_view text);

// As TryStrToInt, with def for a text that is not an integer.
std::int32_t StrToIntDef(std::string_view text, std::int32_t def);

} // namespace korvane
