#pragma once

// The plain data a game takes and gives: its settings, its seats, how it ended and what each
// side spent. No behaviour lives here; any thread may copy these values.

#include "core/board.h"
#include "core/game_rule.h"
#include "players/pipe_limits.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace korvane {

constexpr std::size_t MaxSlotNameLength = 200;

// One seat of the current game, with the seat's score in the current match.
struct PlayerSlot {
    double GameTime = 0; // days
    bool IsAI = true;
    std::string Name; // at most MaxSlotNameLength bytes
    std::int32_t MovesPlayed = 0;
    std::int32_t P1Win = 0;
    std::int32_t P2Win = 0;
    std::int32_t P1Err = 0;
    std::int32_t Tie = 0;
};

// Everything a game is played with. The form fills it from its controls, the headless program
// from its options and the settings files.
struct GameSettings {
    int moveLimitS = 30;
    int toleranceMs = 1000;
    bool gameLimitOn = false;
    int gameLimitS = 180;
    // The first side gets half the game time.
    bool halfTimeForFirst = false;
    bool memoryLimitOn = false;
    int memoryLimitMB = 80;
    // After three quarters of the board's cells (300 stones on 20 x 20) a position in which
    // neither side can still make five is a tie.
    bool breakOnTie = false;
    // Pipe brains that end a game in good order are kept for the next game of their match and
    // sent "RESTART" instead of being started anew.
    bool reuseBrains = false;
    // A game with this many stones on the board ends as a tie; 0: only a full board does.
    int drawAfterStones = 0;
    bool swapMarks = false;
    bool idlePriority = false;
    // Only drawing: the record and every counter are kept either way.
    bool paint = true;
    // Someone watches the think gauges: the move clock then ticks every 100 ms throughout a
    // think; otherwise it wakes a pipe brain's think only as often as its limits need.
    bool thinkGaugesShown = true;
    // Light mode: no game log lines.
    bool light = false;
    // Pipe brains are told the record's stones (the opening) before their first move.
    bool tellPipeBrainsTheRecord = false;
    // The second side is played by a random brain of brainList from the third stone on.
    bool randomSecondBrain = false;
    std::vector<std::string> brainList;
    // Replay: the pause before each move taken from the record.
    int movePauseMs = 0;
    int replayMoveWaitMs = 0;
    std::string homeDir;
    std::string windowsRunner;
    // The existing folder pipe brains are told by "INFO folder"; empty: the home folder.
    std::string brainFolder;
    // The folder of the file protocol's files, where file brains run: one of this run's own
    // (run_folder.h); empty: the home folder.
    std::string protocolDir;
    // The board's size and the rule the game is played and refereed by.
    League league;

    const std::string& ProtocolDir() const { return protocolDir.empty() ? homeDir : protocolDir; }

    std::int32_t GameLimitMs() const;
    PipeLimits BrainLimits() const;
};

// Where the current game stands in its tournament, for the error texts and record names.
struct GameLabels {
    int firstIndex = 0; // roster index of side 1
    int secondIndex = 1; // roster index of side 2
    int gamesPlayed = 0; // games of the match finished before this one
};

// What each side spent and did in one game.
struct SideStats {
    std::int32_t moves = 0;
    double thinkTime = 0; // days, moves under a day each
    double maxThink = 0; // days, time-outs excluded
    std::uint32_t peakMemoryKB = 0; // the brain's highest memory seen during the game
};

// The fewest and the most stones a game may be drawn after.
constexpr int MinDrawAfterStones = 5;
constexpr int MaxDrawAfterStones = MaxBoardSize * MaxBoardSize;

// How a game ended: kind, the winning side (0 for a tie), the stones on the board, the side
// that moved last and whether the ending move was a memory overrun.
struct GameOutcome {
    enum class Kind { None, Five, Tie, Error, Timeout };
    Kind kind = Kind::None;
    int winner = 0;
    int moves = 0;
    int mover = 0;
    std::array<SideStats, 3> sides {}; // [1], [2]
    double totalThinkTime = 0; // days
    std::string errorText; // why the mover lost by an error or a time-out
    std::string lossReason; // the same in a few words: "exited with status 3"
};

const char* OutcomeKindText(GameOutcome::Kind kind);

// A stone as it is placed, for views and logs.
struct PlacedStone {
    int x = 0;
    int y = 0;
    StoneMark mark = 0;
    int side = 0;
    int moveNumber = 0;
    int timeMs = 0;
    Move previous; // the stone placed before it, drawn back in its normal colour
    bool replayed = false;
};

} // namespace korvane
