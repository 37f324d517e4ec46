/*
 * Escapes text into a quoted JSON string, and formats doubles as JSON values, turning NaN and
 * infinities into forms JSON can hold.
 */
#include "core/json_text.h"

#include "core/text_util.h"

#include <cmath>

namespace korvane {

std::string JsonString(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            out += StrFormat("\\u%04x", static_cast<unsigned char>(c));
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string JsonNumber(double value)
{
    if (std::isnan(value))
        return "null";
    if (std::isinf(value))
        return value > 0 ? "\"+inf\"" : "\"-inf\"";
    return StrFormat("%.6g", value);
}

} // namespace korvane
