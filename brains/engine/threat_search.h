#pragma once

#include "deadline.h"
#include "position.h"

#include <vector>

namespace korvane::brain {

// Looks for a forced win by threats. The attacker makes a four, which leaves the defender one
// cell to stop it, or (when threes are allowed) an open three, which the defender may meet on any
// cell near the open fours it threatens; the attacker wins when it gets an open four or two
// threats at once. To stay sound it gives up lines where the defender's forced block makes a four
// of its own, and it plays open threes only while the defender has no four to answer with. It
// changes the position while it runs and restores it before it returns. Used by the searching
// thread.
class ThreatSearch {
public:
    static constexpr int kMaxFours = 12;
    static constexpr int kMaxThrees = 3;
    static constexpr long kNodeLimit = 5000;

    ThreatSearch(Position& position, const Deadline& deadline, long nodeLimit = kNodeLimit);

    // The first move of a win by fours alone for `mark`, or (-1, -1). The caller makes sure the
    // opponent has no five to complete.
    Move findWin(int mark);
    // The same with open threes among the threats.
    Move findThreatWin(int mark);

private:
    Move searchFrom(int mark, int threes);
    int winningCell(int mark, int foursLeft, int threesLeft);
    bool fourWins(int mark, int cell, int foursLeft, int threesLeft);
    bool threeWins(int mark, int cell, int foursLeft, int threesLeft);
    std::vector<int> defenceCells(const std::vector<int>& threats) const;
    bool anyStillWinning(int mark, const std::vector<int>& threats) const;
    int fiveCellNear(int mark, int cell) const;
    bool hasFourThreat(int mark) const;
    bool tick();

    Position& m_position;
    const Deadline& m_deadline;
    long m_nodeLimit;
    long m_nodes = 0;
    bool m_stopped = false;
};

} // namespace korvane::brain
