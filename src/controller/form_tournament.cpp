/*
 * Starts, loads, continues and replays tournaments from the window and guards against starting
 * over a saved, unfinished one. Every path that runs games first takes the tournament folder's
 * lock through `takeTournamentFolder`, then locks the controls and pushes settings before calling
 * the tournament. `m_loadedFolder` records which load folder was loaded successfully. Continue
 * compares against it and loads the folder again when it differs.
 */
#include "controller/controller.h"

#include "core/text_util.h"
#include "platform/process_keeper.h"
#include "platform/system_actions.h"
#include "platform/text_file.h"
#include "tournament/tournament_files.h"

#include <QCoreApplication>
#include <QTimer>

namespace korvane {

namespace {

int BrainsInList(const std::vector<std::string>& lines)
{
    int count = 0;
    // Blank lines do not count as brains.
    for (const std::string& line : lines)
        count += IsBlankListLine(line) ? 0 : 1;
    return count;
}

// An empty folder name means the program's home folder.
std::string FolderShown(const std::string& name) { return name.empty() ? "the home folder" : "the folder \"" + name + "\""; }

} // namespace

bool MainForm::tournamentMayStart()
{
    const int brains = BrainsInList(controls.brainListMemo.lines());
    if (brains < 2) {
        m_view.ShowMessage(StrFormat("A tournament needs two brains at least; the brain list holds %d. "
                                     "Type one brain per line into the list on the tab \"new\".",
            brains));
        return false;
    }
    // Settings are pushed first, so the check for a saved tournament looks at the folder now in
    // the edit.
    SettingsChanged();
    const int saved = m_tournament->SavedUnfinishedBrains();
    if (saved == 0)
        return true;
    // Answering No cancels the start, so the saved tournament is not overwritten.
    return m_view.AskYesNo(StrFormat("%s holds an unfinished tournament of %d brains. Start a new "
                                     "tournament over it? Its results will be lost.\n\nTo go on with "
                                     "it instead, answer No and press Continue on the tab \"rec\".",
        FolderShown(controls.tournamentFolderEdit.text()).c_str(), saved));
}

void MainForm::offerUnfinishedTournament()
{
    auto& c = controls;
    // Nothing is offered while the restart timer is set, while Start is disabled, or while a game
    // is running.
    if (c.restartGroup.itemIndex() > 0 || !c.startTournamentButton.enabled() || m_game->Running())
        return;
    const int saved = m_tournament->SavedUnfinishedBrains();
    if (saved == 0)
        return;
    c.loadFolderEdit.setText(c.tournamentFolderEdit.text());
    onLoadTournamentClicked();
    // A failed load leaves `m_loadedFolder` empty, and then nothing is offered.
    if (!m_loadedFolder)
        return;
    if (m_view.AskYesNo(StrFormat("%s holds an unfinished tournament of %d brains. Continue it now?",
            FolderShown(c.tournamentFolderEdit.text()).c_str(), saved)))
        onContinueTournamentClicked();
}

void MainForm::onStartTournamentClicked()
{
    auto& c = controls;
    // A name the state file cannot keep is refused before anything is locked or started.
    if (const std::string problem = UnsavableBrainName(c.brainListMemo.lines()); !problem.empty()) {
        view().ShowMessage(problem);
        return;
    }
    // The checks run from cheapest to costliest: the names, then the brain count and saved
    // tournament, then the folder lock.
    if (!tournamentMayStart())
        return;
    if (!takeTournamentFolder())
        return;
    m_loadedFolder.reset();
    lockTournamentControls(true);
    for (Control* control : std::initializer_list<Control*> { &c.continueTournamentButton, &c.replayButton,
             &c.brainListMemo, &c.gameGroup, &c.startTournamentButton })
        control->setEnabled(false);
    c.pauseButton.setEnabled(true);
    c.pauseButton.setDown(false);
    m_game->SetPaused(false);
    // A new tournament always starts with alternating starts on.
    c.alternateStartsBox.setChecked(true);
    c.crossTableGrid.setVisible(true);
    SettingsChanged();
    // A refused start has said why; the window is left as it was before START.
    if (!m_tournament->StartTournament()) {
        lockTournamentControls(false);
        for (Control* control : std::initializer_list<Control*> { &c.brainListMemo, &c.gameGroup, &c.startTournamentButton })
            control->setEnabled(true);
        c.pauseButton.setEnabled(false);
        c.continueTournamentButton.setEnabled(m_tournament->SavedUnfinishedBrains() > 0);
        m_folderLock.Release();
        return;
    }
    StartParallelGames();
}

void MainForm::onLoadTournamentClicked()
{
    controls.tournamentFolderEdit.setText(controls.loadFolderEdit.text());
    SettingsChanged();
    // The marker is cleared before loading, so it is set only by a successful load.
    m_loadedFolder.reset();
    if (m_tournament->LoadTournament())
        m_loadedFolder = controls.loadFolderEdit.text();
}

void MainForm::onContinueTournamentClicked()
{
    auto& c = controls;
    // Continue loads the folder's tournament itself when it is not the one loaded.
    if (m_loadedFolder != c.loadFolderEdit.text())
        onLoadTournamentClicked();
    // Continue does nothing when loading failed or when the loaded tournament has already
    // finished.
    if (!m_loadedFolder || m_tournament->TournamentFinished)
        return;
    c.tournamentFolderEdit.setText(c.loadFolderEdit.text());
    if (!takeTournamentFolder())
        return;
    c.startTournamentButton.setEnabled(false);
    c.settingsTabs.setActivePage(tabs::New);
    lockTournamentControls(true);
    c.pauseButton.setEnabled(true);
    c.continueGamesButton.setEnabled(true);
    SettingsChanged();
    m_tournament->ContinueTournament();
}

void MainForm::onReplayClicked()
{
    auto& c = controls;
    if (!takeTournamentFolder())
        return;
    c.startTournamentButton.setEnabled(false);
    c.settingsTabs.setActivePage(tabs::New);
    lockTournamentControls(true);
    SettingsChanged();
    m_tournament->Replay();
}

bool MainForm::takeTournamentFolder()
{
    const std::string& name = controls.tournamentFolderEdit.text();
    // An empty name means the home folder itself, and otherwise the name is joined below it. The
    // folder is created if it does not exist.
    const std::string folder = name.empty() ? m_appDir : JoinPath(m_appDir, name);
    EnsureDirectory(folder);
    std::string problem;
    // The lock is taken under this run's id. If it cannot be taken, the problem is shown and the
    // caller stops.
    if (!m_folderLock.Acquire(folder, problem, RunId())) {
        view().ShowMessage(problem);
        return false;
    }
    // Processes left by the run that held the lock before are stopped, and their count goes to the
    // log.
    if (const int left = KillProcessesOfRun(m_folderLock.PreviousRun()); left > 0)
        m_log.QueueLog(HeaderLine(ReportHeader,
            StrFormat("stopped %d process(es) an earlier run of %s left behind", left, folder.c_str())));
    return true;
}

void MainForm::onTournamentRestartTimer()
{
    // The timer is one-shot: it loads the folder's tournament and continues it unless it has
    // already finished.
    controls.tournamentRestartTimer.setEnabled(false);
    onLoadTournamentClicked();
    if (!m_tournament->TournamentFinished)
        onContinueTournamentClicked();
}

void MainForm::TournamentSaveFailed(const std::string& text)
{
    // The tournament has stopped itself; the window follows once the report is over, as if the
    // user had pressed Stop, so that Continue goes on from what was saved.
    QTimer::singleShot(0, this, [this, text] {
        onStopClicked();
        m_view.ShowMessage("The tournament stopped: " + text
            + ". Everything saved before is kept. Free space on the disk (or give the folder back "
              "its access), then press Continue on the tab \"rec\".");
    });
}

void MainForm::onShutDownTimer()
{
    controls.shutDownTimer.setEnabled(false);
    // The program exits right after the power-off command is issued.
    PowerOff(platformSettings.powerOffCommand);
    QCoreApplication::exit(0);
}

} // namespace korvane
