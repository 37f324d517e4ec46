#pragma once

// Every control of the organiser's main window, with its caption, default and range. Captions
// and hints are English; the window shows them through the translation of its language. The names
// are the controls' names; the desktop window binds one widget to each, the headless program
// sets them from its settings and options. Main thread only.

#include "controller/board_view_state.h"
#include "controller/controls.h"
#include "tournament/tournament_types.h"

#include <QtGlobal>

namespace korvane {

// The small window "Wait for remote file" of the remote view (TFWaitForRemoteFile): `window` is
// visible while it is shown, modal to the main window.
struct WaitForRemoteFileControls {
    WaitForRemoteFileControls() { window.setVisible(false); }
    Control window { "FWaitForRemoteFile" };
    Label Label1 { "Label1", QT_TRANSLATE_NOOP("Korvane", "File Name") };
    Label Label2 { "Label2" };
    Memo Memo1 { "Memo1" };
    Button leaveMonitorButton { "leaveMonitorButton", QT_TRANSLATE_NOOP("Korvane", "Leave the monitor") };
    Button refreshFtpButton { "refreshFtpButton", QT_TRANSLATE_NOOP("Korvane", "Refresh FTP") };
};

// The colours the window uses in several places.
namespace colors {
// The think labels wear the normal colours of the two marks.
constexpr Rgb Side1Think = board_colors::CrossNormal;
constexpr Rgb Side2Think = board_colors::RingNormal;
constexpr Rgb SkyBlue = MakeRgb(166, 202, 240);
constexpr Rgb Side2Panel = MakeRgb(252, 160, 150);
constexpr Rgb LogBackground = MakeRgb(0, 64, 128);
constexpr Rgb Red = MakeRgb(255, 0, 0);
constexpr Rgb Lime = MakeRgb(0, 255, 0);
} // namespace colors

// Index of the tabs of the two page controls.
namespace tabs {
constexpr int New = 0, Net = 1, Rec = 2, Rank = 3, Log = 4, Help = 5, Other = 6;
constexpr int Table = 0, Tmp = 1, Msg = 2, Remote = 3, Open = 4;
} // namespace tabs

struct FormControls {
    FormControls();

    // Window
    std::string caption = QT_TRANSLATE_NOOP("Korvane", "Korvane - tournaments of gomoku brains");
    std::string applicationTitle = "Korvane";
    int windowState = 0; // 0 normal, 1 minimised, 2 maximised
    bool stayOnTop = false;

    // Game group
    Control gbxGame { "gbxGame" };
    Edit edP1 { "edP1" }, edP2 { "edP2" };
    CheckBox chP1 { "chP1", QT_TRANSLATE_NOOP("Korvane", "AI"), true }, chP2 { "chP2", "AI", true };
    RadioButton rbP1 { "rbP1", QT_TRANSLATE_NOOP("Korvane", "Starts"), true }, rbP2 { "rbP2", "Starts", false };
    Label pa1sec { "pa1sec", "---" }, pa2Sec { "pa2Sec", "---" };
    Gauge gThink1 { "gThink1" }, gThink2 { "gThink2" };
    Label laThink1 { "laThink1", "---" }, laThink2 { "laThink2", "---" };
    Gauge GaugeMThink1 { "GaugeMThink1" }, GaugeMThink2 { "GaugeMThink2" };
    Label laMThink1 { "laMThink1", "---" }, laMThink2 { "laMThink2", "---" };
    Gauge gauMem1 { "gauMem1" }, gauMem2 { "gauMem2" };
    Label laMemory1 { "laMemory1", "---" }, laMemory2 { "laMemory2", "---" };
    Gauge gActMem1 { "gActMem1" }, gActMem2 { "gActMem2" };
    Label laMxMM1 { "laMxMM1" };
    Label laMove { "laMove", "--" };
    Gauge gPlayed { "gPlayed" };
    Button bbContinueGame { "bbContinueGame", QT_TRANSLATE_NOOP("Korvane", "Continue") };
    Button bbContinueGames { "bbContinueGames", "Continue" };
    Memo mmMoves { "mmMoves" };
    Button bbStart { "bbStart", QT_TRANSLATE_NOOP("Korvane", "Play game") };
    Button stopGameButton { "stopGameButton", "X" };
    CheckBox chbxChange { "chbxChange", QT_TRANSLATE_NOOP("Korvane", "Alternate starts"), true };

