#include "core/evaluator.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace korvane {
namespace {

    // A middle game: 60 stones of alternating marks scattered over the centre 12 x 12 by a fixed
    // linear congruential sequence, so every run measures the same position.
    Board middleGame()
    {
        Board board {};
        std::uint32_t seed = 12345;
        int placed = 0;
        while (placed < 60) {
            seed = seed * 1664525u + 1013904223u;
            const int x = 4 + static_cast<int>((seed >> 8) % 12);
            const int y = 4 + static_cast<int>((seed >> 20) % 12);
            if (board[x][y].Mark != 0)
                continue;
            board[x][y].Mark = static_cast<StoneMark>(1 + placed % 2);
            ++placed;
        }
        return board;
    }

    // 301 stones in which every window through an empty cell holds both marks, so the tie scan
    // has to evaluate all 99 empty cells.
    Board blockedBoard()
    {
        Board board {};
        for (int x = 0; x < DefaultBoardSize; ++x)
            for (int y = 0; y < DefaultBoardSize; ++y)
                if ((x + y) % 4 != 0 || (x == 0 && y == 0))
                    board[x][y].Mark = (x + 2 * y) % 4 < 2 ? 1 : 2;
        return board;
    }

    void BM_EvaluateCell(benchmark::State& state)
    {
        BuildPatternTables();
        Board board = middleGame();
        // The empty cells of the centre 8 x 8, where the stones are densest, taken in turn.
        std::vector<Move> cells;
        for (int x = 6; x < 14; ++x)
            for (int y = 6; y < 14; ++y)
                if (board[x][y].Mark == 0)
                    cells.push_back(Move { x, y });
        std::size_t next = 0;
        FiveCells five;
        for (auto _ : state) {
            const Move m = cells[next];
            next = next + 1 == cells.size() ? 0 : next + 1;
            benchmark::DoNotOptimize(EvaluateCell(board, m.x, m.y, 1, &five));
            benchmark::ClobberMemory();
        }
        state.counters["cells"] = static_cast<double>(cells.size());
    }
    BENCHMARK(BM_EvaluateCell);

    void BM_SureTieWorstCase(benchmark::State& state)
    {
        BuildPatternTables();
        Board board = blockedBoard();
        int empty = 0;
        for (int x = 0; x < board.size; ++x)
            for (int y = 0; y < board.size; ++y)
                empty += board[x][y].Mark == 0;
        bool tie = false;
        for (auto _ : state) {
            tie = NoCellScores(board, 1);
            benchmark::DoNotOptimize(tie);
            benchmark::ClobberMemory();
        }
        if (!tie)
            state.SkipWithError("the blocked position no longer scans every cell");
        // Time per evaluated cell, to set against BM_EvaluateCell of the same run.
        state.counters["per_cell"] = benchmark::Counter(static_cast<double>(empty),
            benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
        state.counters["stones"] = 400 - empty;
    }
    BENCHMARK(BM_SureTieWorstCase)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace korvane
