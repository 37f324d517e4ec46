#pragma once

#include <cstdint>
#include <string>

namespace korvane {

// Time stamps are day counts since 1899-12-30 00:00 UTC; the fraction is the time of day.
// Durations are differences of stamps, in days.
constexpr double MsPerDay = 86400000.0;

// The program clock: the resolution of the monotonic counter, the date and time of the system
// clock (UTC) read once at start-up. Call HPSync and then HPCalibrate once from the main thread
// before other threads start; afterwards HPNow may be called from any thread without a lock.
// A program that never calls HPSync gets a clock synced lazily on the first HPNow.
void HPSync();

// Sets the clock to the offset to the system clock fitted over a few milliseconds of paired
// readings, to well under a millisecond. Also syncs the clock when HPSync was not called. A
// change of the system clock later on does not move HPNow.
void HPCalibrate();

// Now, as a stamp: never goes backwards.
double HPNow();

// The system's UTC time now, read directly, as a stamp.
double SystemTimeStamp();

// Days to milliseconds, rounded to the nearest integer with exact halves to even; saturates at
// the int32 limits, and NaN gives 0.
std::int32_t DaysToMs(double days);

struct TimeOfDay {
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    int ms = 0;
};

// The time-of-day part of a stamp or a duration, to the nearest millisecond: 25 h gives 01:00:00.
TimeOfDay DecodeTimeOfDay(double days);

// "yyyy-mm-dd hh:nn:ss" of a stamp (UTC), to the whole second below the nearest millisecond.
// A stamp that is not finite or lies beyond 10^8 days reads as 0 here and in DecodeTimeOfDay.
std::string FormatDateTime(double stamp);

// "hh:nn:ss" of the time-of-day part of a stamp or a duration.
std::string FormatClock(double days);

} // namespace korvane