    // Tab "new"
    PageControl bgctTournament { "bgctTournament", { "new", "net", "rec", "rank", "Log", "?", "other" } };
    Memo mmTournament { "mmTournament" };
    Button bbTournament { "bbTournament", QT_TRANSLATE_NOOP("Korvane", "START") };
    Button bbStopTournament { "bbStopTournament", "X" };
    Button sbPause { "sbPause", "||", true };
    SpinEdit seGamesCount { "seGamesCount", 10, 1, 10000 };
    SpinEdit se_TimeOut { "se_TimeOut", 30, 1, 10000 };
    SpinEdit seToler { "seToler", 1000, 0, 0 };
    CheckBox chbxTOPartie { "chbxTOPartie", QT_TRANSLATE_NOOP("Korvane", "Game"), false };
    SpinEdit seTOPartie { "seTOPartie", 180, 1, 10000 };
    CheckBox chbxMem { "chbxMem", "", false };
    SpinEdit seMem { "seMem", 80, 1, 1024 };
    CheckBox chbxStopErr { "chbxStopErr", QT_TRANSLATE_NOOP("Korvane", "Pause on error") };
    CheckBox ChBxRandom { "ChBxRandom", QT_TRANSLATE_NOOP("Korvane", "Random order") };
    CheckBox chbxDontPlazPats { "chbxDontPlazPats", QT_TRANSLATE_NOOP("Korvane", "Break on tie") };
    Edit edTournamentDir { "edTournamentDir", "Test" };
    Button sbResults { "sbResults", QT_TRANSLATE_NOOP("Korvane", "Results") };
    // The league of the next start: the board's size and the rule (in GameRule's order).
    SpinEdit seBoardSize { "seBoardSize", 20, 5, 32 };
    RadioGroup rgRule { "rgRule", QT_TRANSLATE_NOOP("Korvane", "Rule"), { "freestyle", "standard", "renju" }, 0 };
    // Black's forbidden points marked on the board while black is to move under renju.
    CheckBox chbxForbidden { "chbxForbidden", QT_TRANSLATE_NOOP("Korvane", "Show forbidden points"), true };

    // Tab "net"
    CheckBox chbxServer { "chbxServer", QT_TRANSLATE_NOOP("Korvane", "Server"), true };
    Edit edPort { "edPort", "12321" };
    Edit edIP { "edIP", "127.0.0.1" };
    Button buConnect { "buConnect", QT_TRANSLATE_NOOP("Korvane", "connect") };
    Button sbSimulateMess { "sbSimulateMess", QT_TRANSLATE_NOOP("Korvane", "for experts!") };
    Memo mmClients { "mmClients" };
    // Matches played at once on this machine: the organiser and clients of its own.
    SpinEdit seParallel { "seParallel", 1, 1, 64 };

    // Tab "rec"
    Control tbshRecord { "tbshRecord" };
    Edit edTournamentLoad { "edTournamentLoad", "Test" };
    Button bbLoadTournament { "bbLoadTournament", QT_TRANSLATE_NOOP("Korvane", "Load") };
    Button bbContinueTournament { "bbContinueTournament", "Continue" };
    Button bbReplay { "bbReplay", QT_TRANSLATE_NOOP("Korvane", "Replay") };
    Edit edRecFileName { "edRecFileName", "0103pbpb02.rec" };
    Button BitBtn2 { "BitBtn2", "Load" };
    Button BitBtn3 { "BitBtn3", ">>" };
    RadioGroup rgbxRestart { "rgbxRestart", QT_TRANSLATE_NOOP("Korvane", "Restart"), { QT_TRANSLATE_NOOP("Korvane", "Never"), QT_TRANSLATE_NOOP("Korvane", "After every match") }, 0 };

