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
    m_log.SetOnFirstQueued(nullptr);
    m_game->RemoveObserver(m_painter.get());
    m_tournament->RemoveObserver(m_painter.get());
    m_localClients.reset();
    m_link.reset();
    m_remote.reset();
    m_remoteWait.reset();
    m_publisher.reset();
    m_tournament.reset();
    m_game.reset();
}

void MainForm::wireControls()
{
    auto& c = controls;
    c.edP1.onChange = [this] { edP1Change(); };
    c.edP2.onChange = [this] { edP2Change(); };
    c.edTournamentDir.onChange = [this] { edTournamentDirChange(); };
    c.edRecFileName.onChange = [this] { edRecFileNameChange(); };
    c.se_TimeOut.onChange = [this] { se_TimeOutChange(); };
    c.seTOPartie.onChange = [this] { seTOPartieChange(); };
    c.chbxTOPartie.onClick = [this] { chbxTOPartieClick(); };
    c.seMem.onChange = [this] { seMemChange(); };
    c.chbxMem.onClick = [this] { chbxMemClick(); };
    c.sbLight.onClick = [this] { sbLightClick(); };
    c.RadioGroup_Deformation.onClick = [this] {
        boardView.DeformationLevel = std::max(0, controls.RadioGroup_Deformation.itemIndex());
    };
    c.changeBeginningButton.onClick = [this] { controls.chbxChange.setChecked(!controls.chbxChange.checked()); };
    c.rbP1.onClick = [this] { rbP1Click(); };
    c.rbP2.onClick = [this] { rbP1Click(); };
    c.sbPause.onClick = [this] { sbPauseClick(); };
    c.bbContinueGame.onClick = [this] { bbContinueGameClick(); };
    c.bbContinueGames.onClick = [this] { m_tournament->ContinueGamesReal(); };
    c.bbStopTournament.onClick = [this] { bbStopTournamentClick(); };
    c.stopGameButton.onClick = [this] { bbStopTournamentClick(); };
    c.bbStart.onClick = [this] { bbStartClick(); };
    c.bbTournament.onClick = [this] { bbTournamentClick(); };
    c.bbLoadTournament.onClick = [this] { bbLoadTournamentClick(); };
    c.bbContinueTournament.onClick = [this] { bbContinueTournamentClick(); };
    c.bbReplay.onClick = [this] { bbReplayClick(); };
    c.BitBtn2.onClick = [this] { BitBtn2Click(); };
    c.BitBtn3.onClick = [this] { BitBtn3Click(); };
    c.tiTournamentRestart.onTimer = [this] { tiTournamentRestartTimer(); };
    c.tiShutDownPC.onTimer = [this] { tiShutDownPCTimer(); };
    c.seTop.onClick = [this] { seTopClick(); };
    c.limitsOnTimer.onTimer = [this] { turnLimitsOnAfterStartUp(); };
    c.tiLogMess.onTimer = [this] { tiLogMessTimer(); };
    // The log timer runs only while lines wait; a queued line wakes it from any thread.
    m_log.SetOnFirstQueued([this] {
        QMetaObject::invokeMethod(
            this, [this] { controls.tiLogMess.setEnabled(true); }, Qt::QueuedConnection);
    });
    c.tiMem.onTimer = [this] { tiMemTimer(); };
}

void MainForm::wireSettingsControls()
{
    auto& c = controls;
    // Controls whose change reaches a game in progress; the others are read when a start runs.
    for (CheckBox* box : { &c.chbxSwapMarks, &c.chbxPaint, &c.chbxDontPlazPats, &c.chbxHalfTime, &c.chbxRndM2,
             &c.useOpeningBox, &c.randomOpeningBox, &c.chbxChange, &c.ChBxRandom })
        box->onClick = [this, previous = box->onClick] {
            if (previous)
                previous();
            SettingsChanged();
        };
    for (SpinEdit* spin : { &c.seToler, &c.seGamesCount, &c.seContinueGamesPause, &c.seMovePause,
             &c.seRemoteReplWait, &c.openingIndexEdit, &c.seBoardSize })
        spin->onChange = [this] { SettingsChanged(); };
    c.rgRule.onClick = [this] { SettingsChanged(); };
    c.chbxForbidden.onClick = [this] { m_painter->ShowForbiddenPoints(); };
    c.seIdle.onClick = [this] { SettingsChanged(); };
}

