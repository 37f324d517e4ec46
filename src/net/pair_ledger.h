#pragma once

// The server's book of the pairs it dealt to its clients: which connection holds which pair
// until it reports it, and the pairs of lost connections, to be dealt again. The deal cursor
// itself stays the tournament's. Main thread.

#include <deque>
#include <map>
#include <optional>
#include <utility>

namespace korvane {

class PairLedger {
public:
    using Pair = std::pair<int, int>;

    void Clear();
    void Deal(Pair pair, int holder);
    // True when the pair is out with that holder; it is then taken off the book.
    bool TakeReport(Pair pair, int holder);
    // The holder is gone: its pairs are to be dealt again.
    void Release(int holder);
    // The oldest pair of a lost holder, taken off the list.
    std::optional<Pair> TakeReturned();
    bool Holds(Pair pair, int holder) const;
    bool HoldsAny(int holder) const;
    // Pairs out with a holder or waiting to be dealt again.
    bool Unsettled() const { return !m_out.empty() || !m_returned.empty(); }

private:
    std::map<Pair, int> m_out;
    std::deque<Pair> m_returned;
};

} // namespace korvane
