#pragma once

#include "candidates.h"
#include "deadline.h"
#include "position.h"

#include <cstdint>
#include <vector>

namespace korvane::brain {

struct SearchLimits {
    static constexpr int kDefaultDepth = 4;

    int budgetMs = 300;
    int maxDepth = kDefaultDepth;
};

struct SearchResult {
    Move move;
    int depth = 0; // deepest search that finished; 0 when no search was needed
    std::int64_t score = 0;
    long nodes = 0;
};

// Chooses a move for one side: an immediate five, the block of the opponent's five, an
// unstoppable threat, a win by continuous fours, and otherwise an alpha-beta search over the most
// valuable cells, deepened one ply at a time up to a fixed depth so that the result depends on
// the position alone unless the time budget runs out first. The position is changed during the
// search and restored before `choose` returns. Used by one thread.
class Searcher {
public:
    explicit Searcher(Position& position);

    SearchResult choose(int mark, const SearchLimits& limits);

private:
    static constexpr std::size_t kRootWidth = 15;
    static constexpr std::size_t kInnerWidth = 10;
    static constexpr int kMaxPly = 40;

    struct RootMove {
        int cell = 0;
        std::int64_t score = 0;
    };

    bool immediateChoice(int mark, SearchResult& result);
    std::vector<RootMove> rootMoves(int mark);
    bool searchRoot(int mark, int depth, std::vector<RootMove>& moves);
    std::int64_t negamax(int mark, int depth, std::int64_t alpha, std::int64_t beta, int ply);
    std::int64_t evaluate(int mark) const;
    Move safestMove(int mark, const std::vector<RootMove>& moves);
    bool timeUp();

    Position& m_position;
    Deadline m_deadline;
    long m_nodes = 0;
    bool m_stopped = false;
};

} // namespace korvane::brain
