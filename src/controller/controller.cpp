/*
 * MainForm creates the game, the tournament and the painter, registers the painter as an observer
 * of both, and connects each control's callback to a handler. FormCreate fills in defaults, loads
 * the background mask and the settings, and queues the offer of an unfinished tournament.
 * FormClose saves the settings, stops the tournament and releases the run folder. The destructor
 * first shuts down the invoker, then removes the observers, and drops the network parts and the
 * publisher. The tournament is dropped before the game, which it was built from.
 */
#include "controller/controller.h"

#include "controller/form_painter.h"
#include "net/local_clients.h"
#include "net/tournament_link.h"
#include "core/evaluator.h"
#include "core/text_util.h"
#include "platform/clock.h"
#include "platform/run_folder.h"
#include "platform/text_file.h"
#include "publish/publisher.h"
#include "publish/remote_view.h"
#include "tournament/results_text.h"

#include <QTimer>
#include <ctime>

namespace korvane {

MainForm::MainForm(std::string appDir, View& view)
    : m_appDir(std::move(appDir))
    , m_view(view)
    , m_invoker(this)
    , m_game(std::make_unique<Game>(m_invoker, m_log))
    , m_tournament(std::make_unique<Tournament>(*m_game))
    , m_painter(std::make_unique<FormPainter>(*this))
{
    // The painter is registered with both and removed again in the destructor.
    m_game->AddObserver(m_painter.get());
    m_tournament->AddObserver(m_painter.get());
    wireControls();
    wireSettingsControls();
    wireOpeningsPanel();
    wirePublishing();
    wireNetTab();
}

MainForm::~MainForm()
{
    // Player threads waiting in a hand-over are released before anything they might touch goes;
    // then every brain is stopped and every player thread joined.
    m_invoker.Shutdown();
    // Cleared so that a line queued during teardown posts nothing to a form being destroyed.
    m_log.SetOnFirstQueued(nullptr);
    m_game->RemoveObserver(m_painter.get());
    m_tournament->RemoveObserver(m_painter.get());
    m_localClients.reset();
    m_link.reset();
    m_remote.reset();
    m_remoteWait.reset();
    m_publisher.reset();
    // The tournament was built from *m_game, so it goes first.
    m_tournament.reset();
    m_game.reset();
}

void MainForm::wireControls()
{
    auto& c = controls;
    c.firstSeatEdit.onChange = [this] { onFirstSeatEdited(); };
    c.secondSeatEdit.onChange = [this] { onSecondSeatEdited(); };
    c.tournamentFolderEdit.onChange = [this] { onTournamentFolderEdited(); };
    c.recordFileEdit.onChange = [this] { onRecordFileEdited(); };
    c.moveLimitEdit.onChange = [this] { onMoveLimitChanged(); };
    c.gameLimitEdit.onChange = [this] { onGameLimitChanged(); };
    c.gameLimitBox.onClick = [this] { onGameLimitBoxClicked(); };
    c.memoryLimitEdit.onChange = [this] { onMemoryLimitChanged(); };
    c.memoryLimitBox.onClick = [this] { onMemoryLimitBoxClicked(); };
    c.lightButton.onClick = [this] { onLightClicked(); };
    c.markDrawingGroup.onClick = [this] {
        // A group with nothing selected returns a negative index, which is clamped to level 0.
        boardView.DeformationLevel = std::max(0, controls.markDrawingGroup.itemIndex());
    };
    c.changeBeginningButton.onClick = [this] { controls.alternateStartsBox.setChecked(!controls.alternateStartsBox.checked()); };
    c.firstStartsButton.onClick = [this] { onStartingSideClicked(); };
    c.secondStartsButton.onClick = [this] { onStartingSideClicked(); };
    c.pauseButton.onClick = [this] { onPauseClicked(); };
    c.continueGameButton.onClick = [this] { onContinueGameClicked(); };
    c.continueGamesButton.onClick = [this] { m_tournament->goOnAfterGame(); };
    c.stopTournamentButton.onClick = [this] { onStopClicked(); };
    c.stopGameButton.onClick = [this] { onStopClicked(); };
    c.playGameButton.onClick = [this] { onPlayGameClicked(); };
    c.startTournamentButton.onClick = [this] { onStartTournamentClicked(); };
    c.loadTournamentButton.onClick = [this] { onLoadTournamentClicked(); };
    c.continueTournamentButton.onClick = [this] { onContinueTournamentClicked(); };
    c.replayButton.onClick = [this] { onReplayClicked(); };
    c.loadRecordButton.onClick = [this] { onLoadRecordClicked(); };
    c.nextRecordMoveButton.onClick = [this] { onNextRecordMoveClicked(); };
    c.tournamentRestartTimer.onTimer = [this] { onTournamentRestartTimer(); };
    c.shutDownTimer.onTimer = [this] { onShutDownTimer(); };
    c.stayOnTopButton.onClick = [this] { onStayOnTopClicked(); };
    c.limitsOnTimer.onTimer = [this] { turnLimitsOnAfterStartUp(); };
    c.logTimer.onTimer = [this] { onLogTimer(); };
    // The log timer runs only while lines wait; a queued line wakes it from any thread.
    m_log.SetOnFirstQueued([this] {
        // The queued call runs later on this object's thread, so the timer is touched only there,
        // whichever thread queued the line.
        QMetaObject::invokeMethod(
            this, [this] { controls.logTimer.setEnabled(true); }, Qt::QueuedConnection);
    });
    c.statusTimer.onTimer = [this] { onStatusTimer(); };
}

void MainForm::wireSettingsControls()
{
    auto& c = controls;
    // Controls whose change reaches a game in progress; the others are read when a start runs.
    for (CheckBox* box : { &c.swapMarksBox, &c.paintBox, &c.breakOnTieBox, &c.halfTimeBox, &c.randomSecondBrainBox,
             &c.useOpeningBox, &c.randomOpeningBox, &c.alternateStartsBox, &c.randomOrderBox })
        box->onClick = [this, previous = box->onClick] {
            if (previous)
                previous();
            SettingsChanged();
        };
    for (SpinEdit* spin : { &c.toleranceEdit, &c.gamesPerPairEdit, &c.pauseBetweenGamesEdit, &c.movePauseEdit,
             &c.remoteReplayWaitEdit, &c.openingIndexEdit, &c.boardSizeEdit })
        spin->onChange = [this] { SettingsChanged(); };
    c.ruleGroup.onClick = [this] { SettingsChanged(); };
    c.showForbiddenBox.onClick = [this] { m_painter->ShowForbiddenPoints(); };
    c.idlePriorityButton.onClick = [this] { SettingsChanged(); };
}

void MainForm::FormCreate()
{
    auto& c = controls;
    std::time_t now = std::time(nullptr);
    std::tm utc {};
    // The year is taken in UTC, so around New Year it can differ from the local year.
    gmtime_r(&now, &utc);
    c.htmlFileEdit.setText(StrFormat("Turnaj %d", utc.tm_year + 1900));
    boardView.DeformationLevel = std::max(0, c.markDrawingGroup.itemIndex());
    c.cleanLevelEdit.setValue(8);
    c.shortAdjustGauge.setMaxValue(700);
    c.longAdjustGauge.setMaxValue(4900);
    // A missing or unusable mask file leaves the built-in chequer in place.
    boardView.LoadBackgroundMask(JoinPath(m_appDir, BackgroundFileName));
    boardView.LastMoveFrameColor = board_colors::LastMoveFrame;
    // File brains of runs that crashed left their folders behind.
    RemoveFinishedRunFolders(m_appDir);
    LoadSettings();
    // Run once by hand so the loaded settings take effect without waiting for an edit.
    onMoveLimitChanged();
    onGameLimitChanged();
    onMemoryLimitChanged();
    c.settingsTabs.setActivePage(tabs::New);
    c.resultsTabs.setActivePage(tabs::Table);
    c.firstThinkLabel.setFontColor(colors::Side1Think);
    c.secondThinkLabel.setFontColor(colors::Side2Think);
    m_game->CurPlayerIndex = 1;
    onFirstSeatEdited();
    onSecondSeatEdited();
    BuildPatternTables();
    // The restart timer is started only when a restart option beyond the first is chosen.
    if (c.restartGroup.itemIndex() > 0)
        c.tournamentRestartTimer.setEnabled(true);
    c.versionLabel.setCaption(StrFormat(" Korvane %s", KORVANE_VERSION));
    onTournamentFolderEdited();
    // Once the window is up, an unfinished tournament of its folder is offered.
    QTimer::singleShot(0, this, [this] { offerUnfinishedTournament(); });
}

void MainForm::turnLimitsOnAfterStartUp()
{
    auto& c = controls;
    // The timer disables itself, so this runs only once.
    c.limitsOnTimer.setEnabled(false);
    // Both limits are on after start-up; their handlers run even when the box was ticked already.
    for (CheckBox* box : { &c.memoryLimitBox, &c.gameLimitBox }) {
        bool wasChecked = box->checked();
        box->setChecked(true);
        // setChecked(true) on a box that is already ticked changes nothing, so its handler is
        // called directly.
        if (wasChecked && box->onClick)
            box->onClick();
    }
}

void MainForm::FormClose()
{
    // A save failure is shown, but closing goes on.
    try {
        SaveSettings();
    } catch (const std::exception& error) {
        m_view.ShowMessage(error.what());
    }
    // The tournament stops before the folder lock is released and the run folder removed.
    m_tournament->Stop();
    m_folderLock.Release();
    RemoveRunFolder(m_appDir);
}

void MainForm::onFirstSeatEdited()
{
    // Edits made while a game runs are not applied to the seat.
    if (!m_game->Running())
        m_game->PlayerSlots[1].Name = Utf8Prefix(controls.firstSeatEdit.text(), MaxSlotNameLength);
}

void MainForm::onSecondSeatEdited()
{
    if (!m_game->Running())
        m_game->PlayerSlots[2].Name = Utf8Prefix(controls.secondSeatEdit.text(), MaxSlotNameLength);
}

void MainForm::onTournamentFolderEdited()
{
    SettingsChanged();
    // Other threads append to the message file through this copy; the folder itself is made
    // by the next use on the main thread.
    const std::string& name = controls.tournamentFolderEdit.text();
    // An empty folder name puts the message log straight into the program's folder.
    m_log.SetMessageFile(JoinPath(name.empty() ? m_appDir : JoinPath(m_appDir, name), MessageLogFileName));
}

// Any state other than the first button being checked gives side 2.
void MainForm::onStartingSideClicked() { m_tournament->StartSide = controls.firstStartsButton.checked() ? 1 : 2; }

void MainForm::onBoardClicked(int x, int y) { m_game->HumanClick(x, y); }

void MainForm::onRankingRowSelected(int row)
{
    // Rows start at 1: row 1 shows RankingList[0]. Rows outside the list are ignored.
    if (row < 1 || row > int(RankingList.size()))
        return;
    const TournamentPlayer& player = *RankingList[row - 1];
    std::string hint = RankingHintText(player);
    if (const std::string ratings = m_tournament->RatingHintText(player); !ratings.empty())
        hint += "\r" + ratings;
    controls.rankingGrid.setHint(hint);
    controls.rankingHintLabel.setCaption(hint);
}

} // namespace korvane
