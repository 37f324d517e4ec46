#pragma once

#include <string>
#include <string_view>

namespace korvane {

// Strings inside the program are UTF-8; every text file and every line exchanged with a brain is
// single-byte code page 1250. Both conversions are safe to call from any thread.

// A character without a CP1250 byte, and every byte that is not valid UTF-8, becomes one '?'.
std::string Utf8ToCp1250(std::string_view utf8);

// True when every character of the UTF-8 text has a CP1250 byte (the text survives a file).
bool FitsCp1250(std::string_view utf8);

// The five bytes CP1250 leaves undefined (0x81, 0x83, 0x88, 0x90, 0x98) become '?'.
std::string Cp1250ToUtf8(std::string_view bytes);

} // namespace korvane
