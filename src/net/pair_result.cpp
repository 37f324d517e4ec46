/*
 * Serialises the 136-byte result record one byte at a time, lowest byte first, so the wire layout
 * does not depend on the host's byte order: two 4-byte brain indices, then each brain's stats as
 * eleven 4-byte counters, a 4-byte gap and two 8-byte doubles sent as their bit patterns. It also
 * writes and reads the link's text messages for work, settles a received match from its LoseSum
 * values, and formats the log line of a result.
 */
#include "net/pair_result.h"

#include "core/int_text.h"
#include "core/text_util.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace korvane {

namespace {

// Indices at 0 and 4, first stats at 8..71, second at 72..135; within stats, counters at 0..43,
// gap 44..47, ThinkTime 48, MaxThink 56, 64 bytes in all.
constexpr std::size_t StatsOffsetFirst = 8;
constexpr std::size_t StatsOffsetSecond = 72;
constexpr std::size_t ThinkTimeOffset = 48;
constexpr std::size_t MaxThinkOffset = 56;

// The counters in their order on the wire, each 4 bytes from offset 0.
constexpr std::int32_t PlayerStats::*Counters[] = { &PlayerStats::WinStart,
    &PlayerStats::WinStartSum, &PlayerStats::WinNotStart, &PlayerStats::WinNotStartSum,
    &PlayerStats::Lose, &PlayerStats::LoseSum, &PlayerStats::Tie, &PlayerStats::MovesCount,
    &PlayerStats::ErrCount, &PlayerStats::TOCOunt, &PlayerStats::GamesCount };

void PutU32(char* at, std::uint32_t value)
{
    // Lowest byte first: 513 is written as 01 02 00 00.
    for (int i = 0; i < 4; ++i)
        at[i] = char((value >> (8 * i)) & 0xFF);
}

void PutU64(char* at, std::uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        at[i] = char((value >> (8 * i)) & 0xFF);
}

std::uint32_t GetU32(const char* at)
{
    std::uint32_t value = 0;
    // Reads from the highest byte down, shifting each in, so 01 02 00 00 gives 513; the uint8_t
    // cast keeps a byte above 0x7F from sign-extending.
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | std::uint8_t(at[i]);
    return value;
}

std::uint64_t GetU64(const char* at)
{
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | std::uint8_t(at[i]);
    return value;
}

void PutStats(char* at, const PlayerStats& stats)
{
    for (std::size_t k = 0; k < std::size(Counters); ++k)
        PutU32(at + 4 * k, std::uint32_t(stats.*Counters[k]));
    // The doubles travel as their exact bits, not as text, so think times arrive exactly as sent.
    PutU64(at + ThinkTimeOffset, std::bit_cast<std::uint64_t>(stats.ThinkTime));
    PutU64(at + MaxThinkOffset, std::bit_cast<std::uint64_t>(stats.MaxThink));
}

PlayerStats GetStats(const char* at)
{
    PlayerStats stats;
    for (std::size_t k = 0; k < std::size(Counters); ++k)
        stats.*Counters[k] = std::int32_t(GetU32(at + 4 * k));
    stats.ThinkTime = std::bit_cast<double>(GetU64(at + ThinkTimeOffset));
    stats.MaxThink = std::bit_cast<double>(GetU64(at + MaxThinkOffset));
    return stats;
}

} // namespace

PlayerStats StatsOf(const TournamentPlayer& p) { return p.Stats(); }

TournamentPlayer PlayerOf(const PlayerStats& s)
{
    TournamentPlayer p({});
    p.Stats() = s;
    return p;
}

std::string EncodePairResult(const PairResult& result)
{
    // The string starts zero-filled, so the gap after each GamesCount goes out as zeros.
    std::string bytes(PairResultSize, '\0');
    PutU32(bytes.data(), std::uint32_t(result.firstBrainIndex));
    PutU32(bytes.data() + 4, std::uint32_t(result.secondBrainIndex));
    PutStats(bytes.data() + StatsOffsetFirst, result.first);
    PutStats(bytes.data() + StatsOffsetSecond, result.second);
    return bytes;
}

PairResult DecodePairResult(std::string_view bytes)
{
    // Any other length is thrown as invalid_argument; no partial record is returned.
    if (bytes.size() != PairResultSize)
        throw std::invalid_argument(
            StrFormat("A pair result has %zu bytes, not %zu", bytes.size(), PairResultSize));
    PairResult result;
    result.firstBrainIndex = std::int32_t(GetU32(bytes.data()));
    result.secondBrainIndex = std::int32_t(GetU32(bytes.data() + 4));
    result.first = GetStats(bytes.data() + StatsOffsetFirst);
    result.second = GetStats(bytes.data() + StatsOffsetSecond);
    return result;
}

void SettleMatch(PairResult& result)
{
    // Only the four match-bookkeeping counters are reset; sums, moves, faults and times stay as
    // sent.
    for (PlayerStats* stats : { &result.first, &result.second }) {
        stats->WinStart = 0;
        stats->WinNotStart = 0;
        stats->Lose = 0;
        stats->Tie = 0;
    }
    // Fewer games lost wins the match, credited as WinStart whoever started: LoseSum 3 against 5
    // gives the first brain WinStart 1 and the second Lose 1; equal sums give both Tie 1.
    if (result.first.LoseSum == result.second.LoseSum) {
        result.first.Tie = 1;
        result.second.Tie = 1;
    } else if (result.first.LoseSum > result.second.LoseSum) {
        result.first.Lose = 1;
        result.second.WinStart = 1;
    } else {
        result.second.Lose = 1;
        result.first.WinStart = 1;
    }
}

std::string PairMessage(int first, int second)
{
    return StrFormat("%d,%d", first, second);
}

std::optional<std::pair<int, int>> ParsePairMessage(std::string_view text)
{
    const auto comma = text.find(',');
    if (comma == std::string_view::npos)
        return std::nullopt;
    const auto first = TryStrToInt(text.substr(0, comma));
    const auto second = TryStrToInt(text.substr(comma + 1));
    if (!first || !second)
        return std::nullopt;
    return std::make_pair(int(*first), int(*second));
}

std::string WorkMessage(const LinkWork& work)
{
    return work.Whole() ? PairMessage(work.first, work.second)
                        : StrFormat("%d,%d,%d", work.first, work.second, work.gamePair);
}

std::optional<LinkWork> ParseWorkMessage(std::string_view text)
{
    const auto last = text.rfind(',');
    // The whole-pair reading comes first; text with a second comma reaches the game-pair reading
    // only when that fails on the part after the first comma, and then the last comma splits off
    // k, which must not be negative.
    const auto pair = ParsePairMessage(text);
    if (pair)
        return LinkWork { pair->first, pair->second };
    if (last == std::string_view::npos)
        return std::nullopt;
    const auto head = ParsePairMessage(text.substr(0, last));
    const auto k = TryStrToInt(text.substr(last + 1));
    if (!head || !k || *k < 0)
        return std::nullopt;
    return LinkWork { head->first, head->second, int(*k) };
}

std::string PairResultLine(const char* head, int index, const PlayerStats& stats)
{
    // ThinkTime is in days: times 86,400,000 gives milliseconds, rounded and divided by 1000, so
    // 0.0001 days prints as 8.64.
    const double seconds = std::round(stats.ThinkTime * 24 * 60 * 60 * 1000) / 1000;
    return StrFormat("%s %2d %2d+%2d:%2d %3d(%.15g)", head, index, stats.WinStartSum,
        stats.WinNotStartSum, stats.LoseSum, stats.MovesCount, seconds);
}

} // namespace korvane
