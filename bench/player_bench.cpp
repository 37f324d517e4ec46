// The cost of one move through the pipe player against the bare pipe round trip. In both, two
// instant brains play each other the same games, so the brains' own work is the same and the
// difference is what the player adds: its thread, the protocol lines, and the hand-over of the
// move to the main thread.
#include "bench_brains.h"

#include <QObject>
#include <benchmark/benchmark.h>
#include <exception>

namespace korvane::bench {
namespace {

void RoundTrips(benchmark::State& state)
{
    RawMatch match;
    int moves = 0;
    for (auto _ : state) {
        if (moves == MovesPerGame) {
            state.PauseTiming();
            match.NewGame();
            moves = 0;
            state.ResumeTiming();
        }
        match.Move();
        ++moves;
    }
}

void BM_RawPipeRoundTrip(benchmark::State& state)
{
    try {
        RoundTrips(state);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}
BENCHMARK(BM_RawPipeRoundTrip)->UseRealTime()->Unit(benchmark::kMicrosecond);

// Between the players' games (untimed for the benchmark) the bare brains play a game of their
// own, so the ratio compares figures taken under the same load of the machine.
void PlayerMoves(benchmark::State& state)
{
    EnsureQtApp();
    QObject context;
    MainThreadInvoker invoker(&context);
    RawMatch raw;
    Clock::duration rawTotal {}, total {};
    std::int64_t rawMoves = 0, moves = 0;
    raw.TimeGame(rawTotal, rawMoves);
    auto match = std::make_unique<PlayerMatch>(invoker);
    int inGame = 0;
    for (auto _ : state) {
        if (inGame == MovesPerGame) {
            state.PauseTiming();
            match.reset();
            raw.TimeGame(rawTotal, rawMoves);
            match = std::make_unique<PlayerMatch>(invoker);
            inGame = 0;
            state.ResumeTiming();
        }
        const auto begin = Clock::now();
        match->Move();
        total += Clock::now() - begin;
        ++moves;
        ++inGame;
    }
    match.reset();
    state.counters["raw_us"] = Micros(rawTotal, rawMoves);
    state.counters["player_us"] = Micros(total, moves);
    state.counters["vs_raw"] = Micros(total, moves) / Micros(rawTotal, rawMoves);
}

void BM_PlayerMoveRoundTrip(benchmark::State& state)
{
    try {
        PlayerMoves(state);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}
BENCHMARK(BM_PlayerMoveRoundTrip)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace korvane::bench
