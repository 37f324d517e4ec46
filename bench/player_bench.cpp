// The cost of one move through the pipe player against the bare pipe round trip. In both, two
// instant brains play each other the same games, so the brains' own work is the same and the
// difference is what the player adds: its thread, the protocol lines, and the hand-over of the
// move to the main thread.
#include "core/main_thread_invoker.h"
#include "platform/process.h"
#include "players/pipe_player.h"

#include <QCoreApplication>
#include <QObject>
#include <algorithm>
#include <array>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

namespace korvane {
namespace {

using Clock = std::chrono::steady_clock;

const std::string kBrain = "pbrain-test-instant";
// Moves of one game, about a long real game. The brains never stop at a five, so any length
// far from the full board keeps every move legal.
constexpr int kMovesPerGame = 60;
// A new brain pays for its first moves (page faults, symbol binding, lazy tables); these
// opening moves of each game are not timed.
constexpr int kOpeningMoves = 2;

double Micros(Clock::duration total, std::int64_t count)
{
    return std::chrono::duration<double, std::micro>(total).count()
        / static_cast<double>(std::max<std::int64_t>(count, 1));
}

// Reads one line from the brain, without its line end.
std::string ReadLine(ChildProcess& brain, std::string& pending)
{
    for (;;) {
        const std::size_t end = pending.find_first_of("\r\n");
        if (end != std::string::npos) {
            std::string line = pending.substr(0, end);
            const std::size_t next = pending.find_first_not_of("\r\n", end);
            pending.erase(0, next == std::string::npos ? pending.size() : next);
            if (!line.empty())
                return line;
            continue;
        }
        char buf[256];
        std::size_t got = 0;
        if (brain.Read(buf, sizeof buf, &got) != ReadStatus::Data)
            throw std::runtime_error("the brain stopped answering");
        pending.append(buf, got);
    }
}

// Two brains playing each other over bare pipes from this thread: each answer goes to the
// other brain as its opponent's move ("TURN x,y").
class RawMatch {
public:
    RawMatch()
    {
        for (auto& brain : m_brains) {
            std::string error;
            brain.process
                = ChildProcess::Start({ std::string(KORVANE_BIN_DIR) + "/" + kBrain }, {}, &error);
            if (!brain.process)
                throw std::runtime_error(error);
            Ask(brain, "START 20");
        }
        NewGame();
    }

    void NewGame()
    {
        for (auto& brain : m_brains)
            Ask(brain, "RESTART");
        m_lastX = m_lastY = -1;
        m_side = 0;
        for (int i = 0; i < kOpeningMoves; ++i)
            Move();
    }

    // One move of the side to move: the request out, the answer in.
    void Move()
    {
        Brain& brain = m_brains[std::size_t(m_side)];
        const std::string answer = Ask(brain,
            m_lastX < 0 ? "BEGIN"
                        : "TURN " + std::to_string(m_lastX) + "," + std::to_string(m_lastY));
        m_side = 1 - m_side;
        if (std::sscanf(answer.c_str(), "%d,%d", &m_lastX, &m_lastY) != 2)
            throw std::runtime_error("not a move: " + answer);
    }

    // Plays a whole game and adds the time of its timed moves to total.
    void TimeGame(Clock::duration& total, std::int64_t& moves)
    {
        NewGame();
        for (int i = 0; i < kMovesPerGame; ++i) {
            const auto begin = Clock::now();
            Move();
            total += Clock::now() - begin;
            ++moves;
        }
    }

private:
    struct Brain {
        std::unique_ptr<ChildProcess> process;
        std::string pending;
    };

    static std::string Ask(Brain& brain, const std::string& line)
    {
        if (!brain.process->Write(line + "\r\n"))
            throw std::runtime_error("the brain stopped listening");
        return ReadLine(*brain.process, brain.pending);
    }

    std::array<Brain, 2> m_brains;
    int m_side = 0;
    int m_lastX = -1, m_lastY = -1;
};

void RoundTrips(benchmark::State& state)
{
    RawMatch match;
    int moves = 0;
    for (auto _ : state) {
        if (moves == kMovesPerGame) {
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

void EnsureQtApp()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "korvane-bench";
    static char* argv[] = { name, nullptr };
    static QCoreApplication app(argc, argv);
}

// Two pipe players playing each other as in a game: every move is handed over to this (the
// main) thread, which passes it to the other player as its opponent's move.
class PlayerMatch {
public:
    explicit PlayerMatch(MainThreadInvoker& invoker)
    {
        PlayerEnvironment environment;
        environment.invoker = &invoker;
        environment.homeDir = KORVANE_BIN_DIR;
        for (auto& player : m_players) {
            player = LaunchPlayer<TGomoPlayer_Pipe>(1000, std::nullopt, false, environment);
            player->SetGameLimit(NoGameLimit);
            player->OnMove = [this](int x, int y) {
                m_lastX = x;
                m_lastY = y;
                m_delivered = true;
            };
            // Both brains start at once on their players' threads; the first move waits for it.
            player->StartBrain(kBrain);
        }
        for (int i = 0; i < kOpeningMoves; ++i)
            Move();
    }

    // One move of the side to move, from the request to the hand-over of its answer.
    void Move()
    {
        TGomoPlayer& player = *m_players[std::size_t(m_side)];
        m_delivered = false;
        player.SetOpponentMove(m_lastX, m_lastY);
        player.RequestMove();
        while (!m_delivered)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        m_side = 1 - m_side;
        if (m_lastX < 0 || m_lastX >= 20 || m_lastY < 0 || m_lastY >= 20)
        {
            const std::string why = player.GetErrorText();
            throw std::runtime_error(why.empty() ? "a move failed" : "a move failed: " + why);
        }
    }

private:
    std::array<std::shared_ptr<TGomoPlayer_Pipe>, 2> m_players;
    int m_side = 0;
    int m_lastX = -1, m_lastY = -1;
    bool m_delivered = false;
};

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
        if (inGame == kMovesPerGame) {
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
} // namespace korvane
