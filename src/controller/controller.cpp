#include "controller/controller.h"

#include "core/evaluator.h"
#include "core/text_util.h"
#include "platform/clock.h"
#include "platform/text_file.h"

#include <cmath>
#include <ctime>

namespace korvane {

TForm_Ostrevan::TForm_Ostrevan(std::string appDir, View& view)
    : m_appDir(std::move(appDir))
    , m_view(view)
    , m_invoker(this)
{
    wireControls();
}

TForm_Ostrevan::~TForm_Ostrevan()
{
    // Player threads waiting in a hand-over are released before anything they might touch goes;
    // then every brain is stopped and every player thread joined.
    m_invoker.Shutdown();
    FreePlayers();
    ReapRetiredPlayers(true);
}

void TForm_Ostrevan::wireControls()
{
    auto& c = controls;
    c.edP1.onChange = [this] { edP1Change(); };
    c.edP2.onChange = [this] { edP2Change(); };
    c.chP1.onClick = [this] { chP1Click(); };
    c.chP2.onClick = [this] { chP2Click(); };
    c.edTournamentDir.onChange = [this] { edTournamentDirChange(); };
    c.edRecFileName.onChange = [this] { edRecFileNameChange(); };
    c.se_TimeOut.onChange = [this] { se_TimeOutChange(); };
    c.seTOPartie.onChange = [this] { seTOPartieChange(); };
    c.chbxTOPartie.onClick = [this] { chbxTOPartieClick(); };
    c.seMem.onChange = [this] { seMemChange(); };
    c.chbxMem.onClick = [this] { chbxMemClick(); };
    c.seContinueGamesPause.onChange = [this] { seContinueGamesPauseChange(); };
    c.seMovePause.onChange = [this] { seMovePauseChange(); };
    c.sbLight.onClick = [this] { sbLightClick(); };
    c.chbxSwapMarks.onClick = [this] {
        PlayerMark = controls.chbxSwapMarks.checked() ? std::array<TMark, 3> { 0, 2, 1 }
                                                      : std::array<TMark, 3> { 0, 1, 2 };
    };
    c.RadioGroup_Deformation.onClick = [this] {
        boardView.DeformationLevel = std::max(0, controls.RadioGroup_Deformation.itemIndex());
    };
    c.SpeedButton2.onClick = [this] { controls.chbxChange.setChecked(!controls.chbxChange.checked()); };
    c.chbxPaint.onClick = [this] { chbxPaintClick(); };
    c.rbP1.onClick = [this] { rbP1Click(); };
    c.rbP2.onClick = [this] { rbP1Click(); };
    c.sbPause.onClick = [this] { sbPauseClick(); };
    c.bbContinueGame.onClick = [this] { bbContinueGameClick(); };
    c.bbContinueGames.onClick = [this] { ContinueGamesReal(); };
    c.bbStopTournament.onClick = [this] { bbStopTournamentClick(); };
    c.BitBtn1.onClick = [this] { bbStopTournamentClick(); };
    c.bbStart.onClick = [this] { bbStartClick(); };
    c.bbTournament.onClick = [this] { bbTournamentClick(); };
    c.bbLoadTournament.onClick = [this] { bbLoadTournamentClick(); };
    c.bbContinueTournament.onClick = [this] { bbContinueTournamentClick(); };
    c.bbReplay.onClick = [this] { bbReplayClick(); };
    c.BitBtn2.onClick = [this] { BitBtn2Click(); };
    c.BitBtn3.onClick = [this] { BitBtn3Click(); };
    c.tiTO.onTimer = [this] { tiTOTimer(); };
    c.tiAftercheckError.onTimer = [this] { tiAftercheckErrorTimer(); };
    c.tiContinueGame.onTimer = [this] { tiContinueGameTimer(); };
    c.tiContinueGamesPause.onTimer = [this] { tiContinueGamesPauseTimer(); };
    c.tiTournamentRestart.onTimer = [this] { tiTournamentRestartTimer(); };
    c.tiShutDownPC.onTimer = [this] { tiShutDownPCTimer(); };
    c.tiStartGame.onTimer = [this] {
        controls.tiStartGame.setEnabled(false);
        StartGame();
    };
    c.tiStartGames.onTimer = [this] {
        controls.tiStartGames.setEnabled(false);
        StartGames();
    };
    c.seTop.onClick = [this] { seTopClick(); };
    c.Timer1.onTimer = [this] { Timer1Timer(); };
    c.tiLogMess.onTimer = [this] { tiLogMessTimer(); };
    c.tiMem.onTimer = [this] { tiMemTimer(); };
}

void TForm_Ostrevan::FormCreate()
{
    auto& c = controls;
    RemoteMode = false;
    std::time_t now = std::time(nullptr);
    std::tm utc {};
    gmtime_r(&now, &utc);
    c.edHtmlFile.setText(StrFormat("Turnaj %d", utc.tm_year + 1900));

    se_TimeOutChange();
    seTOPartieChange();
    seMemChange();

    boardView.DeformationLevel = std::max(0, c.RadioGroup_Deformation.itemIndex());
    c.seCleanOpLevel.setValue(8);
    c.gadj1.setMaxValue(700);
    c.gadj2.setMaxValue(4900);
    boardView.LoadBackgroundMask(JoinPath(m_appDir, BackgroundFileName));
    boardView.LastMoveFrameColor = board_colors::LastMoveFrame;

    LastMove = Move {};
    TournamentFinished = false;
    ContinueRequested = false;
    m_random.seed(static_cast<std::mt19937::result_type>(HPNow() * MsPerDay));

    seContinueGamesPauseChange();
    seMovePauseChange();
    LoadSettings();

    c.bgctTournament.setActivePage(tabs::New);
    c.pgcResults.setActivePage(tabs::Table);
    GomoPlayers = {};
    TournamentPlayers = {};
    Roster.clear();

    c.laThink1.setFontColor(colors::Side1Think);
    c.laThink2.setFontColor(colors::Side2Think);

    CurPlayerIndex = 1;
    edP1Change();
    edP2Change();
    chP1Click();
    chP2Click();
    BuildPatternTables();
    if (c.rgbxRestart.itemIndex() > 0)
        c.tiTournamentRestart.setEnabled(true);
    c.laVersion.setCaption(StrFormat(" Korvane %s", KORVANE_VERSION));
    edTournamentDirChange();
}

void TForm_Ostrevan::Timer1Timer()
{
    auto& c = controls;
    c.Timer1.setEnabled(false);
    // Both limits are on after start-up; their handlers run even when the box was ticked already.
    for (CheckBox* box : { &c.chbxMem, &c.chbxTOPartie }) {
        bool wasChecked = box->checked();
        box->setChecked(true);
        if (wasChecked && box->onClick)
            box->onClick();
    }
}

void TForm_Ostrevan::FormClose()
{
    try {
        SaveSettings();
    } catch (const std::exception& error) {
        m_view.ShowMessage(error.what());
    }
    FreePlayers();
}

void TForm_Ostrevan::edP1Change()
{
    PlayerSlots[1].Name = Utf8Prefix(controls.edP1.text(), MaxSlotNameLength);
}

void TForm_Ostrevan::edP2Change()
{
    PlayerSlots[2].Name = Utf8Prefix(controls.edP2.text(), MaxSlotNameLength);
}

void TForm_Ostrevan::chP1Click() { PlayerSlots[1].IsAI = controls.chP1.checked(); }

void TForm_Ostrevan::chP2Click() { PlayerSlots[2].IsAI = controls.chP2.checked(); }

std::string TForm_Ostrevan::GetTournamentDir()
{
    const std::string& name = controls.edTournamentDir.text();
    if (name.empty())
        return {};
    if (!m_tournamentDirKnown) {
        m_tournamentDir = JoinPath(m_appDir, name);
        while (m_tournamentDir.size() > 1 && m_tournamentDir.back() == '/')
            m_tournamentDir.pop_back();
        EnsureDirectory(m_tournamentDir);
        m_tournamentDirKnown = true;
    }
    return m_tournamentDir;
}

std::string TForm_Ostrevan::TournamentFilePath(const std::string& fileName)
{
    std::string dir = GetTournamentDir();
    return JoinPath(dir.empty() ? m_appDir : dir, fileName);
}

void TForm_Ostrevan::edTournamentDirChange()
{
    m_tournamentDirKnown = false;
    // Other threads append to the message file through this copy; the folder itself is made
    // by the next use on the main thread.
    const std::string& name = controls.edTournamentDir.text();
    m_log.SetMessageFile(JoinPath(name.empty() ? m_appDir : JoinPath(m_appDir, name), MessageLogFileName));
}

void TForm_Ostrevan::SetReplayMode(bool on)
{
    m_replayMode = on;
    m_log.SetReplayMode(on);
}

TMark TForm_Ostrevan::MarkOfSide(int side) const { return PlayerMark.at(side); }

} // namespace korvane
