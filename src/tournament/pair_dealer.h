#pragma once

// Deals the pairs of a tournament that several organisers play together: the server's end of
// the tournament link, which hands pairs to its clients as well. A tournament with a dealer asks
// it for its next pair after each match instead of taking the next one in order. Main thread.

#include <optional>
#include <utility>

namespace korvane {

class IniFile;

class PairDealer {
public:
    virtual ~PairDealer() = default;
    // The pair this organiser plays next; nothing when none is free now. The tournament then
    // waits until the dealer starts one (Tournament::PlayPair) or every pair is done.
    virtual std::optional<std::pair<int, int>> NextOwnPair() = 0;
    // No pair is left to deal and none is out with another organiser.
    virtual bool AllPairsDone() const = 0;
    // The dealer's part of the state file, written with every save; read back at a load, after
    // the tournament's own pair and counters.
    virtual void SaveDeals(IniFile&) const { }
    virtual void LoadDeals(const IniFile&) { }
};

} // namespace korvane
