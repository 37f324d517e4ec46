#pragma once

// The limits and the league every pipe brain is told when it starts; the controller's settings
// handlers keep them current. Main thread writes them; a brain start (also on the main thread)
// reads them.

#include <cstdint>

namespace korvane {

struct PipeLimits {
    std::int32_t gameTimeMs = 300000; // ms
    std::int32_t moveTimeMs = 10000; // ms
    std::int64_t maxMemoryBytes = 83886080; // bytes
    int boardSize = 20; // "START 20"
    int ruleNumber = 0; // "INFO rule N" after the other INFO lines; 0: not told (freestyle)
};

} // namespace korvane
