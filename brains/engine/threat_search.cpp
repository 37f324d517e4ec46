/*
 * Searches for a forced win by threats through mutual recursion: winningCell lists the attacker's
 * cells that make a four or an open three, read from the Position's scores, and fourWins and
 * threeWins play one such threat and the defender's answers, then call winningCell again with one
 * fewer four or three allowed. Each branch places and removes its stones in pairs on the shared
 * Position, so it is unchanged after each call. tick counts nodes against the node limit and the
 * deadline, and once m_stopped is set every level unwinds and searchFrom reports no move.
 */
#include "threat_search.h"

#include "threat_score.h"

#include <array>
#include <vector>

namespace korvane::brain {
namespace {

bool hasLineClass(const Position& position, int mark, int cell, LineClass wanted)
{
    for (int direction = 0; direction < 4; ++direction)
        if (position.lineClassAt(mark, direction, cell) == wanted)
            return true;
    return false;
}

} // namespace

ThreatSearch::ThreatSearch(Position& position, const Deadline& deadline, long nodeLimit)
    : m_position(position)
    , m_deadline(deadline)
    , m_nodeLimit(nodeLimit)
{
}

Move ThreatSearch::findWin(int mark)
{
    return searchFrom(mark, 0);
}

Move ThreatSearch::findThreatWin(int mark)
{
    return searchFrom(mark, kMaxThrees);
}

Move ThreatSearch::searchFrom(int mark, int threes)
{
    // Counters are reset on each call, so findWin and findThreatWin each get the full node limit.
    m_nodes = 0;
    m_stopped = false;
    const int cell = winningCell(mark, kMaxFours, threes);
    // A cell found after the search stopped is dropped, because parts of its tree were cut short.
    return cell >= 0 && !m_stopped ? Position::moveOf(cell) : Move {};
}

// The attacker's first move of a forced win from here, or -1.
int ThreatSearch::winningCell(int mark, int foursLeft, int threesLeft)
{
    std::vector<int> fours;
    std::vector<int> threes;
    for (int cell : Position::boardCells()) {
        const int score = m_position.score(mark, cell);
        // The class weights are not negative, so a cell that makes a four or an open three scores
        // at least kOpenThreeWeight; anything below is skipped.
        if (score < kOpenThreeWeight)
            continue;
        // An open four, two fours or a five wins outright, so no search is needed.
        if (score >= kWinningScore)
            return cell;
        if (hasLineClass(m_position, mark, cell, LineClass::Four))
            fours.push_back(cell);
        else if (threesLeft > 0 && hasLineClass(m_position, mark, cell, LineClass::OpenThree))
            threes.push_back(cell);
    }
    for (int cell : fours) {
        if (foursLeft > 0 && fourWins(mark, cell, foursLeft - 1, threesLeft))
            return cell;
        if (m_stopped)
            return -1;
    }
    // Open threes are tried only while the defender has no four of its own to answer with.
    if (threes.empty() || hasFourThreat(3 - mark))
        return -1;
    for (int cell : threes) {
        if (threeWins(mark, cell, foursLeft, threesLeft - 1))
            return cell;
        if (m_stopped)
            return -1;
    }
    return -1;
}

// Plays the four and the defender's only answer, and goes on from there.
bool ThreatSearch::fourWins(int mark, int cell, int foursLeft, int threesLeft)
{
    if (!tick())
        return false;
    const int defender = 3 - mark;
    m_position.placeCell(cell, mark);
    // The defender's only answer is the cell where the new four would become five; if none is
    // found, the branch does not count as a win.
    const int reply = fiveCellNear(mark, cell);
    bool wins = false;
    if (reply >= 0) {
        m_position.placeCell(reply, defender);
        // If the forced block gives the defender a five to complete, this line is given up.
        if (fiveCellNear(defender, reply) < 0)
            wins = winningCell(mark, foursLeft, threesLeft) >= 0;
        m_position.removeCell(reply);
    }
    m_position.removeCell(cell);
    return wins;
}

// Plays the open three and wins when every defence near the threatened open fours fails. Only
// those cells can matter: a stone elsewhere leaves an open four to be made at once.
bool ThreatSearch::threeWins(int mark, int cell, int foursLeft, int threesLeft)
{
    if (!tick())
        return false;
    m_position.placeCell(cell, mark);
    std::vector<int> threats;
    // These cells now make an open four or better for the attacker, and the defender must spoil
    // all of them.
    for (int threat : Position::boardCells())
        if (m_position.isFreeCell(threat) && m_position.score(mark, threat) >= kWinningScore)
            threats.push_back(threat);
    // With no defence cells to try, the three counts as winning.
    bool wins = true;
    for (int defence : defenceCells(threats)) {
        if (!tick()) {
            wins = false;
            break;
        }
        m_position.placeCell(defence, 3 - mark);
        // A defence fails if any threatened cell still wins, or if the attacker finds another
        // forced win after it.
        wins = anyStillWinning(mark, threats) || winningCell(mark, foursLeft, threesLeft) >= 0;
        m_position.removeCell(defence);
        if (!wins)
            break;
    }
    m_position.removeCell(cell);
    return wins && !m_stopped;
}

// Every empty cell on a line within four steps of a threatened cell, each once.
std::vector<int> ThreatSearch::defenceCells(const std::vector<int>& threats) const
{
    std::vector<int> defences;
    std::array<bool, Position::kCellCount> listed {};
    for (int threat : threats) {
        for (int step : Position::kSteps) {
            for (int k = -4; k <= 4; ++k) {
                // The four-cell padding keeps near inside the grid for k from -4 to 4.
                const int near = threat + k * step;
                if (m_position.isFreeCell(near) && !listed[near]) {
                    listed[near] = true;
                    defences.push_back(near);
                }
            }
        }
    }
    return defences;
}

bool ThreatSearch::anyStillWinning(int mark, const std::vector<int>& threats) const
{
    for (int threat : threats)
        if (m_position.isFreeCell(threat) && m_position.score(mark, threat) >= kWinningScore)
            return true;
    return false;
}

// A cell next to `cell` (up to four steps along a line) where `mark` would complete five.
int ThreatSearch::fiveCellNear(int mark, int cell) const
{
    for (int step : Position::kSteps) {
        for (int k = -4; k <= 4; ++k) {
            const int other = cell + k * step;
            if (k != 0 && m_position.isFreeCell(other)
                && m_position.score(mark, other) >= kFiveScore)
                return other;
        }
    }
    return -1;
}

bool ThreatSearch::hasFourThreat(int mark) const
{
    for (int cell : Position::boardCells()) {
        if (m_position.score(mark, cell) < kFourWeight)
            continue;
        for (int direction = 0; direction < 4; ++direction)
            if (m_position.lineClassAt(mark, direction, cell) >= LineClass::Four)
                return true;
    }
    return false;
}

bool ThreatSearch::tick()
{
    // The node limit is checked on every node, the clock only on nodes 1, 17, 33 and so on, which
    // keeps clock reads rare.
    if (++m_nodes > m_nodeLimit || ((m_nodes & 15) == 1 && m_deadline.passed()))
        m_stopped = true;
    return !m_stopped;
}

} // namespace korvane::brain
