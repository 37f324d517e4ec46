#pragma once

#include "engine/pipe_brain.h"

#include <optional>
#include <random>
#include <string>
#include <vector>

namespace korvane::brain {

// The parts a pipe test brain can play; each is a way a real brain behaves or misbehaves.
enum class PipeTestBehaviour {
    Instant,
    Slow,
    // Asked for a move, takes memory at KORVANE_TEST_GROW_MB_S MB a second (100) until killed.
    MemGrow,
    Hang,
    Crash,
    RefuseStart,
    Garbage,
    Suggest,
    Chatty,
    CrLf,
    Cr,
    Lf,
    Split,
    LongLine,
    MemHog,
    Occupied,
    NoMove,
    Random,
    Flood,
    MessageFlood,
    // Splits every line at blanks, as some real brains do, and answers
    // "ERROR Unknown command: PIECE" to each piece beyond what the command takes.
    Strict,
    MemHogStart,
    MemHogChild,
    Stderr,
    Daemon,
    HangStart,
    // Old brains: "UNKNOWN" to RESTART.
    NoRestart,
    // Ends without a word when told RESTART, as a brain that crashed between games.
    RestartCrash,
};

// The part for a name such as "slow" or "refuse-start"; the empty name is Instant.
std::optional<PipeTestBehaviour> pipeTestBehaviour(const std::string& name);

LineEnding lineEndingOf(PipeTestBehaviour behaviour);

// A pipe brain for the organiser's tests. Unless its part says otherwise it plays the engine's
// one-ply choice, which is legal, deterministic and instant. Knobs from the environment:
// KORVANE_TEST_START_DELAY_MS (pause before the start answer), KORVANE_TEST_DELAY_MS (the slow
// brain's pause, 300 ms), KORVANE_TEST_MEMHOG_MB (100 MB), KORVANE_TEST_SEED (random brain).
// The memory hogs hold their memory from START on, in the brain (memhog-start) or in a child
// (memhog-child); the daemon leaves a process in a session of its own at START; the stderr
// brain writes lines to standard error before each answer; hang-start never answers START.
// Every test brain appends a line "<name> <pid>" at its start to the file named by
// KORVANE_TEST_START_LOG, when that is set.
// Runs on the program's only thread.
class PipeTestBrain : public PipeBrain {
public:
    PipeTestBrain(std::string name, PipeTestBehaviour behaviour);

protected:
    void onStart() override;
    void onMoveRequest() override;
    Move chooseMove() override;
    void writeMove(Move move) override;
    void answer(const std::string& line) override;
    void onEndOfInput() override;
    bool handle(const std::string& line) override;

private:
    bool misbehaveOnMove();
    Move occupiedCell();
    Move randomCell();
    void writeInPieces(Move move);
    [[noreturn]] void flood();
    [[noreturn]] void floodMessages();
    void leaveMemoryHog();
    void leaveDaemon();
    void growMemory();

    PipeTestBehaviour m_behaviour;
    std::mt19937 m_random;
    std::vector<char> m_memory;
};

} // namespace korvane::brain
