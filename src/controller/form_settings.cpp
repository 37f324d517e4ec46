/*
 * Moves settings between the window's controls, the organiser settings file and the game,
 * tournament and publisher models. `FillGameSettings` and `FillTournamentSettings` read the
 * controls into settings structures, and `SettingsChanged` pushes them to whichever models exist.
 * `LoadSettings` reads the file and then fills the controls; `SaveSettings` writes the control
 * values back over the loaded settings. Both loading and every edit end in `SettingsChanged`.
 */
#include "controller/controller.h"

#include "core/text_util.h"
#include "platform/run_folder.h"
#include "players/brain_folder.h"
#include "publish/publisher.h"

#include <algorithm>

namespace korvane {

GameSettings MainForm::FillGameSettings() const
{
    const auto& c = controls;
    GameSettings s;
    s.moveLimitS = c.moveLimitEdit.value();
    s.toleranceMs = c.toleranceEdit.value();
    s.gameLimitOn = c.gameLimitBox.checked();
    s.gameLimitS = c.gameLimitEdit.value();
    s.halfTimeForFirst = c.halfTimeBox.checked();
    s.memoryLimitOn = c.memoryLimitBox.checked();
    // Switching the limit off leaves later pipe brains told the last limit that was in force.
    s.memoryLimitMB = c.memoryLimitBox.checked() ? c.memoryLimitEdit.value() : m_game->Settings().memoryLimitMB;
    s.breakOnTie = c.breakOnTieBox.checked();
    s.swapMarks = c.swapMarksBox.checked();
    s.idlePriority = c.idlePriorityButton.down();
    s.paint = c.paintBox.checked();
    // With the board not painted no one watches the gauges either.
    s.thinkGaugesShown = s.paint;
    s.light = c.lightButton.down();
    s.tellPipeBrainsTheRecord = c.useOpeningBox.checked();
    s.randomSecondBrain = c.randomSecondBrainBox.checked();
    // The brain list is copied only when the second brain is chosen at random.
    if (s.randomSecondBrain)
        s.brainList = c.brainListMemo.lines();
    s.movePauseMs = c.movePauseEdit.value();
    s.replayMoveWaitMs = c.remoteReplayWaitEdit.value();
    s.homeDir = m_appDir;
    s.windowsRunner = platformSettings.windowsRunner;
    s.brainFolder = brainFolder;
    s.protocolDir = RunFolderPath(m_appDir);
    s.league.boardSize = c.boardSizeEdit.value();
    // The radio group's index is clamped to the three rules, so, for example, -1 with nothing
    // selected becomes rule 0.
    s.league.rule = GameRule(std::clamp(c.ruleGroup.itemIndex(), 0, 2));
    return s;
}

TournamentSettings MainForm::FillTournamentSettings() const
{
    const auto& c = controls;
    TournamentSettings s;
    s.brains = c.brainListMemo.lines();
    s.gamesPerPair = c.gamesPerPairEdit.value();
    s.alternateStart = c.alternateStartsBox.checked();
    s.randomOrder = c.randomOrderBox.checked();
    s.server = c.serverBox.checked();
    s.homeDir = m_appDir;
    s.folderName = c.tournamentFolderEdit.text();
    s.light = c.lightButton.down();
    s.useOpenings = c.useOpeningBox.checked();
    s.randomOpening = c.randomOpeningBox.checked();
    s.openingIndex = c.openingIndexEdit.value();
    s.openings = c.openingsMemo.lines();
    s.pauseBetweenGamesMs = c.pauseBetweenGamesEdit.value();
    s.brainFolderLimitMB = platformSettings.brainFolderLimitMB;
    s.bookMode = BookMode;
    s.book.autoAdjust = c.autoAdjustBox.checked();
    s.book.cleanLevel = c.cleanLevelEdit.value();
    s.game = FillGameSettings();
    return s;
}

void MainForm::ShowLeague(const League& league)
{
    controls.boardSizeEdit.setValue(league.boardSize);
    controls.ruleGroup.setItemIndex(int(league.rule));
}

void MainForm::SettingsChanged()
{
    // Either model may not exist yet, as when `LoadSettings` runs before wiring, so each is
    // updated only if present.
    if (m_tournament)
        m_tournament->SetSettings(FillTournamentSettings());
    if (m_publisher)
        m_publisher->SetSettings(FillPublishSettings());
}

void MainForm::LoadSettings()
{
    auto& c = controls;
    // The defaults come from the current controls, so a key missing from the file keeps what the
    // window shows.
    OrganiserSettings defaults;
    defaults.recFileName = c.recordFileEdit.text();
    defaults.deformation = c.markDrawingGroup.itemIndex();
    defaults.windowState = c.windowState;
    platformSettings = LoadOrganiserSettings(m_appDir, defaults);
    const OrganiserSettings& s = platformSettings;
    const PreparedBrainFolder folder = PrepareBrainFolder(m_appDir, s.brainFolder);
    brainFolder = folder.path;
    if (!folder.notice.empty())
        QueueLog(HeaderLine(ReportHeader, folder.notice));
    c.brainListMemo.setLines(s.brains);
    c.restartGroup.setItemIndex(s.restart);
    c.loadFolderEdit.setText(s.tournamentDir);
    c.tournamentFolderEdit.setText(s.tournamentDir);
    c.recordFileEdit.setText(s.recFileName);
    c.idlePriorityButton.setDown(s.idle);
    c.markDrawingGroup.setItemIndex(s.deformation);
    c.windowState = s.windowState;
    ShowLeague(s.league);
    if (!s.leagueFault.empty())
        QueueLog(HeaderLine(ReportHeader, s.leagueFault));
    // The FTP server and user overwrite the edits only when the file gives them.
    if (!s.ftpServer.empty())
        c.ftpServerEdit.setText(s.ftpServer);
    if (!s.ftpUser.empty())
        c.ftpUserEdit.setText(s.ftpUser);
    // A restart setting above 0 arms the timer that later loads and continues the tournament.
    if (s.restart > 0)
        c.tournamentRestartTimer.setEnabled(true);
    SettingsChanged();
}

void MainForm::SaveSettings()
{
    const auto& c = controls;
    // Fields that have no control keep the values loaded from the file.
    OrganiserSettings s = platformSettings;
    s.brains = c.brainListMemo.lines();
    s.restart = c.restartGroup.itemIndex();
    s.tournamentDir = c.tournamentFolderEdit.text();
    s.recFileName = c.recordFileEdit.text();
    s.gamesPauseMs = c.pauseBetweenGamesEdit.value();
    s.movePauseMs = c.movePauseEdit.value();
    s.idle = c.idlePriorityButton.down();
    s.windowState = c.windowState;
    s.deformation = c.markDrawingGroup.itemIndex();
    // The league is written from the board-size and rule controls as `FillGameSettings` reads
    // them.
    s.league = FillGameSettings().league;
    SaveOrganiserSettings(m_appDir, s);
}

void MainForm::onStayOnTopClicked()
{
    controls.stayOnTop = controls.stayOnTopButton.down();
    m_view.SetStayOnTop(controls.stayOnTop);
}

void MainForm::onRecordFileEdited()
{
    auto& c = controls;
    const std::string& text = c.recordFileEdit.text();
    // This exact text reveals the record-upload box. Nothing here hides it again.
    if (text == "MirrorBox")
        c.uploadRecordsBox.setVisible(true);
    // Book mode compares the text with `BookModeWord` after ASCII upper-casing, so letter case
    // does not matter.
    BookMode = ToUpperAscii(text) == BookModeWord;
    c.openingsPanel.setVisible(BookMode);
    SettingsChanged();
}

} // namespace korvane
