/*
 * Runs a round-robin tournament of the brains listed in mmTournament, one match per pair.
 * StartTournament rebuilds Roster from the memo lines, StartGames resets the per-match seat
 * counters and starts the first game, and after each game the pause timer calls ContinueGamesReal.
 * ContinueGamesReal either starts the next game of the match or credits the match, saves, deals
 * the next pair and finally calls endTournament. P1_idx, P2_idx, DealP1_idx, DealP2_idx,
 * GamesPlayed, MatchCredited, TournamentMode and TournamentFinished are the state these steps
 * share. The load, continue, replay and restart handlers re-enter the same path from a saved
 * state.
 */
#include "controller/controller.h"

#include "core/text_util.h"
#include "platform/clock.h"
#include "platform/system_actions.h"
#include "platform/text_file.h"
#include "tournament/tournament_files.h"

#include <QCoreApplication>

namespace korvane {

void TForm_Ostrevan::bbTournamentClick()
{
    auto& c = controls;
    // The opening books are named after the first line as it stands before any shuffle.
    for (Control* control : std::initializer_list<Control*> { &c.ChBxRandom, &c.chbxDontPlazPats,
             &c.tbshRecord, &c.bbContinueTournament, &c.bbReplay })
        control->setEnabled(false);
    c.bgctTournament.setTabEnabled(tabs::Rec, false);
    TournamentFinished = false;
    // Replay is switched off before StartTournament so that a fresh tournament plays its games
    // rather than replaying them.
    SetReplayMode(false);
    if (!c.edTournamentDir.text().empty())
        GetTournamentDir();
    // The start time is taken before StartTournament, so it also covers the roster setup and the
    // initial save.
    TournamentStartTime = HPNow();
    StartTournament();
}

void TForm_Ostrevan::StartTournament()
{
    auto& c = controls;
    StartGameBusy = false;
    PausedAfterMove = false;
    // The shuffle runs before the memo lines are read below, so the roster, the indices and the
    // saved state all follow the shuffled order.
    ShuffleRoster();
    c.sbPause.setEnabled(true);
    c.sbPause.setDown(false);
    c.mmTournament.setEnabled(false);
    c.gbxGame.setEnabled(false);
    c.bbTournament.setEnabled(false);
    // Dealing starts at the pair (0, 1); the dealt pair is zeroed so that DealNextPair's max first
    // follows the played pair.
    P1_idx = 0;
    P2_idx = 1;
    DealP1_idx = 0;
    DealP2_idx = 0;
    c.rbP1.setChecked(true);
    c.sgResults.clearCells();
    std::vector<std::string> lines = c.mmTournament.lines();
    // Walking from the back keeps the indices of the lines still to be checked valid while blank
    // lines are erased.
    for (int i = int(lines.size()) - 1; i >= 0; --i)
        if (IsBlankListLine(lines[i]))
            lines.erase(lines.begin() + i);
    // The cleaned lines are written back because StartGames reads the brain names by index from
    // the memo, and these indices must match Roster.
    c.mmTournament.setLines(lines);
    Roster.clear();
    // TournamentPlayers holds raw pointers into Roster, so it is emptied together with it and none
    // of its entries points at a destroyed record.
    TournamentPlayers = {};
    for (const std::string& line : lines)
        Roster.push_back(std::make_unique<TTournamentPlayer>(line));
    SetupResultTables();
    TournamentMode = true;
    c.chbxChange.setChecked(true);
    c.sgResults.setVisible(true);
    AppendErrorFile(StrFormat("START TURNAJE %s", FormatDateTime(HPNow()).c_str()), true);
    AppendErrorFile("Sem se zapisují Errors", false);
    // The initial state is saved before the first game: saved after it (as the first game's own
    // save comes first), a crash in between left a file without the other brains' sections.
    if (c.chbxServer.checked()) {
        SaveNewTournament();
        StartGames();
    }
}

// Draws lines without replacement until the pool is empty, so each line appears exactly once in
// the new order. It leaves the list untouched when ChBxRandom is off.
void TForm_Ostrevan::ShuffleRoster()
{
    auto& c = controls;
    if (!c.ChBxRandom.checked())
        return;
    std::vector<std::string> pool = c.mmTournament.lines();
    std::vector<std::string> shuffled;
    while (!pool.empty()) {
        const int pick = std::uniform_int_distribution<int>(0, int(pool.size()) - 1)(m_random);
        shuffled.push_back(pool[pick]);
        pool.erase(pool.begin() + pick);
    }
    c.mmTournament.setLines(std::move(shuffled));
}

void TForm_Ostrevan::bbStartClick()
{
    P1_idx = 0;
    TournamentMode = false;
    // No roster record takes part in a game outside a tournament.
    TournamentPlayers = {};
    StartGames();
}

void TForm_Ostrevan::StartGames()
{
    auto& c = controls;
    try {
        if (TournamentMode) {
            c.edP1.setText(c.mmTournament.line(P1_idx));
            c.edP2.setText(c.mmTournament.line(P2_idx));
            if (!LightMode()) {
                QueueLog("*********** MATCH STARTED ************");
                QueueLog(StrFormat("** %s x %s", c.edP1.text().c_str(), c.edP2.text().c_str()));
                QueueLog(std::string(39, '_'));
            }
            if (!c.chbxServer.checked())
                for (int side = 1; side <= 2; ++side)
                    if (TournamentPlayers[side])
                        TournamentPlayers[side]->Reset();
        }
        // The seat counters belong to one match; they are reset here with GamesPlayed and
        // MatchCredited so that ContinueGamesReal credits this match once, after all of its games.
        for (int side = 1; side <= 2; ++side) {
            PlayerSlots[side].GameTime = 0;
            PlayerSlots[side].P1Win = 0;
            PlayerSlots[side].P2Win = 0;
            PlayerSlots[side].MovesPlayed = 0;
        }
        GamesPlayed = 0;
        MatchCredited = false;
        StartGame();
        ShowGameResult();
    } catch (const std::exception& error) {
        ReportMessage(std::string(error.what()) + "StartGames");
    }
}

// The seat with more game wins, counting both wins as starter and wins as second, gets WinStart
// and the other a Lose; equal totals give both a Tie. Example: seat 1 with 2+1 and seat 2 with 1+1
// means 3 against 2, so the first record gets WinStart. Nothing is counted when either seat has no
// roster record.
void TForm_Ostrevan::creditMatch()
{
    TTournamentPlayer* first = TournamentPlayers[1];
    TTournamentPlayer* second = TournamentPlayers[2];
    if (!first || !second)
        return;
    const int w1 = PlayerSlots[1].P1Win + PlayerSlots[1].P2Win;
    const int w2 = PlayerSlots[2].P1Win + PlayerSlots[2].P2Win;
    if (w1 > w2) {
        ++first->WinStart;
        ++second->Lose;
    } else if (w2 > w1) {
        ++second->WinStart;
        ++first->Lose;
    } else {
        ++first->Tie;
        ++second->Tie;
    }
}

void TForm_Ostrevan::ContinueGamesReal()
{
    auto& c = controls;
    try {
        c.tiTO.setEnabled(!TournamentFinished && !ReplayMode());
        c.tiContinueGamesPause.setEnabled(false);
        c.bbContinueGames.setEnabled(false);
        if (TournamentFinished) {
            SaveTournament(P1_idx, P2_idx);
            return;
        }
        // The match still has games to play; with chbxChange on, the other side is made the
        // starter and rbP1Click applies the choice before the game starts.
        if (GamesPlayed < c.seGamesCount.value()) {
            if (c.chbxChange.checked())
                (c.rbP1.checked() ? c.rbP2 : c.rbP1).setChecked(true);
            rbP1Click();
            StartGame();
            return;
        }
        if (!TournamentMode)
            return;
        // MatchCredited keeps a second call for the same finished match from counting it twice.
        if (!MatchCredited)
            creditMatch();
        MatchCredited = true;
        SaveTournament(P1_idx, P2_idx);
        ShowGameResult();
        if (c.chbxChange.checked())
            c.rbP1.setChecked(true);
        DealNextPair();
        P1_idx = DealP1_idx;
        P2_idx = DealP2_idx;
        const int n = c.mmTournament.count();
        // P2_idx past the last brain with P1_idx on or past the second-to-last means every pair
        // has played. Example with 4 brains: DealNextPair turns (2, 3) into (3, 4), which ends the
        // tournament here.
        if (P2_idx > n - 1) {
            if (P1_idx > n - 2) {
                endTournament();
                return;
            }
            P2_idx = P1_idx + 1;
        }
        // Without chbxServer the next pair is only dealt and saved; no game starts, and the
        // time-out timer is switched off.
        if (!c.chbxServer.checked()) {
            c.tiTO.setEnabled(false);
            return;
        }
        if (!TournamentFinished)
            StartGames();
    } catch (const std::exception& error) {
        ReportMessage(std::string(error.what()) + "ContinueGamesReal");
    }
}

// A pair is encoded as P1 * 10000 + P2, so the max takes whichever of the played and the last
// dealt pair comes later in row order (this holds while the indices stay below 10000). That pair's
// second index is then advanced by one, moving to the next row when it runs past the end. Example
// with 4 brains: (1, 3) gives (1, 4); 4 is past index 3, so the row becomes 2 and the pair (2, 3).
void TForm_Ostrevan::DealNextPair()
{
    const int n = controls.mmTournament.count();
    const int k = std::max(P1_idx * 10000 + P2_idx, DealP1_idx * 10000 + DealP2_idx);
    DealP1_idx = k / 10000;
    DealP2_idx = k % 10000 + 1;
    if (DealP2_idx <= n - 1)
        return;
    ++DealP1_idx;
    // On the last row P2 stays past the end, which is how ContinueGamesReal recognises that the
    // tournament is over.
    if (DealP1_idx <= n - 2)
        DealP2_idx = DealP1_idx + 1;
}

void TForm_Ostrevan::endTournament()
{
    auto& c = controls;
    for (Control* control : std::initializer_list<Control*> { &c.gbxGame, &c.bbTournament, &c.ChBxRandom,
             &c.chbxDontPlazPats })
        control->setEnabled(true);
    TournamentFinished = true;
    // The results are built before the save below, so the final state file holds them.
    CreateResults();
    c.tbshRecord.setEnabled(true);
    c.bgctTournament.setTabEnabled(tabs::Rec, true);
    stopMoveClock();
    SaveTournament(P1_idx, P2_idx);
    c.bbReplay.setEnabled(true);
    c.bbContinueTournament.setEnabled(false);
    AppendErrorFile(StrFormat("KONEC TURNAJE %s", FormatDateTime(HPNow()).c_str()), false);
    c.tiHtmpl.setEnabled(true);
    if (c.chbxShutDown.checked())
        c.tiShutDownPC.setEnabled(true);
    for (auto& observer : tournamentEndedObservers)
        observer();
}

// With CheckBox3 off no opening is used. With CheckBox4 on, a random line index is written into
// SpinEdit1 first; the opening is always the line that SpinEdit1 then selects.
void TForm_Ostrevan::ChooseOpening()
{
    auto& c = controls;
    if (!c.CheckBox3.checked()) {
        PendingOpening.clear();
        return;
    }
    if (c.CheckBox4.checked() && c.mmOpen.count() > 0)
        c.SpinEdit1.setValue(std::uniform_int_distribution<int>(0, c.mmOpen.count() - 1)(m_random));
    PendingOpening = c.mmOpen.line(c.SpinEdit1.value());
}

void TForm_Ostrevan::bbLoadTournamentClick()
{
    auto& c = controls;
    c.edTournamentDir.setText(c.edTournamentLoad.text());
    TournamentMode = true;
    // Replay mode is on only while the state loads, and is off again once LoadTournament returns.
    SetReplayMode(true);
    LoadTournament();
    SetReplayMode(false);
}

void TForm_Ostrevan::bbContinueTournamentClick()
{
    auto& c = controls;
    c.edTournamentDir.setText(c.edTournamentLoad.text());
    TournamentFinished = false;
    c.bbTournament.setEnabled(false);
    TournamentMode = true;
    c.bgctTournament.setActivePage(tabs::New);
    c.tbshRecord.setEnabled(false);
    c.bgctTournament.setTabEnabled(tabs::Rec, false);
    SetReplayMode(false);
    c.sbPause.setEnabled(true);
    // An interrupted game is resumed at once; a game that had finished waits for the pause timer
    // to continue the tournament.
    if (!GameFinished) {
        ContinueGame();
        return;
    }
    c.bbContinueGames.setEnabled(true);
    c.tiContinueGamesPause.setInterval(c.seContinueGamesPause.value() + 1);
    c.tiContinueGamesPause.setEnabled(true);
}

void TForm_Ostrevan::bbReplayClick()
{
    auto& c = controls;
    c.bbTournament.setEnabled(false);
    c.bgctTournament.setActivePage(tabs::New);
    c.tbshRecord.setEnabled(false);
    c.bgctTournament.setTabEnabled(tabs::Rec, false);
    SetReplayMode(true);
    TournamentMode = true;
    TournamentFinished = false;
    StartTournament();
}

void TForm_Ostrevan::tiTournamentRestartTimer()
{
    // The timer is disabled first, so the restart runs once. A finished tournament is only loaded,
    // not continued.
    controls.tiTournamentRestart.setEnabled(false);
    bbLoadTournamentClick();
    if (!TournamentFinished)
        bbContinueTournamentClick();
}

void TForm_Ostrevan::tiContinueGamesPauseTimer()
{
    // While the pause button is down, the timer stays enabled and each later tick tries again.
    if (!controls.sbPause.down())
        ContinueGamesReal();
}

void TForm_Ostrevan::tiShutDownPCTimer()
{
    // Disabled before the power-off, so the shutdown is requested only once.
    controls.tiShutDownPC.setEnabled(false);
    PowerOff(powerOffCommand);
    QCoreApplication::exit(0);
}

} // namespace korvane
