// How soon a thinking brain's memory is looked at again.

#include "game/memory_watch.h"

#include <gtest/gtest.h>

namespace korvane::test {
namespace {

TEST(MemoryWatchTest, TheNextLookComesBeforeARunawayPassesHalfItsLimitAgain)
{
    const struct {
        std::uint32_t peakKB, previousKB;
        double sinceMs;
        int limitMB;
        int expected;
    } cases[] = {
        // A brain that stays small is looked at a few times a second.
        { 10000, 10000, 250, 350, MaxMemoryLookMs },
        { 0, 0, 0, 100, MaxMemoryLookMs },
        // A small limit is looked at as often as 100 MB/s could pass half of it: 10 MB / 4.
        { 0, 0, 0, 20, 50 },
        // A brain growing at 1 GB/s towards 100 MB is looked at every 25 ms.
        { 50 * 1024, 25 * 1024, 25, 100, 25 },
        // Never faster than the floor.
        { 0, 0, 0, 1, MinMemoryLookMs },
    };
    for (const auto& c : cases)
        EXPECT_EQ(NextMemoryLookMs(c.peakKB, c.previousKB, c.sinceMs, c.limitMB), c.expected)
            << c.peakKB << " " << c.previousKB << " " << c.limitMB;
}

} // namespace
} // namespace korvane::test
