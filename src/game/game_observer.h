#pragma once

// What a game reports while it runs. Every method has an empty default, so a listener takes
// only what it shows. Called on the main thread, in the order the events happen.

#include "core/evaluator.h"
#include "game/game_types.h"

#include <cstdint>
#include <string>

namespace korvane {

class GameObserver {
public:
    virtual ~GameObserver() = default;

    // A failure or a trace event of the organiser (the message view, the log, an error picture).
    virtual void onReport(const std::string&) {}
    // A move was judged illegal or late: the error file's line.
    virtual void onMoveRejected(int /*side*/, bool /*timeout*/, const std::string& /*errorText*/) {}
    virtual void onBoardCleared() {}
    virtual void onGameStarted(const PlayerSlot& /*first*/, const PlayerSlot& /*second*/) {}
    virtual void onStonePlaced(const PlacedStone&) {}
    virtual void onFive(const FiveCells&, StoneMark) {}
    // Every tick of the move clock while a side thinks.
    virtual void onThinkTick(int /*side*/, double /*thinkingDays*/, std::int32_t /*gameUsedMs*/) {}
    virtual void onMemoryTick(int /*side*/, std::uint32_t /*peakKB*/, std::uint32_t /*currentKB*/) {}
    // A side's game time after its move was charged.
    virtual void onGameTimeCharged(int /*side*/, std::int32_t /*usedMs*/) {}
    // A person is to be told something and, in the window, to confirm it.
    virtual void onNotice(const std::string&) {}
    // The game waits for "Continue" after a move.
    virtual void onPausedAfterMove() {}
    // The second seat was given another brain (random second brain).
    virtual void onSecondBrainChanged(const std::string&) {}
    // The file brains' board was written: the seats and their score.
    virtual void onBoardFilesWritten(const PlayerSlot& /*first*/, const PlayerSlot& /*second*/) {}
    virtual void onGameEnded(const GameOutcome&) {}
};

} // namespace korvane
