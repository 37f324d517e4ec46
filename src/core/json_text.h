#pragma once

// The few pieces of JSON the organiser writes for scripts. Pure functions, any thread.

#include <string>

namespace korvane {

// "text" with quotes, backslashes and control characters escaped.
std::string JsonString(const std::string& text);
// A number; an infinite one as the string "+inf" or "-inf", NaN as null.
std::string JsonNumber(double value);

} // namespace korvane
