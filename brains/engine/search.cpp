#include "search.h"

#include "threat_score.h"
#include "threat_search.h"

#include <algorithm>

namespace korvane::brain {
namespace {

constexpr std::int64_t kWin = 1'000'000'000'000'000;
constexpr std::int64_t kInfinity = kWin * 2;
// Scores this close to kWin are wins the search has proved; each ply on the way costs one point.
constexpr std::int64_t kSureWin = kWin - 1000;
constexpr int kSafetyChecks = 4;
constexpr long kSafetyNodes = 1500;

} // namespace

Searcher::Searcher(Position& position)
    : m_position(position)
    , m_deadline(Deadline::Clock::now(), 0)
{
}

SearchResult Searcher::choose(int mark, const SearchLimits& limits)
{
    m_deadline = Deadline(Deadline::Clock::now(), std::max(0, limits.budgetMs));
    m_nodes = 0;
    m_stopped = false;
    SearchResult result;
    if (immediateChoice(mark, result))
        return result;
    ThreatSearch threats(m_position, m_deadline);
    result.move = threats.findWin(mark);
    if (!result.move.isValid())
        result.move = threats.findThreatWin(mark);
    if (result.move.isValid())
        return result;

    std::vector<RootMove> moves = rootMoves(mark);
    for (int depth = 1; depth <= limits.maxDepth && moves.size() > 1; ++depth) {
        std::vector<RootMove> searched = moves;
        if (!searchRoot(mark, depth, searched))
            break;
        std::stable_sort(searched.begin(), searched.end(),
            [](const RootMove& a, const RootMove& b) { return a.score > b.score; });
        moves = std::move(searched);
        result.depth = depth;
        result.score = moves.front().score;
        if (result.score >= kSureWin || result.score <= -kSureWin)
            break;
    }
    result.nodes = m_nodes;
    result.move = moves.empty() ? chooseGreedy(m_position, mark) : safestMove(mark, moves);
    return result;
}

// Positions that need no search: the first stone, a five to complete or to stop, and a threat
// the opponent can no longer meet.
bool Searcher::immediateChoice(int mark, SearchResult& result)
{
    if (m_position.stoneCount() == 0) {
        result.move = chooseGreedy(m_position, mark);
        return true;
    }
    const CellScan scan = scanCells(m_position, mark);
    if (scan.ownFive >= 0 || !scan.opponentFives.empty() || scan.candidates.empty()) {
        result.move = chooseGreedy(m_position, mark);
        return true;
    }
    if (scan.ownWinning >= 0) {
        result.move = Position::moveOf(scan.ownWinning);
        return true;
    }
    return false;
}

std::vector<Searcher::RootMove> Searcher::rootMoves(int mark)
{
    CellScan scan = scanCells(m_position, mark);
    keepBest(scan.candidates, kRootWidth);
    std::vector<RootMove> moves;
    for (const Candidate& candidate : scan.candidates)
        moves.push_back({ candidate.cell, 0 });
    return moves;
}

// Scores every root move at the given depth; false when time ran out before the end, so that
// a half-finished depth never decides the move.
bool Searcher::searchRoot(int mark, int depth, std::vector<RootMove>& moves)
{
    std::int64_t alpha = -kInfinity;
    for (RootMove& move : moves) {
        m_position.placeCell(move.cell, mark);
        move.score = -negamax(3 - mark, depth - 1, -kInfinity, -alpha, 1);
        m_position.removeCell(move.cell);
        if (m_stopped)
            return false;
        alpha = std::max(alpha, move.score);
    }
    return true;
}

std::int64_t Searcher::negamax(int mark, int depth, std::int64_t alpha, std::int64_t beta, int ply)
{
    if (timeUp())
        return 0;
    ++m_nodes;
    CellScan scan = scanCells(m_position, mark);
    if (scan.ownFive >= 0)
        return kWin - ply;
    if (!scan.opponentFives.empty()) {
        if (scan.opponentFives.size() >= 2)
            return -(kWin - ply - 1);
        if (ply >= kMaxPly)
            return evaluate(mark);
        // A forced block costs no depth, so that runs of fours are followed to their end.
        const int block = scan.opponentFives.front();
        m_position.placeCell(block, mark);
        const std::int64_t score = -negamax(3 - mark, depth, -beta, -alpha, ply + 1);
        m_position.removeCell(block);
        return score;
    }
    if (scan.ownWinning >= 0)
        return kWin - ply - 2;
    if (depth <= 0 || scan.candidates.empty())
        return scan.candidates.empty() ? 0 : evaluate(mark);
    keepBest(scan.candidates, kInnerWidth);
    std::int64_t best = -kInfinity;
    for (const Candidate& candidate : scan.candidates) {
        m_position.placeCell(candidate.cell, mark);
        const std::int64_t score = -negamax(3 - mark, depth - 1, -beta, -alpha, ply + 1);
        m_position.removeCell(candidate.cell);
        if (m_stopped)
            return 0;
        best = std::max(best, score);
        alpha = std::max(alpha, score);
        if (alpha >= beta)
            break;
    }
    return best;
}

// The side to move gets a quarter more for its own chances: it can use them first.
std::int64_t Searcher::evaluate(int mark) const
{
    const std::int64_t own = m_position.totalScore(mark);
    return own + own / 4 - m_position.totalScore(3 - mark);
}

// Among the best few moves, the first that leaves the opponent no forced win by threats.
Move Searcher::safestMove(int mark, const std::vector<RootMove>& moves)
{
    if (moves.front().score >= kSureWin || m_deadline.passed())
        return Position::moveOf(moves.front().cell);
    const int checks = std::min<int>(kSafetyChecks, static_cast<int>(moves.size()));
    for (int i = 0; i < checks; ++i) {
        const int cell = moves[i].cell;
        m_position.placeCell(cell, mark);
        bool safe = true;
        if (scanCells(m_position, mark).ownFive < 0) {
            ThreatSearch threats(m_position, m_deadline, kSafetyNodes);
            safe = !threats.findThreatWin(3 - mark).isValid();
        }
        m_position.removeCell(cell);
        if (safe)
            return Position::moveOf(cell);
    }
    return Position::moveOf(moves.front().cell);
}

bool Searcher::timeUp()
{
    if (!m_stopped && (m_nodes & 31) == 0 && m_deadline.passed())
        m_stopped = true;
    return m_stopped;
}

} // namespace korvane::brain
