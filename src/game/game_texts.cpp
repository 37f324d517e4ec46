/*
 * Formats memory sizes and times for the labels. The times come in days and are split into their
 * parts by DecodeTimeOfDay.
 */
#include "game/game_texts.h"

#include "core/text_util.h"
#include "platform/clock.h"

#include <cmath>

namespace korvane {

std::string MemoryLabelText(std::uint32_t kilobytes)
{
    if (kilobytes <= 1024)
        return StrFormat("%u kB", kilobytes);
    // Hundredths of a megabyte, written in the shortest form with "." as the separator.
    const long long hundredths = std::llround(std::nearbyint(kilobytes / 10.24));
    std::string text = StrFormat("%lld.%02lld", hundredths / 100, hundredths % 100);
    while (text.back() == '0')
        text.pop_back();
    if (text.back() == '.')
        text.pop_back();
    return text + " MB";
}

std::string ThinkLabelText(double days)
{
    const TimeOfDay time = DecodeTimeOfDay(days);
    // Dividing ms by 100 cuts the tenths rather than rounding them, so 75.39 s shows as 75.3.
    return StrFormat("%d.%d s", time.hours * 3600 + time.minutes * 60 + time.seconds, time.ms / 100);
}

std::string GameTimeLabelText(double days)
{
    const TimeOfDay time = DecodeTimeOfDay(days);
    return StrFormat("%d.%d s", time.minutes * 60 + time.seconds, time.ms / 100);
}

} // namespace korvane
