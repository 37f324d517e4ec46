/*
 * Checks a move reported by a player and settles its result. ChckMove records the move, logs any
 * brain message and runs checkMoveSteps. That step reads the recorded move in replay, decides
 * legality, charges think time and hands over to acceptMove or rejectMove. acceptMove places the
 * mark and ends the game on a five or at 400 moves, otherwise switches CurPlayerIndex and
 * continues; rejectMove ends the game as a timeout or error. Both endings pass through
 * applyOutcome, which stores the outcome and updates the win and tournament counters before
 * ContinueGames.
 */
#include "controller/controller.h"

#include "core/text_util.h"
#include "platform/clock.h"

namespace korvane {

namespace {

// Reports an error as its text followed by the name of what was being set.
template <typename Fn> void Guarded(TForm_Ostrevan& form, const char* what, Fn&& fn)
{
    try {
        fn();
    } catch (const std::exception& error) {
        // The name comes first, e.g. "GaugeMThink1.Progress " followed by the error text.
        form.ReportMessage(std::string(what) + error.what());
    }
}

} // namespace

void TForm_Ostrevan::ChckMove(int x, int y)
{
    try {
        // Stored first so the retry timer can check the same move again after an error.
        PendingMove = Move { x, y };
        TGomoPlayer* player = playerOf(CurPlayerIndex);
        // Without a player on move, the report is dropped.
        if (!player)
            return;
        runMoveClock();
        // A failing brain message is ignored so it cannot block the move check.
        try {
            std::string message = player->BrainMessage();
            if (!message.empty())
                QueueLog(HeaderLine(PlayerSlots[CurPlayerIndex].Name, message));
        } catch (...) {
        }
        try {
            checkMoveSteps(x, y);
        } catch (const std::exception& error) {
            ReportMessage(StrFormat("Err : \"%s\" ", error.what()));
            // A failed check is retried later through tiAftercheckError.
            controls.tiAftercheckError.setEnabled(true);
        }
    } catch (const std::exception& error) {
        ReportMessage(std::string(error.what()) + "ChckMove");
        controls.tiAftercheckError.setEnabled(true);
    }
}

void TForm_Ostrevan::checkMoveSteps(int x, int y)
{
    auto& c = controls;
    TGomoPlayer* player = playerOf(CurPlayerIndex);
    std::int32_t recordedMs = 0;
    // In replay the move and its think time come from the record, with both replay timers and the
    // clock stopped first.
    if (ReplayMode()) {
        c.tiContinueGame.setEnabled(false);
        c.tiContinueGamesPause.setEnabled(false);
        stopMoveClock();
        ReadNextMove(x, y, recordedMs);
    }
    // A brain over its memory limit has its move replaced by (-1,-1) before the legality check.
    if (player->MemoryExceeded())
        x = y = -1;
    const bool legal = !TimeoutFlag && IsFreeCell(x, y);
    std::string errorText;
    if (!legal) {
        errorText = illegalMoveText(x, y);
        ReportMessage(errorText);
        AppendErrorFile(errorText, false);
    }
    // Think time in days, taken from the recorded milliseconds in replay and otherwise from the
    // player's think start. Values of a day or more are not charged.
    const double t = ReplayMode() ? recordedMs / MsPerDay : HPNow() - player->GetThinkStart();
    if (t < 1)
        chargeThinkTime(t);
    if (legal)
        acceptMove(x, y, t);
    else
        rejectMove(errorText);
}

std::string TForm_Ostrevan::illegalMoveText(int x, int y)
{
    const int mover = CurPlayerIndex;
    TGomoPlayer* player = playerOf(mover);
    std::string text = StrFormat("Err AI \"%s\"   Hra %d,%d  Proti AI \"%s\"  Partie č. %d  ",
        PlayerSlots[mover].Name.c_str(), P1_idx, P2_idx, PlayerSlots[3 - mover].Name.c_str(), GamesPlayed);
    if (player)
        text = StrFormat("%s (%s error: %s)", player->ClassName(), text.c_str(), player->GetErrorText().c_str());
    // Tournament counters are touched only when both records exist.
    TTournamentPlayer* record = TournamentMode && TournamentPlayers[1] && TournamentPlayers[2]
        ? TournamentPlayers[mover]
        : nullptr;
    if (TimeoutFlag) {
        if (record)
            ++record->TOCOunt;
        text = StrFormat("%s  TIMEOUT %d", text.c_str(), ThinkSeconds);
        if (HumanInGame && player)
            m_view.ShowMessage(player->GetBrainName() + " Time Expired");
    } else {
        if (record)
            ++record->ErrCount;
        text = StrFormat("%s  TAH [%d,%d]", text.c_str(), x, y);
        if (player && player->MemoryExceeded())
            text = StrFormat("%s  MEMERR %u kB", text.c_str(), player->PeakMemory());
    }
    return text;
}

void TForm_Ostrevan::chargeThinkTime(double t)
{
    auto& c = controls;
    const int side = CurPlayerIndex;
    TGomoPlayer* player = playerOf(side);
    // Game time comes from the player's own total, converted from milliseconds to days.
    PlayerSlots[side].GameTime = player->GetTimeUsed() / MsPerDay;
    if (c.chbxTOPartie.checked()) {
        const std::int32_t usedMs = DaysToMs(PlayerSlots[side].GameTime);
        Guarded(*this, side == 1 ? "GaugeMThink1.Progress " : "GaugeMThink2.Progress ",
            [&] { setGameTimeDisplay(side, usedMs); });
    }
    TotalThinkTime += t;
    if (TournamentMode && TournamentPlayers[1] && TournamentPlayers[2]) {
        TTournamentPlayer* record = TournamentPlayers[side];
        record->ThinkTime += t;
        // A timed-out move does not count toward the longest think.
        if (!TimeoutFlag)
            record->MaxThink = std::max(t, record->MaxThink);
    }
}

void TForm_Ostrevan::setGameTimeDisplay(int side, std::int32_t usedMs)
{
    auto& c = controls;
    (side == 1 ? c.GaugeMThink1 : c.GaugeMThink2).setPosition(usedMs);
    (side == 1 ? c.laMThink1 : c.laMThink2).setCaption(GameTimeLabelText(usedMs / MsPerDay));
}

void TForm_Ostrevan::acceptMove(int x, int y, double t)
{
    const TMark mark = MarkOfSide(CurPlayerIndex);
    FiveCells five;
    // The five is evaluated before PlaceMove puts the mark on the board.
    const bool completesFive = EvaluateCell(board, x, y, mark, &five);
    PlaceMove(x, y, mark, DaysToMs(t));
    if (completesFive) {
        highlightFive(five, mark);
        stopMoveClock();
        applyOutcome(GameOutcome::Kind::Five);
        ContinueGames();
        return;
    }
    // With the pat option, a game past 300 moves where no cell scores for this mark is cut to 400,
    // the tie limit below.
    if (controls.chbxDontPlazPats.checked() && MoveCount > 300 && NoCellScores(board, mark))
        MoveCount = 400;
    if (MoveCount >= 400) {
        stopMoveClock();
        applyOutcome(GameOutcome::Kind::Tie);
        ContinueGames();
        return;
    }
    runMoveClock();
    // The side switches before a pause, so resuming asks the next player.
    CurPlayerIndex = 3 - CurPlayerIndex;
    if (controls.sbPause.down()) {
        PausedAfterMove = true;
        controls.bbContinueGame.setEnabled(true);
        return;
    }
    ContinueGame();
}

void TForm_Ostrevan::rejectMove(const std::string& errorText)
{
    auto& c = controls;
    stopMoveClock();
    (CurPlayerIndex == 1 ? c.laThink1 : c.laThink2).setCaption(TimeoutFlag ? "Timeout" : "Err");
    const GameOutcome::Kind kind = TimeoutFlag ? GameOutcome::Kind::Timeout : GameOutcome::Kind::Error;
    FreePlayers();
    applyOutcome(kind);
    if (c.chbxBeep.checked())
        for (auto [frequency, duration] : { std::pair { 110, 10 }, { 110, 10 }, { 110, 10 }, { 220, 20 },
                 { 110, 10 }, { 220, 20 } })
            m_view.Beep(frequency, duration);
    if (c.chbxStopErr.checked())
        m_view.ShowMessage(errorText);
    ContinueGames();
}

void TForm_Ostrevan::applyOutcome(GameOutcome::Kind kind)
{
    const int mover = CurPlayerIndex;
    // The winner is the mover on a five, nobody on a tie and the opponent on a timeout or error.
    // With MoveCount 9 and a five by side 1, odd is true and PlayerSlots[1].P1Win rises.
    const bool odd = MoveCount % 2 == 1;
    const int winner = kind == GameOutcome::Kind::Five ? mover : kind == GameOutcome::Kind::Tie ? 0 : 3 - mover;
    m_lastOutcome = GameOutcome { kind, winner, MoveCount };
    if (winner)
        ++(odd ? PlayerSlots[winner].P1Win : PlayerSlots[winner].P2Win);
    if (!TournamentMode || !TournamentPlayers[1] || !TournamentPlayers[2])
        return;
    ++TournamentPlayers[1]->GamesCount;
    ++TournamentPlayers[2]->GamesCount;
    if (!winner)
        return;
    TTournamentPlayer* won = TournamentPlayers[winner];
    // odd again picks the win column: WinStartSum for an odd count, WinNotStartSum for an even
    // one.
    ++(odd ? won->WinStartSum : won->WinNotStartSum);
    ++TournamentPlayers[3 - winner]->LoseSum;
}

void TForm_Ostrevan::highlightFive(const FiveCells& five, TMark mark)
{
    for (const Move& cell : five.cells) {
        CellDrawing drawing;
        drawing.x = cell.x;
        drawing.y = cell.y;
        // Each of the five cells is redrawn with its own jitter, the five fill and the highlight
        // colour. A failing draw skips that cell only.
        drawing.jitter = boardView.CellJitter.at(cell.x).at(cell.y);
        drawing.frameColor = boardView.LastMoveFrameColor;
        drawing.fillColor = board_colors::FiveFill;
        drawing.markColor = boardView.HighlightColor(mark);
        drawing.markType = mark;
        try {
            m_view.DrawCell(drawing);
        } catch (...) {
        }
    }
}

} // namespace korvane
