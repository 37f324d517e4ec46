/*
 * Picks cells for the side to move from the per-cell threat scores that the Position keeps up to
 * date. scanCells makes one pass in row order and sorts each free cell into the own win, the
 * opponent's fives, the best unstoppable threat and the plain candidates. keepBest ranks
 * candidates, and chooseGreedy turns both into a one-ply move. The opponent is taken as 3 minus
 * the mark, so the mark must be 1 or 2.
 */
#include "candidates.h"

#include "threat_score.h"

#include <algorithm>

namespace korvane::brain {
CellScan scanCells(const Position& position, int mark)
{
    CellScan scan;
    const int opponent = 3 - mark;
    int bestWinning = 0;
    for (int cell : Position::boardCells()) {
        if (!position.isFreeCell(cell))
            continue;
        const int attack = position.score(mark, cell);
        const int defence = position.score(opponent, cell);
        // Only the first such cell in row order is kept, since any one of them wins.
        if (attack >= kFiveScore && scan.ownFive < 0)
            scan.ownFive = cell;
        if (defence >= kFiveScore)
            scan.opponentFives.push_back(cell);
        // Among threatening cells, the one with the largest combined value is kept; the strict
        // comparison keeps the earlier cell on a tie.
        if (attack >= kWinningScore && attack + defence > bestWinning) {
            bestWinning = attack + defence;
            scan.ownWinning = cell;
        }
        if (attack + defence > 0)
            scan.candidates.push_back({ cell, attack + defence, position.closeness(cell) });
    }
    return scan;
}

namespace {

// Best first: higher value, then nearer to other stones, then earlier in row order. The
// order is total, so the result never depends on how the sort goes about it.
bool better(const Candidate& a, const Candidate& b)
{
    if (a.value != b.value)
        return a.value > b.value;
    if (a.closeness != b.closeness)
        return a.closeness > b.closeness;
    return a.cell < b.cell;
}

} // namespace

void keepBest(std::vector<Candidate>& candidates, std::size_t width)
{
    const std::size_t kept = std::min(width, candidates.size());
    std::partial_sort(candidates.begin(), candidates.begin() + kept, candidates.end(), better);
    candidates.resize(kept);
}

Move chooseGreedy(const Position& position, int mark)
{
    const Move centre { kBoardSize / 2, kBoardSize / 2 };
    if (position.stoneCount() == 0)
        return centre;
    const CellScan scan = scanCells(position, mark);
    if (scan.ownFive >= 0)
        return Position::moveOf(scan.ownFive);
    if (!scan.opponentFives.empty()) {
        // Only one of several opponent fives can be blocked, so the block that also scores most
        // for the side to move is chosen, the first in row order on a tie.
        int best = scan.opponentFives.front();
        for (int cell : scan.opponentFives)
            if (position.score(mark, cell) > position.score(mark, best))
                best = cell;
        return Position::moveOf(best);
    }
    std::vector<Candidate> best = scan.candidates;
    keepBest(best, 1);
    if (!best.empty())
        return Position::moveOf(best.front().cell);
    // Reached when no free cell has a positive value.
    if (position.isFree(centre))
        return centre;
    for (int cell : Position::boardCells())
        if (position.isFreeCell(cell))
            return Position::moveOf(cell);
    return {};
}

} // namespace korvane::brain
