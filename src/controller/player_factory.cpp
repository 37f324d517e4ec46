/*
 * Builds and retires the two players. CreatePlayer picks the player kind from the name prefix,
 * stores it in its slot and sets its limits. Outside replay it also wires the move and timeout
 * callbacks to ChckMove and OnTimeoutEvent and starts the brain. FreePlayers stops and kills each
 * brain, then parks the player in m_retiredPlayers. ReapRetiredPlayers joins those whose threads
 * have finished, or all of them when asked to wait.
 */
#include "controller/controller.h"

#include "core/text_util.h"
#include "players/file_player.h"
#include "players/human_player.h"
#include "players/pipe_player.h"

namespace korvane {

PlayerEnvironment TForm_Ostrevan::MakePlayerEnvironment()
{
    PlayerEnvironment environment;
    environment.invoker = &m_invoker;
    environment.log = &m_log;
    environment.homeDir = m_appDir;
    environment.windowsRunner = windowsRunner;
    environment.limits = pipeLimits;
    return environment;
}

void TForm_Ostrevan::CreatePlayer(int slot, const std::string& name)
{
    auto& c = controls;
    const int tolerance = c.seToler.value();
    const bool idle = c.seIdle.down();
    std::shared_ptr<TGomoPlayer> player;
    // Prefixes compare without case: HOMO- makes a human player, PBRAIN- a pipe player, and
    // anything else a file player.
    if (StartsWithNoCase(name, "HOMO-")) {
        player = std::make_shared<TGomoPlayer_Homo>(tolerance, idle, MakePlayerEnvironment());
        HumanInGame = true;
    } else if (StartsWithNoCase(name, "PBRAIN-")) {
        std::optional<std::vector<std::string>> boardLines;
        // The pipe player gets the current record only when CheckBox3 is checked.
        if (c.CheckBox3.checked())
            boardLines = c.mmRecord.lines();
        player = std::make_shared<TGomoPlayer_Pipe>(tolerance, boardLines, idle, MakePlayerEnvironment());
    } else {
        player = std::make_shared<TGomoPlayer_File>(tolerance, idle, MakePlayerEnvironment(), "");
    }
    GomoPlayers.at(slot) = player;
    // Converts seconds to milliseconds, or uses NoGameLimit when the per-game limit is off.
    player->SetGameLimit(c.chbxTOPartie.checked() ? c.seTOPartie.value() * 1000 : NoGameLimit);
    // In replay a player is given no move limit, no callbacks and no running brain.
    if (ReplayMode())
        return;
    player->SetMoveLimit(c.se_TimeOut.value() * 1000);
    player->OnMove = [this](int x, int y) { ChckMove(x, y); };
    player->OnTimeout = [this] { OnTimeoutEvent(); };
    player->StartBrain(name);
}

void TForm_Ostrevan::FreePlayers()
{
    for (int side = 1; side <= 2; ++side) {
        // Moving out leaves the slot empty even while the old player is still shutting down.
        std::shared_ptr<TGomoPlayer> player = std::move(GomoPlayers[side]);
        if (!player)
            continue;
        player->StopBrain();
        // A file brain still running would otherwise write its answer into the next game.
        player->KillBrain(false);
        player->Terminate();
        // The thread may still be on its way out (or inside a hand-over that called us): it is
        // joined once it has finished, never from within its own callback.
        m_retiredPlayers.push_back(std::move(player));
    }
    ReapRetiredPlayers(false);
}

void TForm_Ostrevan::ReapRetiredPlayers(bool waitForAll)
{
    std::vector<std::shared_ptr<TGomoPlayer>> keep;
    for (auto& player : m_retiredPlayers) {
        if (waitForAll) {
            player->Terminate();
            player->KillBrain(false);
        }
        // Without waiting, a player whose thread is still running stays in the list for a later
        // reap.
        if (waitForAll || player->Finished())
            player->Join();
        else
            keep.push_back(std::move(player));
    }
    m_retiredPlayers = std::move(keep);
}

} // namespace korvane