    // Tab "rank"
    StringGrid StringGrid1 { "StringGrid1", 5, 1 };
    Label laHintRes { "laHintRes" };

    // Tab "Log"
    Memo mmLog { "mmLog" };

    // Tab "other"
    RadioGroup RadioGroup_Deformation { "RadioGroup_Deformation", QT_TRANSLATE_NOOP("Korvane", "Draw marks"),
        { QT_TRANSLATE_NOOP("Korvane", "exactly"), QT_TRANSLATE_NOOP("Korvane", "like a person"), QT_TRANSLATE_NOOP("Korvane", "roughly") }, 1 };
    CheckBox chbxPaint { "chbxPaint", QT_TRANSLATE_NOOP("Korvane", "Paint"), true };
    Button sbLight { "sbLight", QT_TRANSLATE_NOOP("Korvane", "Light"), true };
    Button changeBeginningButton { "changeBeginningButton", QT_TRANSLATE_NOOP("Korvane", "Change beginning") };
    Button seIdle { "seIdle", QT_TRANSLATE_NOOP("Korvane", "Priority Idle"), true };
    CheckBox chbxShutDown { "chbxShutDown", QT_TRANSLATE_NOOP("Korvane", "Shut down PC") };
    CheckBox chbxBeep { "chbxBeep", QT_TRANSLATE_NOOP("Korvane", "Beep") };
    CheckBox chbxErrBitmap { "chbxErrBitmap", QT_TRANSLATE_NOOP("Korvane", "Error pictures"), true };
    CheckBox chbxRecUpload { "chbxRecUpload", QT_TRANSLATE_NOOP("Korvane", "Upload records") };
    Edit edHtmlFile { "edHtmlFile", "Turnaj" };
    Edit edFTPSer { "edFTPSer" };
    Edit edFTPUser { "edFTPUser" };
    Edit meFTPPassw { "meFTPPassw" };
    Button sbFTP { "sbFTP", "FTP", true };
    Button sbFTPVisible { "sbFTPVisible", "Visible", true };

    // Openings panel
    Control gbxOpenings { "gbxOpenings" };
    SpinEdit seCleanOpLevel { "seCleanOpLevel", 8, 0, 0 };
    SpinEdit seTransform { "seTransform", 2, 1, 8 };
    CheckBox chbxAutoAdj { "chbxAutoAdj", "AutoAdj" };
    CheckBox chbxSwapMarks { "chbxSwapMarks", "Swap marks" };
    CheckBox chbxRndM2 { "chbxRndM2", "RndM2" };
    CheckBox chbxHalfTime { "chbxHalfTime", "1/2 T" };
    CheckBox chbxRandomEnemy { "chbxRandomEnemy", "rnd ene" };
    CheckBox chbxRandomEnemyAll { "chbxRandomEnemyAll", "All" };
    ListBox lbOp1 { "lbOp1" }, lbOp2 { "lbOp2" };
    Label laMaxOp { "laMaxOp", "laMaxOp" };
    Gauge gadj1 { "gadj1", 700 }, gadj2 { "gadj2", 4900 };
    Label laOpWin { "laOpWin", "laOpWin" }, laOpLose { "laOpLose", "laOpLose" };
    Button bRefreshOpennings { "bRefreshOpennings", QT_TRANSLATE_NOOP("Korvane", "Refresh") };
    Button SpeedButton3 { "SpeedButton3", "T" };
    Button bTestFind { "bTestFind", "TestFind" };
    Button buCleanOp { "buCleanOp", "Clean" };
    Button sbAdjustOp { "sbAdjustOp", "Adjust" };
    Button SpeedButton4 { "SpeedButton4", "AF" };
    Button SpeedButton5 { "SpeedButton5", "Shrink" };
    Button sbGenerateource { "sbGenerateource", "Source" };
    Button adjustBook2Button { "adjustBook2Button", "Adj 2" };
    // The list clicked last (1 or 2), for "T"; 0 before any click.
    int lastOpeningList = 0;

