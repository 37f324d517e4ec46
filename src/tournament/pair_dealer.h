#pragma once

// Deals the pairs of a tournament that several organisers play together: the server's end of
// the tournament link, which hands pairs to its clients as well. A tournament with a dealer asks
// it for its next piece of work after each one instead of taking the next pair in order: a
// whole match, or one game pair of a match. Main thread.

#include <compare>
#include <optional>
#include <utility>
#include <vector>

namespace korvane {

class IniFile;

// A piece of a linked tournament's work: the match of roster brains first < second, or with
// gamePair k >= 0 only games 2k + 1 and 2k + 2 of it (the last game alone when a match has an
// odd count of games).
struct LinkWork {
    static constexpr int WholeMatch = -1;
    int first = 0;
    int second = 0;
    int gamePair = WholeMatch;
    bool Whole() const { return gamePair == WholeMatch; }
    std::pair<int, int> Pair() const { return { first, second }; }
    friend auto operator<=>(const LinkWork&, const LinkWork&) = default;
};

// The games (from 1) a game pair of a match of gamesPerMatch games plays: first and count.
inline int FirstGameOf(int gamePair) { return 2 * gamePair + 1; }
inline int GamesOfGamePair(int gamePair, int gamesPerMatch)
{
    const int left = gamesPerMatch - 2 * gamePair;
    return left < 0 ? 0 : left > 2 ? 2 : left;
}
inline int GamePairsOfMatch(int gamesPerMatch) { return (gamesPerMatch + 1) / 2; }

class PairDealer {
public:
    virtual ~PairDealer() = default;
    // The work this organiser plays next; nothing when none is free now. The tournament then
    // waits until the dealer starts one (Tournament::PlayPair, PlayGamePair) or every pair is
    // done.
    virtual std::optional<LinkWork> NextOwnWork() = 0;
    // This organiser has played its game pair to the end: true when that ends its match (every
    // game pair of it is in), which the tournament then credits in the same save.
    virtual bool OwnGamePairDone(const LinkWork&) { return false; }
    // The match's sequential test has decided: none of its game pairs is dealt any more, and
    // those out with others are called off.
    virtual void CloseMatch(int /*first*/, int /*second*/) { }
    // A continue plays matches of another games count: game pairs done stay done, a match
    // complete at the old count stays as it was played, and nothing beyond the new count is
    // dealt. Returns the matches the change completes (every game pair within the new count is
    // in), which the tournament then credits.
    virtual std::vector<std::pair<int, int>> ChangeGamesCount(int /*gamesPerMatch*/) { return {}; }
    // No pair is left to deal and none is out with another organiser.
    virtual bool AllPairsDone() const = 0;
    // The dealer's part of the state file, written with every save; read back at a load, after
    // the tournament's own pair and counters.
    virtual void SaveDeals(IniFile&) const { }
    virtual void LoadDeals(const IniFile&) { }
};

} // namespace korvane
