/*
 * Counts UTF-8 characters as the bytes that are not continuation bytes (top two bits 10), so
 * lengths, prefixes and padding measure code points without decoding them. The ASCII case helpers
 * change only A–Z and a–z and leave every other byte untouched, including multi-byte sequences.
 * The no-case comparisons and the file-name prefix are built on these helpers.
 */
#include "core/text_util.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace korvane {

std::string StrFormat(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    // Measuring uses up a va_list, so the length comes from a copy and args stays unused for the
    // real write below. A zero or negative result leaves the text empty.
    int size = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    if (size > 0) {
        // One byte more for the terminating null that vsnprintf writes; the assign below leaves it
        // out.
        std::vector<char> buffer(std::size_t(size) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, args);
        text.assign(buffer.data(), std::size_t(size));
    }
    va_end(args);
    return text;
}

namespace {

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

} // namespace

std::size_t Utf8Length(std::string_view text)
{
    std::size_t length = 0;
    for (char c : text)
        if (!IsContinuationByte(c))
            ++length;
    return length;
}

std::string Utf8Prefix(std::string_view text, std::size_t count)
{
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!IsContinuationByte(text[i])) {
            // The check happens only at a lead byte, so the cut lands just before character
            // count+1 and never splits a sequence. For example, "añb" with count 2 stops at 'b'
            // and gives "añ". A text with no more than count characters comes back whole.
            if (seen == count)
                return std::string(text.substr(0, i));
            ++seen;
        }
    }
    return std::string(text);
}

std::string PadRight(std::string_view text, std::size_t width)
{
    std::string padded(text);
    for (std::size_t length = Utf8Length(text); length < width; ++length)
        padded += ' ';
    return padded;
}

std::string PadLeft(std::string_view text, std::size_t width)
{
    std::size_t length = Utf8Length(text);
    // The width is counted in characters: "ñ" (two bytes) padded to 3 gets two blanks.
    std::string padded(length < width ? width - length : 0, ' ');
    padded += text;
    return padded;
}

std::string HeaderLine(std::string_view header, std::string_view text)
{
    std::string line = PadRight(header, 20);
    line += ' ';
    line += text;
    return line;
}

std::string Trimmed(std::string_view text, std::string_view blanks)
{
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    // When a non-blank was found at first, find_last_not_of finds one too, so the length is at
    // least 1.
    return std::string(text.substr(first, text.find_last_not_of(blanks) - first + 1));
}

std::string ToLowerAscii(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return lower;
}

std::string ToUpperAscii(std::string_view text)
{
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return upper;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

bool EqualsNoCase(std::string_view a, std::string_view b) { return ToLowerAscii(a) == ToLowerAscii(b); }

std::string FileNamePrefix(std::string_view brainName)
{
    // The cut is two characters, not two bytes, so a multi-byte first letter stays whole. A
    // one-letter name "x" comes out as " x".
    std::string prefix = Utf8Prefix(brainName, 2);
    for (char& c : prefix)
        if (c == '/' || c == '\0')
            c = '_';
    return PadLeft(prefix, 2);
}

} // namespace korvane
