#include "platform/clock.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <mutex>

namespace korvane {

namespace {

    constexpr std::int64_t CounterFrequency = 1'000'000'000; // CLOCK_MONOTONIC counts nanoseconds
    constexpr double UnixEpochDays = 25569.0; // 1970-01-01 as a day count
    constexpr std::int64_t MsPerDayInt = 86'400'000;

    // Written at start-up (or by the lazy sync), read by any thread afterwards; atomics keep the
    // unlocked readers well defined.
    std::atomic<double> g_baseTime { 0.0 };
    std::atomic<std::int64_t> g_baseCount { 0 };
    std::atomic<bool> g_synced { false };
    std::once_flag g_lazySync;

    std::int64_t readCounter()
    {
        timespec ts {};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return static_cast<std::int64_t>(ts.tv_sec) * CounterFrequency + ts.tv_nsec;
    }

    // Nanoseconds since 1970 fit an int64 until 2262.
    std::int64_t readRealtimeNs()
    {
        timespec ts {};
        clock_gettime(CLOCK_REALTIME, &ts);
        return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
    }

    double stampFromUnixNs(std::int64_t ns)
    {
        return static_cast<double>(UnixEpochDays + static_cast<long double>(ns) / 1e9L / 86400.0L);
    }

    // No real stamp comes near this; anything beyond it (or not finite) reads as 0.
    constexpr double MaxStampDays = 1e8;

    std::int64_t stampToMs(double days)
    {
        if (!(std::fabs(days) < MaxStampDays))
            return 0;
        return std::llround(days * MsPerDay);
    }

    TimeOfDay decodeMsOfDay(std::int64_t ms)
    {
        TimeOfDay t;
        t.hours = static_cast<int>(ms / 3'600'000);
        t.minutes = static_cast<int>(ms / 60'000 % 60);
        t.seconds = static_cast<int>(ms / 1000 % 60);
        t.ms = static_cast<int>(ms % 1000);
        return t;
    }

    // Proleptic Gregorian date of a count of days since 1970-01-01.
    void civilFromDays(std::int64_t z, std::int64_t& year, unsigned& month, unsigned& day)
    {
        z += 719468;
        const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
        const auto doe = static_cast<unsigned>(z - era * 146097);
        const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
        const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
        const unsigned mp = (5 * doy + 2) / 153;
        day = doy - (153 * mp + 2) / 5 + 1;
        month = mp < 10 ? mp + 3 : mp - 9;
        year = static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2 ? 1 : 0);
    }

} // namespace

double SystemTimeStamp()
{
    return stampFromUnixNs(readRealtimeNs());
}

void HPSync()
{
    g_baseTime.store(SystemTimeStamp(), std::memory_order_relaxed);
    g_baseCount.store(readCounter(), std::memory_order_relaxed);
    g_synced.store(true, std::memory_order_release);
}

double HPNow()
{
    if (!g_synced.load(std::memory_order_acquire))
        std::call_once(g_lazySync, [] {
            if (!g_synced.load(std::memory_order_acquire))
                HPSync();
        });
    const std::int64_t ticks = readCounter() - g_baseCount.load(std::memory_order_relaxed);
    const long double elapsedDays
        = static_cast<long double>(ticks) / CounterFrequency / 24 / 60 / 60;
    return static_cast<double>(g_baseTime.load(std::memory_order_relaxed) + elapsedDays);
}

void HPCalibrate()
{
    // Both clocks read in nanoseconds, so a few hundred paired readings pin the offset down as
    // well as any longer sampling would. Each realtime reading is bracketed by two monotonic
    // ones; a narrow bracket means nothing (preemption, a slow first call into the vDSO, a
    // syscall fallback on some virtual machines) got between them, so only the narrowest
    // brackets are trusted. The deadline bounds the cost where the clocks are slow to read.
    constexpr int MaxPairs = 256;
    constexpr int KeptPairs = 16;
    constexpr std::int64_t DeadlineNs = 3'000'000;

    struct Pair {
        std::int64_t width; // monotonic ns between the two readings around the realtime one
        std::int64_t offset; // realtime minus the monotonic midpoint, ns
    };
    std::array<Pair, MaxPairs> pairs {};
    int count = 0;
    const std::int64_t deadline = readCounter() + DeadlineNs;
    std::int64_t after = 0;
    do {
        const std::int64_t before = readCounter();
        const std::int64_t realtime = readRealtimeNs();
        after = readCounter();
        pairs[count++] = { after - before, realtime - (before + (after - before) / 2) };
    } while (count < MaxPairs && after < deadline);

    const int kept = std::min(count, KeptPairs);
    std::partial_sort(pairs.begin(), pairs.begin() + kept, pairs.begin() + count,
        [](const Pair& a, const Pair& b) { return a.width < b.width; });
    // Offsets are near 1.7e18 ns; averaging their differences from the best one keeps the sum
    // far from overflow.
    std::int64_t spread = 0;
    for (int i = 0; i < kept; ++i)
        spread += pairs[i].offset - pairs[0].offset;
    const std::int64_t offset = pairs[0].offset + spread / kept;

    // Rebased from scratch rather than nudged, so the result does not depend on how well (or
    // whether) HPSync was done.
    g_baseCount.store(after, std::memory_order_relaxed);
    g_baseTime.store(stampFromUnixNs(after + offset), std::memory_order_relaxed);
    g_synced.store(true, std::memory_order_release);
}

std::int32_t DaysToMs(double days)
{
    const double ms = std::nearbyint(days * MsPerDay);
    if (std::isnan(ms))
        return 0;
    if (ms >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    if (ms <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(ms);
}

TimeOfDay DecodeTimeOfDay(double days)
{
    return decodeMsOfDay(stampToMs(std::fabs(days)) % MsPerDayInt);
}

std::string FormatDateTime(double stamp)
{
    // Date and time are cut from the same rounded value, so a stamp a hair before midnight does
    // not show the old date with the new time. Like the time of day, the date is taken towards
    // zero: a stamp before 1899-12-30 keeps its fraction as a positive time of day.
    const std::int64_t total = stampToMs(stamp);
    std::int64_t year = 0;
    unsigned month = 0;
    unsigned day = 0;
    civilFromDays(total / MsPerDayInt - static_cast<std::int64_t>(UnixEpochDays), year, month, day);
    const TimeOfDay t = decodeMsOfDay(total < 0 ? -total % MsPerDayInt : total % MsPerDayInt);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04lld-%02u-%02u %02d:%02d:%02d",
        static_cast<long long>(year), month, day, t.hours, t.minutes, t.seconds);
    return buffer;
}

std::string FormatClock(double days)
{
    const TimeOfDay t = DecodeTimeOfDay(days);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", t.hours, t.minutes, t.seconds);
    return buffer;
}

} // namespace korvane
