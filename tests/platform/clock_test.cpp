/*
 * Tests the clock, whose times are fractional days counted from 1899-12-30, as the date table
 * shows, and the helpers that turn day values into milliseconds and text. The live tests compare
 * HPNow with SystemTimeStamp, std::chrono::steady_clock and the C library's UTC calendar, some
 * from two threads at once. HPSync and HPCalibrate are called first where a test needs a synced
 * clock, while WorksWithoutExplicitSync reads HPNow with no explicit sync. The table tests pin
 * rounding, wrapping and range limits with fixed day values.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <ctime>
#include <limits>
#include <thread>

namespace korvane {
namespace {

    // Turns the gap between two day stamps into milliseconds; the result is positive when b is
    // later.
    double msBetween(double a, double b)
    {
        return (b - a) * MsPerDay;
    }

    // HPNow and the system clock agree to within a few ms once synced; 50 ms leaves room for a
    // busy machine.
    void expectAgreesWithSystemClock()
    {
        const double system = SystemTimeStamp();
        const double now = HPNow();
        EXPECT_LT(std::fabs(msBetween(system, now)), 50.0);
    }

    TEST(Clock, WorksWithoutExplicitSync)
    {
        // In a test process of its own nothing has synced the clock yet; two threads race for
        // the first reading.
        double fromOther = 0;
        // Both threads read at about the same moment, so whichever sync happens on first use must
        // give both of them readings within 50 ms of each other.
        std::thread other([&] { fromOther = HPNow(); });
        const double first = HPNow();
        other.join();
        EXPECT_LT(std::fabs(msBetween(first, fromOther)), 50.0);
        expectAgreesWithSystemClock();
        EXPECT_GT(HPNow(), 45000.0); // after 2023-03-15
    }

    TEST(Clock, CalibratedClockAgreesWithSystemClock)
    {
        // Time limits are refereed in milliseconds, so the calibrated clock must sit well inside
        // one of the system clock. The system reading is bracketed by two of ours, so a
        // preemption between the reads widens the window instead of failing the check.
        HPSync();
        HPCalibrate();
        constexpr double ToleranceMs = 2.0;
        for (int i = 0; i < 5; ++i) {
            const double before = HPNow();
            const double system = SystemTimeStamp();
            const double after = HPNow();
            // before may not be more than 2 ms after the system reading, and after may not be more
            // than 2 ms before it.
            EXPECT_GE(msBetween(before, system), -ToleranceMs) << "reading " << i;
            EXPECT_LE(msBetween(after, system), ToleranceMs) << "reading " << i;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    TEST(Clock, ReadingsNeverGoBackwardsInAnyThread)
    {
        HPSync();
        // Each thread writes only its own outputs. A smallest step under 1 ms shows that
        // consecutive readings can be less than a millisecond apart while never falling.
        auto run = [](double& smallestStep, bool& backwards) {
            double previous = HPNow();
            smallestStep = 1e9;
            backwards = false;
            for (int i = 0; i < 200000; ++i) {
                const double now = HPNow();
                backwards = backwards || now < previous;
                smallestStep = std::min(smallestStep, msBetween(previous, now));
                previous = now;
            }
        };
        double stepA = 0, stepB = 0;
        // Both start as true, so the checks pass only if run really cleared them.
        bool backA = true, backB = true;
        std::thread other([&] { run(stepB, backB); });
        run(stepA, backA);
        other.join();
        EXPECT_FALSE(backA);
        EXPECT_FALSE(backB);
        EXPECT_LT(stepA, 1.0);
        EXPECT_LT(stepB, 1.0);
    }

    TEST(Clock, DurationsMatchAnIndependentTimer)
    {
        HPSync();
        const auto steadyStart = std::chrono::steady_clock::now();
        const double start = HPNow();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const double stop = HPNow();
        const auto steadyStop = std::chrono::steady_clock::now();
        const double steadyMs
            = std::chrono::duration<double, std::milli>(steadyStop - steadyStart).count();
        // A 300 ms sleep must measure at least 300 whole ms and stay within 5 ms of the steady
        // clock's duration.
        EXPECT_GE(DaysToMs(stop - start), 300);
        EXPECT_NEAR(msBetween(start, stop), steadyMs, 5.0);
    }

    TEST(Clock, FormatDateTimeMatchesTheSystemsUtcCalendar)
    {
        // Retried in case the second turns between the two readings.
        for (int attempt = 0; attempt < 3; ++attempt) {
            const std::time_t seconds = std::time(nullptr);
            const std::string ours = FormatDateTime(HPNow());
            std::tm utc {};
            // gmtime_r fills in a UTC calendar, so FormatDateTime is expected to give UTC, not
            // local time.
            gmtime_r(&seconds, &utc);
            char expected[32];
            std::strftime(expected, sizeof expected, "%Y-%m-%d %H:%M:%S", &utc);
            if (ours == expected)
                return;
        }
        FAIL() << "FormatDateTime(HPNow()) never matched gmtime";
    }

    TEST(Clock, DaysToMsRoundsHalvesToEven)
    {
        const struct {
            double ms;
            std::int32_t expected;
        } cases[] = {
            { 0.5, 0 },
            { 1.5, 2 },
            { 2.5, 2 },
            { 3.5, 4 },
            { -0.5, 0 },
            { -2.5, -2 },
            { 1499.4, 1499 },
            { 1499.6, 1500 },
        };
        for (const auto& c : cases)
            EXPECT_EQ(DaysToMs(c.ms / MsPerDay), c.expected) << c.ms;
        EXPECT_EQ(DaysToMs(1.0), 86400000);
        // 25 days is 2,160,000,000 ms, past INT_MAX of 2,147,483,647, so the result clamps; the
        // negative case clamps to INT_MIN.
        EXPECT_EQ(DaysToMs(25.0), INT_MAX);
        EXPECT_EQ(DaysToMs(-25.0), INT_MIN);
        EXPECT_EQ(DaysToMs(std::numeric_limits<double>::quiet_NaN()), 0);
    }

    TEST(Clock, DecodeTimeOfDayAndFormatClock)
    {
        const double hour = 1.0 / 24;
        const double ms = 1.0 / MsPerDay;
        // Day 45000 plus 13 hours plus 875016 ms, which is 14 min 15.016 s.
        const TimeOfDay t = DecodeTimeOfDay(45000 + 13 * hour + (14 * 60000 + 15016) * ms);
        EXPECT_EQ(t.hours, 13);
        EXPECT_EQ(t.minutes, 14);
        EXPECT_EQ(t.seconds, 15);
        EXPECT_EQ(t.ms, 16);
        EXPECT_EQ(FormatClock(25 * hour), "01:00:00");
        EXPECT_EQ(FormatClock(0.0), "00:00:00");
        // 3725999 ms is 1 h, 2 min and 5.999 s, and the seconds are cut, not rounded. The next
        // case shows that parts below a millisecond are rounded first, so 0.4 ms short of a day
        // becomes a whole day.
        EXPECT_EQ(FormatClock(3725999 * ms), "01:02:05");
        EXPECT_EQ(FormatClock(1.0 - 0.4 * ms), "00:00:00"); // rounds to the next midnight
        // Six hours before midnight reads 06:00:00, not 18:00:00.
        EXPECT_EQ(FormatClock(-6 * hour), "06:00:00");
        EXPECT_EQ(FormatClock(std::numeric_limits<double>::infinity()), "00:00:00");
    }

    TEST(Clock, FormatDateTimeTable)
    {
        const double ms = 1.0 / MsPerDay;
        EXPECT_EQ(FormatDateTime(0.0), "1899-12-30 00:00:00");
        // Day 61 is 1900-03-01, so the day count has no 29 February 1900.
        EXPECT_EQ(FormatDateTime(61.0), "1900-03-01 00:00:00");
        EXPECT_EQ(FormatDateTime(25569.0), "1970-01-01 00:00:00");
        EXPECT_EQ(FormatDateTime(45000.5), "2023-03-15 12:00:00");
        EXPECT_EQ(FormatDateTime(36585 + (13 * 3600000 + 14 * 60000 + 15999) * ms),
            "2000-02-29 13:14:15");
        // 0.4 ms before midnight rounds up into the new year, while a whole ms before stays on
        // 23:59:59.
        EXPECT_EQ(FormatDateTime(45292 - 0.4 * ms), "2024-01-01 00:00:00");
        EXPECT_EQ(FormatDateTime(45292 - 1.0 * ms), "2023-12-31 23:59:59");
    }

} // namespace
} // namespace korvane
