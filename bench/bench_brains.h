#pragma once

// Brains played without the organiser, as the baselines of the benchmarks: two brains talking
// over bare pipes from one thread, and two pipe players handing their moves to the main thread.

#include "core/main_thread_invoker.h"
#include "platform/process.h"
#include "players/pipe_player.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace korvane::bench {

using Clock = std::chrono::steady_clock;

inline const std::string InstantBrain = "pbrain-test-instant";
// Moves of one game, about a long real game. The brains never stop at a five, so any length
// far from the full board keeps every move legal.
constexpr int MovesPerGame = 60;
// A new brain pays for its first moves (page faults, symbol binding, lazy tables); these
// opening moves of each game are not timed.
constexpr int OpeningMoves = 2;

double Micros(Clock::duration total, std::int64_t count);

// Makes sure there is a Qt application and that the brains built with the organiser are found
// on the PATH, as they are for an installed organiser.
void EnsureQtApp();

// Two brains playing each other over bare pipes from this thread: each answer goes to the
// other brain as its opponent's move ("TURN x,y").
class RawMatch {
public:
    RawMatch();
    void NewGame();
    // One move of the side to move: the request out, the answer in.
    void Move();
    // Plays a whole game and adds the time of its timed moves to total.
    void TimeGame(Clock::duration& total, std::int64_t& moves);

private:
    struct Brain {
        std::unique_ptr<ChildProcess> process;
        std::string pending;
    };
    static std::string Ask(Brain& brain, const std::string& line);

    std::array<Brain, 2> m_brains;
    int m_side = 0;
    int m_lastX = -1, m_lastY = -1;
};

// Two pipe players playing each other as in a game: every move is handed over to this (the
// main) thread, which passes it to the other player as its opponent's move.
class PlayerMatch {
public:
    explicit PlayerMatch(MainThreadInvoker& invoker);
    // One move of the side to move, from the request to the hand-over of its answer.
    void Move();

private:
    std::array<std::shared_ptr<PipePlayer>, 2> m_players;
    int m_side = 0;
    int m_lastX = -1, m_lastY = -1;
    bool m_delivered = false;
};

// What a game costs the brains alone: two instant brains started, greeted ("START 20" -> "OK")
// and stopped, the two starts overlapping as a game's do.
Clock::duration StartGreetStopTwoBrains();

} // namespace korvane::bench
