/*
 * Judges each move a player hands in and takes the game to its next step. checkMove catches every
 * exception, reports it and starts m_retryCheck. checkMoveSteps takes the move (from the record in
 * a replay), catches up the memory look, decides legality and charges the think time. acceptMove
 * then places the stone and checks for a five, a tie and the turn, while rejectMove frees the
 * players. Both end a game through endGame, which scores the winner, builds the GameOutcome and
 * tells the observers and onFinished.
 */
#include "game/game.h"

#include "core/text_util.h"
#include "platform/clock.h"
#include "players/brain_dialogue.h"
#include "players/pipe_player.h"

namespace korvane {

void Game::checkMove(int x, int y)
{
    try {
        m_pendingMove = Move { x, y };
        Player* player = PlayerOf(CurPlayerIndex);
        if (!player || !m_running)
            return;
        runMoveClock();
        try {
            // A failure to read the brain's message is swallowed so the move is still judged.
            const std::string message = player->BrainMessage();
            if (!message.empty())
                queueLog(HeaderLine(PlayerSlots[CurPlayerIndex].Name, message));
        } catch (...) {
        }
        try {
            checkMoveSteps(x, y);
        } catch (const std::exception& error) {
            report(StrFormat("Err : \"%s\" ", error.what()));
            m_retryCheck.start();
        }
    } catch (const std::exception& error) {
        report(std::string(error.what()) + "ChckMove");
        m_retryCheck.start();
    }
}

void Game::checkMoveSteps(int x, int y)
{
    Player* player = PlayerOf(CurPlayerIndex);
    std::int32_t recordedMs = 0;
    if (m_replay) {
        m_replayStep.stop();
        stopMoveClock();
        // In a replay the record's move replaces the coordinates passed in. At the record's end it
        // is the no-move (-1, -1).
        const RecordedMove move = m_record.ReadNext();
        x = move.x;
        y = move.y;
        recordedMs = move.timeMs;
    }
    // t is in days: recorded milliseconds are converted with MsPerDay, while live play measures
    // from the think's start.
    const double t = m_replay ? recordedMs / MsPerDay : HPNow() - player->GetThinkStart();
    if (!m_replay)
        catchUpMemoryTick(*player, CurPlayerIndex, t);
    // Over its memory limit a brain has lost by that, whatever else went wrong afterwards.
    if (player->MemoryExceeded()) {
        x = y = -1;
        // Clearing the flag makes a brain over its memory end as an Error, not a Timeout, and
        // lossReason names the memory first.
        m_timeoutFlag = false;
    }
    // A foul is asked only of a free cell without a time-out. Otherwise it stays None, so
    // lossReason falls through to the other reasons.
    m_foul = !m_timeoutFlag && IsFreeCell(x, y) ? foulOf(x, y) : Foul::None;
    const bool legal = !m_timeoutFlag && IsFreeCell(x, y) && m_foul == Foul::None;
    std::string errorText;
    if (!legal) {
        errorText = illegalMoveText(x, y);
        report(errorText);
        notify([&](GameObserver& o) { o.onMoveRejected(CurPlayerIndex, m_timeoutFlag, errorText); });
    }
    // A think of a day or more is not charged. The charge comes before accept or reject, so
    // endGame's stats include this move.
    if (t < 1)
        chargeThinkTime(t);
    if (legal)
        acceptMove(x, y, t);
    else
        rejectMove(errorText);
}

std::string Game::illegalMoveText(int x, int y)
{
    const int mover = CurPlayerIndex;
    Player* player = PlayerOf(mover);
    // The roster indices are printed 0-based here, while RecordFileName adds 1 to them.
    std::string text = StrFormat("Err AI \"%s\"   Hra %d,%d  Proti AI \"%s\"  Partie č. %d  ",
        PlayerSlots[mover].Name.c_str(), m_labels.firstIndex, m_labels.secondIndex,
        PlayerSlots[3 - mover].Name.c_str(), m_labels.gamesPlayed);
    // endGame copies m_lossReason into the outcome only for an Error or a Timeout.
    m_lossReason = lossReason(x, y);
    if (m_dialogue)
        m_dialogue->Add(StrFormat("[%d] %s", mover, m_brainNames[mover].c_str()), BrainDialogue::Kind::Event,
            "lost: " + m_lossReason);
    if (player)
        text = StrFormat("%s (%s error: %s)", player->ClassName(), text.c_str(), m_lossReason.c_str());
    if (m_timeoutFlag) {
        text = StrFormat("%s  TIMEOUT %d", text.c_str(), ThinkSeconds);
        if (HumanInGame && player) {
            const std::string notice = player->GetBrainName() + " Time Expired";
            notify([&](GameObserver& o) { o.onNotice(notice); });
        }
    } else {
        text = StrFormat("%s  TAH [%d,%d]", text.c_str(), x, y);
        if (player && player->MemoryExceeded())
            text = StrFormat("%s  MEMERR %u kB", text.c_str(), player->PeakMemory());
    }
    return text;
}

std::string Game::lossReason(int x, int y)
{
    Player* player = PlayerOf(CurPlayerIndex);
    if (!player)
        return {};
    if (player->MemoryExceeded())
        return StrFormat("memory %u MB over the limit %d MB", (player->PeakMemory() + 1023) / 1024,
            m_settings.memoryLimitMB);
    if (m_foul != Foul::None)
        return ForbiddenMoveReason(x, y, m_foul);
    // The reasons are checked in order: memory, foul, the player's own error, its over-time text,
    // then the board. A time-out with no text gives an empty reason.
    std::string reason = player->GetErrorText();
    if (reason.empty() && m_timeoutFlag)
        reason = player->OverTimeText();
    if (!reason.empty() || m_timeoutFlag)
        return reason;
    const bool onBoard = board.OnBoard(x, y);
    return StrFormat(onBoard ? "move [%d,%d] is on a taken cell" : "move [%d,%d] is off the board", x, y);
}

void Game::chargeThinkTime(double t)
{
    const int side = CurPlayerIndex;
    Player* player = PlayerOf(side);
    // Game time comes from the player's own count of milliseconds, not from t. Observers hear of
    // it only when there is a game limit.
    PlayerSlots[side].GameTime = player->GetTimeUsed() / MsPerDay;
    if (m_settings.gameLimitOn) {
        const std::int32_t usedMs = DaysToMs(PlayerSlots[side].GameTime);
        notify([&](GameObserver& o) { o.onGameTimeCharged(side, usedMs); });
    }
    m_totalThinkTime += t;
    SideStats& stats = m_sideStats[side];
    stats.thinkTime += t;
    if (!m_timeoutFlag)
        stats.maxThink = std::max(t, stats.maxThink);
}

void Game::acceptMove(int x, int y, double t)
{
    const StoneMark mark = MarkOfSide(CurPlayerIndex);
    FiveCells five;
    // The win is judged while the board does not yet hold the stone.
    const bool completesFive = completesWinningRow(x, y, mark, five);
    PlaceMove(x, y, mark, DaysToMs(t));
    if (completesFive) {
        notify([&](GameObserver& o) { o.onFive(five, mark); });
        endGame(GameOutcome::Kind::Five);
        return;
    }
    if (m_settings.breakOnTie && MoveCount > TieCheckFrom() && neitherSideCanWin(mark))
        MoveCount = board.CellCount();
    // A drawAfterStones of 0 turns this draw off.
    const bool drawnByStones = m_settings.drawAfterStones > 0 && MoveCount >= m_settings.drawAfterStones;
    if (MoveCount >= board.CellCount() || drawnByStones) {
        endGame(GameOutcome::Kind::Tie);
        return;
    }
    runMoveClock();
    // The sides are numbered 1 and 2, so 3 - side gives the other one.
    CurPlayerIndex = 3 - CurPlayerIndex;
    if (m_paused) {
        // The turn has already passed, so "Continue" resumes with the next side.
        m_pausedAfterMove = true;
        notify([](GameObserver& o) { o.onPausedAfterMove(); });
        return;
    }
    ContinueGame();
}

void Game::rejectMove(const std::string& errorText)
{
    FreePlayers();
    m_errorText = errorText;
    endGame(m_timeoutFlag ? GameOutcome::Kind::Timeout : GameOutcome::Kind::Error);
}

void Game::endGame(GameOutcome::Kind kind)
{
    stopMoveClock();
    m_running = false;
    m_acceptsClicks = false;
    const int mover = CurPlayerIndex;
    // A five wins for the mover and a tie has no winner. An error or a time-out wins for the other
    // side.
    const int winner = kind == GameOutcome::Kind::Five ? mover : kind == GameOutcome::Kind::Tie ? 0 : 3 - mover;
    if (winner)
        ++(MoveCount % 2 == 1 ? PlayerSlots[winner].P1Win : PlayerSlots[winner].P2Win);
    m_lastOutcome = GameOutcome { kind, winner, MoveCount, mover, m_sideStats, m_totalThinkTime, m_errorText,
        kind == GameOutcome::Kind::Error || kind == GameOutcome::Kind::Timeout ? m_lossReason : std::string() };
    // These are cleared so that the next game starts without the old error or time-out.
    m_errorText.clear();
    m_lossReason.clear();
    m_timeoutFlag = false;
    const GameOutcome outcome = m_lastOutcome;
    notify([&](GameObserver& o) { o.onGameEnded(outcome); });
    if (onFinished)
        onFinished(outcome);
}

} // namespace korvane