void MainForm::FormCreate()
{
    auto& c = controls;
    std::time_t now = std::time(nullptr);
    std::tm utc {};
    gmtime_r(&now, &utc);
    c.edHtmlFile.setText(StrFormat("Turnaj %d", utc.tm_year + 1900));
    boardView.DeformationLevel = std::max(0, c.RadioGroup_Deformation.itemIndex());
    c.seCleanOpLevel.setValue(8);
    c.gadj1.setMaxValue(700);
    c.gadj2.setMaxValue(4900);
    boardView.LoadBackgroundMask(JoinPath(m_appDir, BackgroundFileName));
    boardView.LastMoveFrameColor = board_colors::LastMoveFrame;
    // File brains of runs that crashed left their folders behind.
    RemoveFinishedRunFolders(m_appDir);
    LoadSettings();
    se_TimeOutChange();
    seTOPartieChange();
    seMemChange();
    c.bgctTournament.setActivePage(tabs::New);
    c.pgcResults.setActivePage(tabs::Table);
    c.laThink1.setFontColor(colors::Side1Think);
    c.laThink2.setFontColor(colors::Side2Think);
    m_game->CurPlayerIndex = 1;
    edP1Change();
    edP2Change();
    BuildPatternTables();
    if (c.rgbxRestart.itemIndex() > 0)
        c.tiTournamentRestart.setEnabled(true);
    c.laVersion.setCaption(StrFormat(" Korvane %s", KORVANE_VERSION));
    edTournamentDirChange();
    // Once the window is up, an unfinished tournament of its folder is offered.
    QTimer::singleShot(0, this, [this] { offerUnfinishedTournament(); });
}

void MainForm::turnLimitsOnAfterStartUp()
{
    auto& c = controls;
    c.limitsOnTimer.setEnabled(false);
    // Both limits are on after start-up; their handlers run even when the box was ticked already.
    for (CheckBox* box : { &c.chbxMem, &c.chbxTOPartie }) {
        bool wasChecked = box->checked();
        box->setChecked(true);
        if (wasChecked && box->onClick)
            box->onClick();
    }
}

void MainForm::FormClose()
{
    try {
        SaveSettings();
    } catch (const std::exception& error) {
        m_view.ShowMessage(error.what());
    }
    m_tournament->Stop();
    m_folderLock.Release();
    RemoveRunFolder(m_appDir);
}

void MainForm::edP1Change()
{
    if (!m_game->Running())
        m_game->PlayerSlots[1].Name = Utf8Prefix(controls.edP1.text(), MaxSlotNameLength);
}

void MainForm::edP2Change()
{
    if (!m_game->Running())
        m_game->PlayerSlots[2].Name = Utf8Prefix(controls.edP2.text(), MaxSlotNameLength);
}

void MainForm::edTournamentDirChange()
{
    SettingsChanged();
    // Other threads append to the message file through this copy; the folder itself is made
    // by the next use on the main thread.
    const std::string& name = controls.edTournamentDir.text();
    m_log.SetMessageFile(JoinPath(name.empty() ? m_appDir : JoinPath(m_appDir, name), MessageLogFileName));
}

void MainForm::rbP1Click() { m_tournament->StartSide = controls.rbP1.checked() ? 1 : 2; }

void MainForm::PaintBoxBoardClick(int x, int y) { m_game->HumanClick(x, y); }

void MainForm::Frame_Results1StringGrid1SelectCell(int row)
{
    if (row < 1 || row > int(RankingList.size()))
        return;
    const TTournamentPlayer& player = *RankingList[row - 1];
    std::string hint = RankingHintText(player);
    if (const std::string ratings = m_tournament->RatingHintText(player); !ratings.empty())
        hint += "\r" + ratings;
    controls.StringGrid1.setHint(hint);
    controls.laHintRes.setCaption(hint);
}

} // namespace korvane