    // Results tabs
    PageControl pgcResults { "pgcResults", { "Table", "TMP", "MSG", "Remote", "Open" } };
    StringGrid sgResults { "sgResults", 1, 1 };
    Button bbRemote { "bbRemote", "REMOTE" };
    StringGrid sgResTmp { "sgResTmp", 1, 1 };
    Memo mmRecord { "mmRecord" };
    Memo mmHtml { "mmHtml", { "Double-click here to make the HTML page of the results." } };
    Memo mmMsg { "mmMsg" };
    Memo mmFTPBat { "mmFTPBat" }, mmFTPSrc { "mmFTPSrc" };
    Button BitBtn4 { "BitBtn4", "CONNECT" };
    Button SpeedButton6 { "SpeedButton6", "Continue" };
    SpinEdit seRemoteReplWait { "seRemoteReplWait", 1500, 0, 0 };
    SpinEdit seRemoteMoveWait { "seRemoteMoveWait", 0, 0, 0 };
    Memo mmBeep { "mmBeep" };
    CheckBox CheckBox1 { "CheckBox1", "Beep" };
    CheckBox waitForClickBox { "waitForClickBox", QT_TRANSLATE_NOOP("Korvane", "Wait for click") };
    Button bbTable { "bbTable", "TABLE" };
    // The FTP log until the remote view starts (group "HTML" of the tab "TMP").
    Memo Memo1 { "Memo1" };
    WaitForRemoteFileControls FWaitForRemoteFile;
    Memo mmOpen { "mmOpen", DefaultOpenings() };
    CheckBox useOpeningBox { "useOpeningBox", "USE" };
    CheckBox randomOpeningBox { "randomOpeningBox", "RND" };
    // The fixed opening played, by its line in the openings list.
    SpinEdit openingIndexEdit { "openingIndexEdit", 0, 0, 0 };

    // Status bar
    Gauge RamGauge { "RamGauge" }, VirtualGauge { "VirtualGauge" };
    Label laOB { "laOB" };
    Label laHint { "laHint" };
    Label laTurnTime { "laTurnTime", " 00:00:00 " };
    Gauge gTimePct { "gTimePct" };
    Label laVersion { "laVersion" };
    Button seTop { "seTop", QT_TRANSLATE_NOOP("Korvane", "Stay on top"), true };
    Button sbTournament { "sbTournament", QT_TRANSLATE_NOOP("Korvane", "Tournament"), true };

    // Hidden pause settings
    SpinEdit seMovePause { "seMovePause", 0, 0, 60000 };
    SpinEdit seContinueGamesPause { "seContinueGamesPause", 200, 0, 360000 };

    // Timers
    Timer tiTO { "tiTO", 100, false };
    Timer tiCheckMove { "tiCheckMove", 100, false };
    Timer tiStartGame { "tiStartGame", 3000, false };
    Timer tiStartGames { "tiStartGames", 5000, false };
    Timer tiMem { "tiMem", 1000, true };
    // Turns the memory and game limits on once the window is up.
    Timer limitsOnTimer { "limitsOnTimer", 10, true };
    Timer tiContinueGamesPause { "tiContinueGamesPause", 10000, false };
    Timer tiContinueGame { "tiContinueGame", 10, false };
    Timer tiTournamentRestart { "tiTournamentRestart", 10, false };
    Timer tiShutDownPC { "tiShutDownPC", 2000, false };
    Timer tiLogMess { "tiLogMess", 10, true };
    // The page follows a game by a few seconds; games ending meanwhile make one page.
    Timer tiHtmpl { "tiHtmpl", 3000, false };
    Timer tiAftercheckError { "tiAftercheckError", 100, false };
    Timer tiFTPDelete { "tiFTPDelete", 60000, false };
};

} // namespace korvane
