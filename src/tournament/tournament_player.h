#pragma once

// The statistics of one brain of the roster: match and game counters, moves, errors, think
// times. Owned by the roster; main thread only.

#include <cstdint>
#include <string>

namespace korvane {

// The counters of one brain: over the tournament in the roster, or over one match in a result
// another organiser of the link reports.
struct PlayerStats {
    std::int32_t WinStart = 0;
    std::int32_t WinStartSum = 0;
    std::int32_t WinNotStart = 0;
    std::int32_t WinNotStartSum = 0;
    std::int32_t Lose = 0;
    std::int32_t LoseSum = 0;
    std::int32_t Tie = 0;
    std::int32_t MovesCount = 0;
    std::int32_t ErrCount = 0;
    std::int32_t TOCOunt = 0;
    std::int32_t GamesCount = 0;
    double ThinkTime = 0; // days
    double MaxThink = 0; // days

    bool operator==(const PlayerStats&) const = default;
};

class TournamentPlayer : public PlayerStats {
public:
    explicit TournamentPlayer(std::string name) : Name(std::move(name)) {}

    // Every counter and both times back to zero; the name stays.
    void Reset() { Stats() = PlayerStats {}; }

    PlayerStats& Stats() { return *this; }
    const PlayerStats& Stats() const { return *this; }

    std::string Name;
};

// Adds the counters of one match (another organiser's record of it) to a brain's record: the
// counters and the think time add up, the longest think is the larger one.
inline void AddPairStats(PlayerStats& into, const PlayerStats& match)
{
    into.WinStart += match.WinStart;
    into.WinStartSum += match.WinStartSum;
    into.WinNotStart += match.WinNotStart;
    into.WinNotStartSum += match.WinNotStartSum;
    into.Lose += match.Lose;
    into.LoseSum += match.LoseSum;
    into.Tie += match.Tie;
    into.MovesCount += match.MovesCount;
    into.ErrCount += match.ErrCount;
    into.TOCOunt += match.TOCOunt;
    into.GamesCount += match.GamesCount;
    into.ThinkTime += match.ThinkTime;
    into.MaxThink = into.MaxThink > match.MaxThink ? into.MaxThink : match.MaxThink;
}

} // namespace korvane
