#pragma once

// How often a thinking brain's memory is looked at. A brain that stays small is looked at a few
// times a second, which costs the organiser next to nothing; one that grows is looked at the
// sooner the faster it grows, so that a runaway is stopped before it has taken half as much
// again as its limit, even at 100 MB/s.

#include <cstdint>

namespace korvane {

// The growth every look is prepared for, whatever the brain did so far: kB per millisecond.
constexpr double AssumedGrowthKBPerMs = 100.0 * 1024 / 1000;
constexpr int MinMemoryLookMs = 10;
constexpr int MaxMemoryLookMs = 250;

// The wait before the next look, from the peak now and at the last look sinceMs ago.
int NextMemoryLookMs(
    std::uint32_t peakKB, std::uint32_t previousPeakKB, double sinceMs, int limitMB);

} // namespace korvane
