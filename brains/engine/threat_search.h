#pragma once

#include "deadline.h"
#include "position.h"

namespace korvane::brain {

// Looks for a win by continuous fours: the attacker makes a four, the defender has only one cell
// to stop it, and so on until the attacker gets an unstoppable threat. Lines where the defender's
// forced reply makes a four of its own are given up, which keeps the search sound. It changes the
// position while it runs and restores it before it returns. Used by the searching thread.
class ThreatSearch {
public:
    static constexpr int kMaxFours = 12;
    static constexpr long kNodeLimit = 20000;

    ThreatSearch(Position& position, const Deadline& deadline);

    // The first four of a winning sequence for `mark`, or (-1, -1) when none was found. The
    // caller makes sure the opponent has no five to complete.
    Move findWin(int mark);

private:
    bool winsFrom(int mark, int foursLeft);
    bool tryFour(int mark, int cell, int foursLeft);
    int forcedReply(int mark, int cell) const;
    bool threatensFive(int mark, int cell) const;

    Position& m_position;
    const Deadline& m_deadline;
    long m_nodes = 0;
    bool m_stopped = false;
};

} // namespace korvane::brain
