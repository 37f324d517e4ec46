#pragma once

// A book written as a Pascal unit whose procedure FillOpenning rebuilds the book's openings,
// for compiling the book into the owner's brain. Main thread only.

#include "book/opening_book.h"

#include <string>

namespace korvane {

constexpr const char* SourceFileName1 = "Opennings_1.pas";
constexpr const char* SourceFileName2 = "Opennings_2.pas";

// The unit's text, CR LF line ends; the unit's name follows the path it is written to.
std::string BookSourceText(const OpeningBook& book, const std::string& path);
// Writes the unit to path as a whole; throws FileWriteError when it cannot.
void ExportSource(const OpeningBook& book, const std::string& path);

} // namespace korvane
