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
    for (const std::string& line : lines)
        count += IsBlankListLine(line) ? 0 : 1;
    return count;
}

std::string FolderShown(const std::string& name) { return name.empty() ? "the home folder" : "the folder \"" + name + "\""; }

} // namespace

bool MainForm::tournamentMayStart()
{
    const int brains = BrainsInList(controls.mmTournament.lines());
    if (brains < 2) {
        m_view.ShowMessage(StrFormat("A tournament needs two brains at least; the brain list holds %d. "
                                     "Type one brain per line into the list on the tab \"new\".",
            brains));
        return false;
    }
    SettingsChanged();
    const int saved = m_tournament->SavedUnfinishedBrains();
    if (saved == 0)
        return true;
    return m_view.AskYesNo(StrFormat("%s holds an unfinished tournament of %d brains. Start a new "
                                     "tournament over it? Its results will be lost.\n\nTo go on with "
                                     "it instead, answer No and press Continue on the tab \"rec\".",
        FolderShown(controls.edTournamentDir.text()).c_str(), saved));
}

void MainForm::offerUnfinishedTournament()
{
    auto& c = controls;
    if (c.rgbxRestart.itemIndex() > 0 || !c.bbTournament.enabled() || m_game->Running())
        return;
    const int saved = m_tournament->SavedUnfinishedBrains();
    if (saved == 0)
        return;
    c.edTournamentLoad.setText(c.edTournamentDir.text());
    bbLoadTournamentClick();
    if (!m_loadedFolder)
        return;
    if (m_view.AskYesNo(StrFormat("%s holds an unfinished tournament of %d brains. Continue it now?",
            FolderShown(c.edTournamentDir.text()).c_str(), saved)))
        bbContinueTournamentClick();
}

void MainForm::bbTournamentClick()
{
    auto& c = controls;
    // A name the state file cannot keep is refused before anything is locked or started.
    if (const std::string problem = UnsavableBrainName(c.mmTournament.lines()); !problem.empty()) {
        view().ShowMessage(problem);
        return;
    }
    if (!tournamentMayStart())
        return;
    if (!takeTournamentFolder())
        return;
    m_loadedFolder.reset();
    lockTournamentControls(true);
    for (Control* control : std::initializer_list<Control*> { &c.bbContinueTournament, &c.bbReplay,
             &c.mmTournament, &c.gbxGame, &c.bbTournament })
        control->setEnabled(false);
    c.sbPause.setEnabled(true);
    c.sbPause.setDown(false);
    m_game->SetPaused(false);
    c.chbxChange.setChecked(true);
    c.sgResults.setVisible(true);
    SettingsChanged();
    // A refused start has said why; the window is left as it was before START.
    if (!m_tournament->StartTournament()) {
        lockTournamentControls(false);
        for (Control* control : std::initializer_list<Control*> { &c.mmTournament, &c.gbxGame, &c.bbTournament })
            control->setEnabled(true);
        c.sbPause.setEnabled(false);
        c.bbContinueTournament.setEnabled(m_tournament->SavedUnfinishedBrains() > 0);
        m_folderLock.Release();
        return;
    }
    StartParallelGames();
}

void MainForm::bbLoadTournamentClick()
{
    controls.edTournamentDir.setText(controls.edTournamentLoad.text());
    SettingsChanged();
    m_loadedFolder.reset();
    if (m_tournament->LoadTournament())
        m_loadedFolder = controls.edTournamentLoad.text();
}

void MainForm::bbContinueTournamentClick()
{
    auto& c = controls;
    // Continue loads the folder's tournament itself when it is not the one loaded.
    if (m_loadedFolder != c.edTournamentLoad.text())
        bbLoadTournamentClick();
    if (!m_loadedFolder || m_tournament->TournamentFinished)
        return;
    c.edTournamentDir.setText(c.edTournamentLoad.text());
    if (!takeTournamentFolder())
        return;
    c.bbTournament.setEnabled(false);
    c.bgctTournament.setActivePage(tabs::New);
    lockTournamentControls(true);
    c.sbPause.setEnabled(true);
    c.bbContinueGames.setEnabled(true);
    SettingsChanged();
    m_tournament->ContinueTournament();
}

void MainForm::bbReplayClick()
{
    auto& c = controls;
    if (!takeTournamentFolder())
        return;
    c.bbTournament.setEnabled(false);
    c.bgctTournament.setActivePage(tabs::New);
    lockTournamentControls(true);
    SettingsChanged();
    m_tournament->Replay();
}

bool MainForm::takeTournamentFolder()
{
    const std::string& name = controls.edTournamentDir.text();
    const std::string folder = name.empty() ? m_appDir : JoinPath(m_appDir, name);
    EnsureDirectory(folder);
    std::string problem;
    if (!m_folderLock.Acquire(folder, problem, RunId())) {
        view().ShowMessage(problem);
        return false;
    }
    if (const int left = KillProcessesOfRun(m_folderLock.PreviousRun()); left > 0)
        m_log.QueueLog(HeaderLine(ReportHeader,
            StrFormat("stopped %d process(es) an earlier run of %s left behind", left, folder.c_str())));
    return true;
}

void MainForm::tiTournamentRestartTimer()
{
    controls.tiTournamentRestart.setEnabled(false);
    bbLoadTournamentClick();
    if (!m_tournament->TournamentFinished)
        bbContinueTournamentClick();
}

void MainForm::TournamentSaveFailed(const std::string& text)
{
    // The tournament has stopped itself; the window follows once the report is over, as if the
    // user had pressed Stop, so that Continue goes on from what was saved.
    QTimer::singleShot(0, this, [this, text] {
        bbStopTournamentClick();
        m_view.ShowMessage("The tournament stopped: " + text
            + ". Everything saved before is kept. Free space on the disk (or give the folder back "
              "its access), then press Continue on the tab \"rec\".");
    });
}

void MainForm::tiShutDownPCTimer()
{
    controls.tiShutDownPC.setEnabled(false);
    PowerOff(platformSettings.powerOffCommand);
    QCoreApplication::exit(0);
}

} // namespace korvane
