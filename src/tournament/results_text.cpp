/*
 * Turns a tournament player's counters into the texts of the result tables, the score panel and
 * the ranking hint, and ranks players. GetPoints gives three points a won game and one a tie.
 * CompareResults orders by points, then by wins minus losses, then by fewer moves. Think times,
 * held as day counts, become clock texts.
 */
#include "tournament/results_text.h"

#include "core/text_util.h"
#include "platform/clock.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace korvane {

namespace {

constexpr double MicrosecondsPerDay = MsPerDay * 1000.0;
// Beyond this a day count is not a think time but damage; it reads as zero, as the clock does.
constexpr double LargestDays = 1e8;

int GamesWon(const TournamentPlayer& player)
{
    return player.WinStartSum + player.WinNotStartSum;
}

int GameBalance(const TournamentPlayer& player)
{
    return GamesWon(player) - player.LoseSum;
}

// Microseconds of a day count, rounded half to even.
std::int64_t DaysToMicroseconds(double days)
{
    days = std::fabs(days);
    // A negative count is taken by its size; NaN, infinity and counts beyond LargestDays give 0.
    if (!std::isfinite(days) || days > LargestDays)
        return 0;
    return static_cast<std::int64_t>(std::nearbyint(days * MicrosecondsPerDay));
}

} // namespace

int GetPoints(const TournamentPlayer& player)
{
    // Four wins and two ties make 14 points.
    return (player.WinStart + player.WinNotStart) * 3 + player.Tie;
}

int MatchPoints(int a, int b)
{
    // Three match points for more wins, one for equal, none for fewer.
    if (a > b)
        return 3;
    return a == b ? 1 : 0;
}

std::string CrossCellText(int myWins, int theirWins)
{
    // Two-digit fields: 5 wins to 3 read "05 03 03".
    return StrFormat("%02d %02d %02d", myWins, theirWins, MatchPoints(myWins, theirWins));
}

std::string StartSideCellText(int p1Win, int p2Win, int drawnGames)
{
    return StrFormat("%02d+%02d %02d", p1Win, p2Win, drawnGames);
}

std::string ScorePanelText(int p1Win, int p2Win)
{
    return StrFormat("%d(%d+%d)", p1Win + p2Win, p1Win, p2Win);
}

std::string GetSumStr(const TournamentPlayer& player)
{
    return StrFormat("%02d %02d %02d", GamesWon(player), player.LoseSum, GetPoints(player));
}

std::string ErrorsCellText(const TournamentPlayer& player)
{
    return StrFormat("%02d %02d", player.ErrCount, player.TOCOunt);
}

std::string MovesCellText(const TournamentPlayer& player)
{
    if (player.GamesCount <= 0)
        return StrFormat("%4d", player.MovesCount);
    // One decimal, an exact half going to the even neighbour (123 moves in 4 games: 30.8).
    const double tenths = std::nearbyint(double(player.MovesCount) / player.GamesCount * 10);
    return StrFormat("%4d/%g", player.MovesCount, tenths / 10);
}

std::string GetThinkTimeStr(const TournamentPlayer& player)
{
    const TimeOfDay t = DecodeTimeOfDay(player.ThinkTime);
    // The ms part is cut to tenths: 234 ms shows as .2.
    return StrFormat("%02d:%02d:%02d.%d", t.hours, t.minutes, t.seconds, t.ms / 100);
}

std::string GetAvgThinkTimeStr(const TournamentPlayer& player)
{
    if (player.MovesCount <= 0)
        return {};
    // Average per move in microseconds; only the seconds below a whole minute are shown, so 61.5 s
    // reads as 01.500000.
    const std::int64_t total = DaysToMicroseconds(player.ThinkTime / player.MovesCount);
    const int seconds = int(total / 1000000 % 60);
    const int microseconds = int(total % 1000000);
    return StrFormat(" %02d.%06d", seconds, microseconds);
}

std::string GetMaxThinkTimeStr(const TournamentPlayer& player)
{
    if (player.MovesCount <= 0)
        return {};
    const TimeOfDay t = DecodeTimeOfDay(player.MaxThink);
    // Minutes take in the hours, so 1 h 2 min reads as 62.
    return StrFormat("%02d:%02d.%03d", t.hours * 60 + t.minutes, t.seconds, t.ms);
}

int CompareResults(const TournamentPlayer& p, const TournamentPlayer& q)
{
    int d = GetPoints(p) - GetPoints(q);
    if (d == 0)
        d = GameBalance(p) - GameBalance(q);
    if (d == 0)
        d = q.MovesCount - p.MovesCount;
    // Negated, so a higher-ranked p gives a negative result.
    return -d;
}

std::string RankingScoreText(const TournamentPlayer& player)
{
    return StrFormat("%3d %3d", GamesWon(player), player.LoseSum);
}

std::string WinLoseRatioText(const TournamentPlayer& player)
{
    if (player.LoseSum <= 0)
        return GamesWon(player) <= 0 ? "Undefined" : "+Infinity";
    // %2.2g keeps two significant digits: 7 wins to 3 losses give 2.3.
    return StrFormat("%2.2g", double(GamesWon(player)) / player.LoseSum);
}

std::string RankingHintText(const TournamentPlayer& player)
{
    const TournamentPlayer& p = player;
    // Lines end in bare carriage returns; the last line has none.
    return StrFormat("%s %s\r", "AI", p.Name.c_str()) + StrFormat("%s %d\r", "Rank", GetPoints(p))
        + StrFormat(
            "%s (%d+%d)/%d/%d\r", "Win/Lose/Tie", p.WinStartSum, p.WinNotStartSum, p.LoseSum, p.Tie)
        + StrFormat("%s %s\r", "Avg", WinLoseRatioText(p).c_str())
        + StrFormat("%s %d\r", "Moves", p.MovesCount)
        + StrFormat("%s %s/%s/%s", "time sum/avg/max", GetThinkTimeStr(p).c_str(),
            GetAvgThinkTimeStr(p).c_str(), GetMaxThinkTimeStr(p).c_str());
}

} // namespace korvane
