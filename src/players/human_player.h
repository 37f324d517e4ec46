#pragma once

// HumanPlayer lets a person play one side by clicking the board: its thread waits for a
// click, polling every 10 ms; the clock and the time check are those of every player. HumanMove
// and ExternalCheckTO run on the main thread, ComputeMove on the player's thread.

#include "players/gomo_player.h"

namespace korvane {

class HumanPlayer : public Player {
public:
    using Player::Player;

    const char* ClassName() const override { return "HumanPlayer"; }
    void ComputeMove() override;
    void KillBrain(bool) override {}
    void ExternalCheckTO() override;
    void HumanMove(int x, int y) override;

    bool WaitingForClick() const;

private:
    bool m_waitingForClick = false;
};

} // namespace korvane
