/*
 * Writes and reads the elapsed-time file. Callers work in days, but the file stores seconds with
 * three decimals, and reading converts back to days, setting problem to say why a missing,
 * unreadable or malformed file gives no value.
 */
#include "tournament/elapsed_time_file.h"

#include "core/text_util.h"
#include "platform/text_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace korvane {

namespace {

constexpr const char* Key = "ElapsedSeconds=";
constexpr double SecondsPerDay = 86400.0;

std::optional<double> ParseSeconds(std::string_view text)
{
    // Trailing CR and LF are trimmed so that the single line written with "\r\n" parses; any other
    // trailing character fails the full-length check below.
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    if (!text.starts_with(Key))
        return std::nullopt;
    text.remove_prefix(std::string_view(Key).size());
    double seconds = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    // The number must fill the rest of the line, be finite and not be negative:
    // "ElapsedSeconds=12.5x" fails.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(seconds) || seconds < 0)
        return std::nullopt;
    return seconds;
}

} // namespace

std::string ElapsedFileBytes(double days)
{
    // Negative days are clamped to 0; 1.5 days gives "ElapsedSeconds=129600.000".
    return StrFormat("%s%.3f\r\n", Key, std::max(0.0, days) * SecondsPerDay);
}

std::optional<double> ReadElapsedFile(const std::string& folder, std::string& problem)
{
    // problem is cleared first so that a success leaves it empty.
    problem.clear();
    const std::string path = JoinPath(folder, ElapsedFileName);
    const char* consequence = "; the tournament's time counts from this load";
    if (!FileExists(path)) {
        problem = path + " is missing" + std::string(consequence);
        return std::nullopt;
    }
    std::string bytes;
    if (!ReadFileBytes(path, bytes)) {
        problem = "cannot read " + path + consequence;
        return std::nullopt;
    }
    const std::optional<double> seconds = ParseSeconds(bytes);
    if (!seconds) {
        problem = path + " is damaged (no \"" + Key + "<seconds>\" line)" + consequence;
        return std::nullopt;
    }
    // Seconds go back to days: 43200 gives 0.5.
    return *seconds / SecondsPerDay;
}

} // namespace korvane
