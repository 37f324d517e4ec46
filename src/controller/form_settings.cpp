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
    s.moveLimitS = c.se_TimeOut.value();
    s.toleranceMs = c.seToler.value();
    s.gameLimitOn = c.chbxTOPartie.checked();
    s.gameLimitS = c.seTOPartie.value();
    s.halfTimeForFirst = c.chbxHalfTime.checked();
    s.memoryLimitOn = c.chbxMem.checked();
    // Switching the limit off leaves later pipe brains told the last limit that was in force.
    s.memoryLimitMB = c.chbxMem.checked() ? c.seMem.value() : m_game->Settings().memoryLimitMB;
    s.breakOnTie = c.chbxDontPlazPats.checked();
    s.swapMarks = c.chbxSwapMarks.checked();
    s.idlePriority = c.seIdle.down();
    s.paint = c.chbxPaint.checked();
    // With the board not painted no one watches the gauges either.
    s.thinkGaugesShown = s.paint;
    s.light = c.sbLight.down();
    s.tellPipeBrainsTheRecord = c.useOpeningBox.checked();
    s.randomSecondBrain = c.chbxRndM2.checked();
    if (s.randomSecondBrain)
        s.brainList = c.mmTournament.lines();
    s.movePauseMs = c.seMovePause.value();
    s.replayMoveWaitMs = c.seRemoteReplWait.value();
    s.homeDir = m_appDir;
    s.windowsRunner = platformSettings.windowsRunner;
    s.brainFolder = brainFolder;
    s.protocolDir = RunFolderPath(m_appDir);
    s.league.boardSize = c.seBoardSize.value();
    s.league.rule = GameRule(std::clamp(c.rgRule.itemIndex(), 0, 2));
    return s;
}

TournamentSettings MainForm::FillTournamentSettings() const
{
    const auto& c = controls;
    TournamentSettings s;
    s.brains = c.mmTournament.lines();
    s.gamesPerPair = c.seGamesCount.value();
    s.alternateStart = c.chbxChange.checked();
    s.randomOrder = c.ChBxRandom.checked();
    s.server = c.chbxServer.checked();
    s.homeDir = m_appDir;
    s.folderName = c.edTournamentDir.text();
    s.light = c.sbLight.down();
    s.useOpenings = c.useOpeningBox.checked();
    s.randomOpening = c.randomOpeningBox.checked();
    s.openingIndex = c.openingIndexEdit.value();
    s.openings = c.mmOpen.lines();
    s.pauseBetweenGamesMs = c.seContinueGamesPause.value();
    s.brainFolderLimitMB = platformSettings.brainFolderLimitMB;
    s.bookMode = BookMode;
    s.book.autoAdjust = c.chbxAutoAdj.checked();
    s.book.cleanLevel = c.seCleanOpLevel.value();
    s.game = FillGameSettings();
    return s;
}

void MainForm::ShowLeague(const League& league)
{
    controls.seBoardSize.setValue(league.boardSize);
    controls.rgRule.setItemIndex(int(league.rule));
}

void MainForm::SettingsChanged()
{
    if (m_tournament)
        m_tournament->SetSettings(FillTournamentSettings());
    if (m_publisher)
        m_publisher->SetSettings(FillPublishSettings());
}

void MainForm::LoadSettings()
{
    auto& c = controls;
    OrganiserSettings defaults;
    defaults.recFileName = c.edRecFileName.text();
    defaults.deformation = c.RadioGroup_Deformation.itemIndex();
    defaults.windowState = c.windowState;
    platformSettings = LoadOrganiserSettings(m_appDir, defaults);
    const OrganiserSettings& s = platformSettings;
    const PreparedBrainFolder folder = PrepareBrainFolder(m_appDir, s.brainFolder);
    brainFolder = folder.path;
    if (!folder.notice.empty())
        QueueLog(HeaderLine(ReportHeader, folder.notice));
    c.mmTournament.setLines(s.brains);
    c.rgbxRestart.setItemIndex(s.restart);
    c.edTournamentLoad.setText(s.tournamentDir);
    c.edTournamentDir.setText(s.tournamentDir);
    c.edRecFileName.setText(s.recFileName);
    c.seIdle.setDown(s.idle);
    c.RadioGroup_Deformation.setItemIndex(s.deformation);
    c.windowState = s.windowState;
    ShowLeague(s.league);
    if (!s.leagueFault.empty())
        QueueLog(HeaderLine(ReportHeader, s.leagueFault));
    if (!s.ftpServer.empty())
        c.edFTPSer.setText(s.ftpServer);
    if (!s.ftpUser.empty())
        c.edFTPUser.setText(s.ftpUser);
    if (s.restart > 0)
        c.tiTournamentRestart.setEnabled(true);
    SettingsChanged();
}

void MainForm::SaveSettings()
{
    const auto& c = controls;
    OrganiserSettings s = platformSettings;
    s.brains = c.mmTournament.lines();
    s.restart = c.rgbxRestart.itemIndex();
    s.tournamentDir = c.edTournamentDir.text();
    s.recFileName = c.edRecFileName.text();
    s.gamesPauseMs = c.seContinueGamesPause.value();
    s.movePauseMs = c.seMovePause.value();
    s.idle = c.seIdle.down();
    s.windowState = c.windowState;
    s.deformation = c.RadioGroup_Deformation.itemIndex();
    s.league = FillGameSettings().league;
    SaveOrganiserSettings(m_appDir, s);
}

void MainForm::seTopClick()
{
    controls.stayOnTop = controls.seTop.down();
    m_view.SetStayOnTop(controls.stayOnTop);
}

void MainForm::edRecFileNameChange()
{
    auto& c = controls;
    const std::string& text = c.edRecFileName.text();
    if (text == "MirrorBox")
        c.chbxRecUpload.setVisible(true);
    BookMode = ToUpperAscii(text) == BookModeWord;
    c.gbxOpenings.setVisible(BookMode);
    SettingsChanged();
}

} // namespace korvane
