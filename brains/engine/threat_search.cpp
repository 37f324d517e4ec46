#include "threat_search.h"

#include "threat_score.h"

#include <vector>

namespace korvane::brain {
namespace {

    bool makesFour(const Position& position, int mark, int cell)
    {
        for (int direction = 0; direction < 4; ++direction)
            if (position.lineClassAt(mark, direction, cell) == LineClass::Four)
                return true;
        return false;
    }

} // namespace

ThreatSearch::ThreatSearch(Position& position, const Deadline& deadline)
    : m_position(position)
    , m_deadline(deadline)
{
}

Move ThreatSearch::findWin(int mark)
{
    m_nodes = 0;
    m_stopped = false;
    for (int cell : Position::boardCells()) {
        if (!m_position.isFreeCell(cell))
            continue;
        const int score = m_position.score(mark, cell);
        if (score >= kWinningScore)
            return Position::moveOf(cell);
        if (makesFour(m_position, mark, cell) && tryFour(mark, cell, kMaxFours))
            return Position::moveOf(cell);
        if (m_stopped)
            break;
    }
    return {};
}

bool ThreatSearch::winsFrom(int mark, int foursLeft)
{
    std::vector<int> fours;
    for (int cell : Position::boardCells()) {
        if (!m_position.isFreeCell(cell))
            continue;
        if (m_position.score(mark, cell) >= kWinningScore)
            return true;
        if (makesFour(m_position, mark, cell))
            fours.push_back(cell);
    }
    for (int cell : fours) {
        if (tryFour(mark, cell, foursLeft) || m_stopped)
            return !m_stopped;
    }
    return false;
}

// Plays the four, the defender's only answer, and goes on from there.
bool ThreatSearch::tryFour(int mark, int cell, int foursLeft)
{
    if (++m_nodes > kNodeLimit || ((m_nodes & 63) == 0 && m_deadline.passed())) {
        m_stopped = true;
        return false;
    }
    const int defender = 3 - mark;
    m_position.placeCell(cell, mark);
    const int reply = forcedReply(mark, cell);
    bool wins = false;
    if (reply >= 0) {
        m_position.placeCell(reply, defender);
        if (!threatensFive(defender, reply) && foursLeft > 1)
            wins = winsFrom(mark, foursLeft - 1);
        m_position.removeCell(reply);
    }
    m_position.removeCell(cell);
    return wins;
}

// The cell where the attacker's new four would become five; a four has exactly one.
int ThreatSearch::forcedReply(int mark, int cell) const
{
    for (int step : Position::kSteps) {
        for (int k = -4; k <= 4; ++k) {
            const int other = cell + k * step;
            if (k != 0 && m_position.isFreeCell(other) && m_position.score(mark, other) >= kFiveScore)
                return other;
        }
    }
    return -1;
}

// Whether the stone just placed at `cell` gives its side a cell that completes five.
bool ThreatSearch::threatensFive(int mark, int cell) const
{
    return forcedReply(mark, cell) >= 0;
}

} // namespace korvane::brain
