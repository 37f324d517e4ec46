#pragma once

// The texts of a game's times and memory as the window's labels and the logs show them. Pure
// functions; any thread may call them.

#include <cstdint>
#include <string>

namespace korvane {

// "800 kB" up to 1024 kB, above it megabytes with up to two decimals ("1.5 MB").
std::string MemoryLabelText(std::uint32_t kilobytes);
// Whole seconds and tenths (cut, not rounded), "75.3 s".
std::string ThinkLabelText(double days);
// Minutes and seconds as seconds, and tenths; whole hours are not shown.
std::string GameTimeLabelText(double days);

} // namespace korvane
