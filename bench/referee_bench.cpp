// The renju referee's cost of judging one move against the bare pipe round trip of a move,
// measured in the same run: the referee must stay far below what a move costs anyway.
#include "bench_brains.h"

#include "core/rule_referee.h"

#include <benchmark/benchmark.h>
#include <exception>
#include <random>

namespace korvane::bench {
namespace {

constexpr int RenjuSize = 15;
constexpr int PositionCount = 64;
constexpr int StonesPerPosition = 40;

// Positions of a game in its middle: stones of both colours in turn near the centre, where the
// threes and fours that need the recursive judgement arise.
std::vector<StoneGrid> MiddleGamePositions()
{
    std::mt19937 random(2026);
    std::normal_distribution<double> spread(RenjuSize / 2.0, 2.5);
    std::vector<StoneGrid> positions;
    while (int(positions.size()) < PositionCount) {
        StoneGrid grid(RenjuSize);
        for (int placed = 0; placed < StonesPerPosition;) {
            const int x = int(spread(random)), y = int(spread(random));
            if (!grid.OnBoard(x, y) || grid.At(x, y) != Stone::Empty)
                continue;
            grid.Set(x, y, placed % 2 == 0 ? Stone::Black : Stone::White);
            ++placed;
        }
        positions.push_back(std::move(grid));
    }
    return positions;
}

// Judges black's move on every empty point of each position, as the game judges each move.
void JudgeMoves(benchmark::State& state)
{
    RawMatch raw;
    Clock::duration rawTotal {}, total {};
    std::int64_t rawMoves = 0, judged = 0;
    raw.TimeGame(rawTotal, rawMoves);
    std::vector<StoneGrid> positions = MiddleGamePositions();
    int fouls = 0;
    for (auto _ : state) {
        const auto begin = Clock::now();
        for (StoneGrid& grid : positions)
            for (int y = 0; y < RenjuSize; ++y)
                for (int x = 0; x < RenjuSize; ++x) {
                    if (grid.At(x, y) != Stone::Empty)
                        continue;
                    const MoveVerdict verdict = JudgeMove(grid, GameRule::Renju, x, y, Stone::Black);
                    fouls += verdict.foul != Foul::None;
                    ++judged;
                }
        total += Clock::now() - begin;
        state.PauseTiming();
        raw.TimeGame(rawTotal, rawMoves);
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(fouls);
    state.counters["raw_us"] = Micros(rawTotal, rawMoves);
    state.counters["referee_us"] = Micros(total, judged);
    state.counters["vs_raw"] = Micros(total, judged) / Micros(rawTotal, rawMoves);
    state.counters["fouls_per_position"] = double(fouls) / double(state.iterations() * PositionCount);
}

void BM_RenjuRefereeMove(benchmark::State& state)
{
    try {
        JudgeMoves(state);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}
BENCHMARK(BM_RenjuRefereeMove)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
} // namespace korvane::bench
