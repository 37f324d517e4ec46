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
        if (attack >= kFiveScore && scan.ownFive < 0)
            scan.ownFive = cell;
        if (defence >= kFiveScore)
            scan.opponentFives.push_back(cell);
        if (attack >= kWinningScore && attack + defence > bestWinning) {
            bestWinning = attack + defence;
            scan.ownWinning = cell;
        }
        if (attack + defence > 0)
            scan.candidates.push_back({ cell, attack + defence });
    }
    // Ties go to the earlier cell in row order, so the order never depends on the sort.
    std::stable_sort(scan.candidates.begin(), scan.candidates.end(),
        [](const Candidate& a, const Candidate& b) { return a.value > b.value; });
    return scan;
}

void keepBest(std::vector<Candidate>& candidates, std::size_t width)
{
    if (candidates.size() > width)
        candidates.resize(width);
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
        int best = scan.opponentFives.front();
        for (int cell : scan.opponentFives)
            if (position.score(mark, cell) > position.score(mark, best))
                best = cell;
        return Position::moveOf(best);
    }
    if (!scan.candidates.empty())
        return Position::moveOf(scan.candidates.front().cell);
    if (position.isFree(centre))
        return centre;
    for (int cell : Position::boardCells())
        if (position.isFreeCell(cell))
            return Position::moveOf(cell);
    return {};
}

} // namespace korvane::brain
