#pragma once

// Small text helpers over UTF-8 strings: printf-style formatting, cutting and padding by
// characters (not bytes), and case-insensitive ASCII comparisons.

#include <cstddef>
#include <string>
#include <string_view>

namespace korvane {

// printf-style formatting into a std::string.
std::string StrFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Number of characters (code points) of a UTF-8 text.
std::size_t Utf8Length(std::string_view text);
// The first count characters of a UTF-8 text.
std::string Utf8Prefix(std::string_view text, std::size_t count);
// Pads with blanks on the right (left) to width characters; longer texts stay as they are.
std::string PadRight(std::string_view text, std::size_t width);
std::string PadLeft(std::string_view text, std::size_t width);
// "%-20s %s": the header padded to 20 characters, a blank, the text.
std::string HeaderLine(std::string_view header, std::string_view text);

// The text without the given characters (blanks by default) at either end.
std::string Trimmed(std::string_view text, std::string_view blanks = " ");

std::string ToLowerAscii(std::string_view text);
std::string ToUpperAscii(std::string_view text);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);
bool EqualsNoCase(std::string_view a, std::string_view b);

// The first two characters of a brain name as they stand in file names: right-aligned in two
// places, with any character a file name cannot hold replaced by "_".
std::string FileNamePrefix(std::string_view brainName);

} // namespace korvane
