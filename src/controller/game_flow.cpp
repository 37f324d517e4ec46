/*
 * Drives each game. StartGame resets the board, counters and record, rebuilds both players from
 * the name fields and calls StartPlayer. StartPlayer either opens the board to clicks for a human
 * side or asks the AI on move for a move, forced from PendingOpening while that string holds
 * moves. An accepted move leads through ContinueGame back to StartPlayer for the other side, and
 * ContinueGames closes a finished game, logs it and notifies observers. In replay mode a timer
 * replaces the AI request, and the pause button holds the loop between moves. CurPlayerIndex, 1 or
 * 2, selects the side.
 */
#include "controller/controller.h"

#include "core/int_text.h"
#include "core/text_util.h"
#include "platform/clock.h"
#include "players/pipe_player.h"

#include <QElapsedTimer>
#include <QThread>

namespace korvane {

namespace {

// "[10,10]": x from characters 2-3 and y from characters 5-6 of the next group.
Move TakeOpeningMove(std::string& opening)
{
    // Each move takes exactly seven characters with two-character coordinates: from
    // "[10,12][11,12]" this returns (10,12) and leaves "[11,12]". Fewer than seven characters left
    // throws.
    if (opening.size() < 7)
        throw std::runtime_error("Bad opening '" + opening + "'");
    Move move { StrToInt(opening.substr(1, 2)), StrToInt(opening.substr(4, 2)) };
    opening.erase(0, 7);
    return move;
}

} // namespace

TGomoPlayer* TForm_Ostrevan::playerOf(int side) const
{
    // Only sides 1 and 2 are accepted; 0 or 3 throws.
    if (side < 1 || side > 2)
        throw std::out_of_range("Range check error");
    return GomoPlayers[side].get();
}

void TForm_Ostrevan::runMoveClock()
{
    // The move clock only runs while a tournament is live and not being replayed.
    if (!TournamentFinished && !ReplayMode())
        controls.tiTO.setEnabled(true);
}

void TForm_Ostrevan::stopMoveClock() { controls.tiTO.setEnabled(false); }

void TForm_Ostrevan::rbP1Click() { CurPlayerIndex = controls.rbP1.checked() ? 1 : 2; }

void TForm_Ostrevan::StartGame()
{
    // Guards against re-entry while events are processed during the remote wait. The flag is
    // cleared after the catch, so an error does not leave it set.
    if (StartGameBusy)
        return;
    StartGameBusy = true;
    auto& c = controls;
    try {
        ChooseOpening();
        HumanInGame = false;
        if (!LightMode())
            QueueLog(StrFormat("** GAME %d START %s", GamesPlayed + 1, FormatDateTime(HPNow()).c_str()));
        GameFinished = false;
        SaveTournament(P1_idx, P2_idx);
        // In remote mode the start is delayed about one second while pending events keep being
        // handled.
        if (RemoteMode) {
            QElapsedTimer wait;
            wait.start();
            while (wait.elapsed() < 1000) {
                m_view.ProcessMessages();
                QThread::msleep(1);
            }
        }
        ClearBoard();
        MoveCount = 0;
        // Sets CurPlayerIndex from the radio buttons, so the side that PrepareLoadedPair checked
        // moves first.
        rbP1Click();
        c.mmMoves.clear();
        c.mmRecord.clear();
        PlayerSlots[1].GameTime = 0;
        PlayerSlots[2].GameTime = 0;
        m_boardAcceptsClicks = false;
        if (TournamentMode) {
            c.mmRecord.tag = 2;
            TournamentPlayers[1] = Roster.at(P1_idx).get();
            TournamentPlayers[2] = Roster.at(P2_idx).get();
        }
        // Outside a tournament the players are made here as well, or the one-game start
        // would never play.
        FreePlayers();
        CreatePlayer(1, c.edP1.text());
        CreatePlayer(2, c.edP2.text());
        if (TournamentMode && ReplayMode()) {
            loadReplayRecord();
            // When either player is in the mmBeep list, the replay beeps and/or waits for OK, and
            // the loop stops at the first match.
            for (const std::string& favourite : c.mmBeep.lines()) {
                if (!EqualsNoCase(favourite, c.edP1.text()) && !EqualsNoCase(favourite, c.edP2.text()))
                    continue;
                if (c.CheckBox1.checked())
                    for (int frequency : { 440, 220, 440 })
                        m_view.Beep(frequency, 10);
                if (c.CheckBox2.checked())
                    m_view.ShowMessage("Pres OK to continue");
                break;
            }
        } else if (TournamentMode) {
            c.mmRecord.add(PlayerSlots[1].Name);
            c.mmRecord.add(PlayerSlots[2].Name);
        }
        if (HumanInGame)
            m_view.ShowMessage("Press \"OK\" to start game");
        StartPlayer();
    } catch (const std::exception& error) {
        ReportMessage(std::string(error.what()) + "StartGame");
    }
    StartGameBusy = false;
}

void TForm_Ostrevan::StartPlayer()
{
    auto& c = controls;
    try {
        // The move clock ticks every 500 ms, except in replay, where its interval is left alone.
        if (!ReplayMode())
            c.tiTO.setInterval(500);
        TPlayerSlot& slot = PlayerSlots.at(CurPlayerIndex);
        if (!slot.IsAI) {
            m_boardAcceptsClicks = true;
            return;
        }
        if (c.chbxRndM2.checked() && CurPlayerIndex == 2) {
            const int lines = c.mmTournament.count();
            const int line = MoveCount < 3 || lines < 2
                ? 1
                : 1 + std::uniform_int_distribution<int>(0, lines - 2)(m_random);
            c.edP2.setText(c.mmTournament.line(line));
            if (GomoPlayers[2])
                GomoPlayers[2]->SetBrainName(c.edP2.text());
        }
        if (ReplayMode()) {
            // In replay the next move is read by the tiContinueGame timer, whose interval is
            // raised to at least 1 ms.
            c.tiContinueGame.setInterval(std::max(1, c.tiContinueGame.interval()));
            c.tiContinueGame.setEnabled(true);
            return;
        }
        TGomoPlayer* player = playerOf(CurPlayerIndex);
        if (!player)
            throw std::runtime_error("No player on move");
        // The board and side files are written and the opponent's last move is passed before the
        // request, so the brain sees the current position.
        WriteBoardFiles();
        WriteSideFile();
        player->SetOpponentMove(LastMove.x, LastMove.y);
        if (auto* pipe = dynamic_cast<TGomoPlayer_Pipe*>(player))
            pipe->UpdateBoardLines(c.mmRecord.lines());
        // While the opening string holds moves, each one is forced on the player instead of asking
        // it.
        if (!PendingOpening.empty()) {
            Move forced = TakeOpeningMove(PendingOpening);
            player->PlayForcedMove(forced.x, forced.y);
        } else {
            player->RequestMove();
        }
        player->Resume();
        runMoveClock();
    } catch (const std::exception& error) {
        ReportMessage(std::string(error.what()) + "StartPlayer");
    }
}

void TForm_Ostrevan::ContinueGame()
{
    auto& c = controls;
    if (c.sbPause.down() && !ContinueRequested)
        return;
    try {
        c.bbContinueGame.setEnabled(false);
        runMoveClock();
        StartPlayer();
    } catch (const std::exception& error) {
        ReportMessage(std::string(error.what()) + "ContinueGame");
    }
}

void TForm_Ostrevan::ContinueGames()
{
    if (TournamentFinished)
        return;
    auto& c = controls;
    try {
        if (!LightMode()) {
            const std::string separator(39, '_');
            QueueLog(StrFormat("** GAME %d END %s", GamesPlayed + 1, FormatDateTime(HPNow()).c_str()));
            QueueLog(separator);
            QueueLog(PadRight(c.edP1.text(), 20) + " time: " + PadLeft(c.laMThink1.caption(), 6) + "  ");
            QueueLog(PadRight(c.edP2.text(), 20) + " time: " + PadLeft(c.laMThink2.caption(), 6) + "  ");
            QueueLog(separator);
        }
        ++GamesPlayed;
        const int g = c.seGamesCount.value();
        const int n = int(Roster.size());
        const int r = n - P1_idx;
        // With g games per pair and n roster entries: for g=2, n=4, P1_idx=1, P2_idx=2 and
        // GamesPlayed=1, r=3, the maximum is 2*4*3/2=12 and the position is 12 - 2*(3 - 0) + 1 =
        // 7.
        const int maximum = g * n * (n - 1) / 2;
        c.gPlayed.setMaxValue(maximum);
        c.gPlayed.setPosition(maximum - g * (r * (r - 1) / 2 - (P2_idx - P1_idx - 1)) + GamesPlayed);
        WriteGameRecord();
        ShowGameResult();
        c.tiHtmpl.setEnabled(true);
        TimeoutFlag = false;
        CreateResults();
        GameFinished = true;
        SaveTournament(P1_idx, P2_idx);
        c.bbContinueGames.setEnabled(true);
        for (auto& observer : gameEndedObservers)
            observer(m_lastOutcome);
        // Observers receive m_lastOutcome, which applyOutcome set before ContinueGames was called.
        ContinueGamesReal();
    } catch (const std::exception& error) {
        ReportMessage(std::string(error.what()) + "ContinueGames");
    }
}

void TForm_Ostrevan::PrepareLoadedPair()
{
    auto& c = controls;
    ClearBoard();
    if (TournamentFinished)
        return;
    c.edP1.setText(c.mmTournament.line(P1_idx));
    c.edP2.setText(c.mmTournament.line(P2_idx));
    TournamentPlayers[1] = Roster.at(P1_idx).get();
    TournamentPlayers[2] = Roster.at(P2_idx).get();
    FreePlayers();
    CreatePlayer(1, c.edP1.text());
    CreatePlayer(2, c.edP2.text());
    c.mmRecord.clear();
    GameFinished = true;
    // Sides alternate by game count. GamesPlayed 0 gives g=1, side 2 and rbP2 checked; GamesPlayed
    // 1 gives side 1.
    const int g = (GamesPlayed + 1) % 2;
    CurPlayerIndex = g + 1;
    (g == 1 ? c.rbP2 : c.rbP1).setChecked(true);
}

void TForm_Ostrevan::sbPauseClick()
{
    auto& c = controls;
    // Releasing pause resumes a game only if it stopped after a move.
    if (!c.sbPause.down() && PausedAfterMove) {
        PausedAfterMove = false;
        c.bbContinueGame.setEnabled(false);
        ContinueGame();
    }
}

void TForm_Ostrevan::bbContinueGameClick()
{
    // ContinueRequested is raised just for this call, so ContinueGame ignores the pause button.
    ContinueRequested = true;
    PausedAfterMove = false;
    ContinueGame();
    ContinueRequested = false;
}

void TForm_Ostrevan::bbStopTournamentClick()
{
    auto& c = controls;
    // Stopping re-enables the setup controls and disables the ones that drive a running
    // tournament.
    for (Control* control : std::initializer_list<Control*> { &c.ChBxRandom, &c.chbxDontPlazPats,
             &c.tbshRecord, &c.mmTournament, &c.gbxGame, &c.bbTournament })
        control->setEnabled(true);
    c.bgctTournament.setTabEnabled(tabs::Rec, true);
    for (Control* control : std::initializer_list<Control*> { &c.bbContinueGames, &c.bbContinueGame, &c.sbPause })
        control->setEnabled(false);
    c.tiContinueGamesPause.setEnabled(false);
    stopMoveClock();
}

void TForm_Ostrevan::tiAftercheckErrorTimer()
{
    controls.tiAftercheckError.setEnabled(false);
    // Retries the move stored in PendingMove after a check failed in ChckMove.
    ChckMove(PendingMove.x, PendingMove.y);
}

void TForm_Ostrevan::tiContinueGameTimer()
{
    controls.tiContinueGame.setEnabled(false);
    // Outside replay the timer tick does nothing beyond switching itself off.
    if (ReplayMode())
        ChckMove(PendingMove.x, PendingMove.y);
}

} // namespace korvane
