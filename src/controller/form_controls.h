#pragma once

// Every control of the organiser's main window, with its caption, default and range. The names
// are the controls' names; the desktop window binds one widget to each, the headless program
// sets them from its settings and options. Main thread only.

#include "controller/board_view_state.h"
#include "controller/controls.h"
#include "tournament/tournament_types.h"

namespace korvane {

// The small window "Wait for remote file" of the remote view (TFWaitForRemoteFile): `window` is
// visible while it is shown, modal to the main window.
struct WaitForRemoteFileControls {
    WaitForRemoteFileControls() { window.setVisible(false); }
    Control window { "FWaitForRemoteFile" };
    Label Label1 { "Label1", "File Name" };
    Label Label2 { "Label2" };
    Memo Memo1 { "Memo1" };
    Button BitBtn1 { "BitBtn1", "Stop Tournmt. monitor" };
    Button SpeedButton1 { "SpeedButton1", "Refresh FTP" };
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
    std::string caption = "Korvane - organizátor turnaje AI v piškvorkách";
    std::string applicationTitle = "Korvane";
    int windowState = 0; // 0 normal, 1 minimised, 2 maximised
    bool stayOnTop = false;

    // Game group
    Control gbxGame { "gbxGame" };
    Edit edP1 { "edP1" }, edP2 { "edP2" };
    CheckBox chP1 { "chP1", "AI", true }, chP2 { "chP2", "AI", true };
    RadioButton rbP1 { "rbP1", "Starts", true }, rbP2 { "rbP2", "Starts", false };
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
    Button bbContinueGame { "bbContinueGame", "Continue" };
    Button bbContinueGames { "bbContinueGames", "Continue" };
    Memo mmMoves { "mmMoves" };
    Button bbStart { "bbStart", "START" };
    Button BitBtn1 { "BitBtn1", "X" };
    CheckBox chbxChange { "chbxChange", "Začínat střídavě", true };

    // Tab "new"
    PageControl bgctTournament { "bgctTournament", { "new", "net", "rec", "rank", "Log", "?", "other" } };
    Memo mmTournament { "mmTournament" };
    Button bbTournament { "bbTournament", "START" };
    Button bbStopTournament { "bbStopTournament", "X" };
    Button sbPause { "sbPause", "||", true };
    SpinEdit seGamesCount { "seGamesCount", 10, 1, 10000 };
    SpinEdit se_TimeOut { "se_TimeOut", 30, 1, 10000 };
    SpinEdit seToler { "seToler", 1000, 0, 0 };
    CheckBox chbxTOPartie { "chbxTOPartie", "Partie", false };
    SpinEdit seTOPartie { "seTOPartie", 180, 1, 10000 };
    CheckBox chbxMem { "chbxMem", "", false };
    SpinEdit seMem { "seMem", 80, 1, 1024 };
    CheckBox chbxStopErr { "chbxStopErr", "Pause on error" };
    CheckBox ChBxRandom { "ChBxRandom", "Random order" };
    CheckBox chbxDontPlazPats { "chbxDontPlazPats", "Break on tie" };
    Edit edTournamentDir { "edTournamentDir", "Test" };
    Button sbResults { "sbResults", "Výsledky" };

    // Tab "net"
    CheckBox chbxServer { "chbxServer", "Server", true };
    Edit edPort { "edPort", "12321" };
    Edit edIP { "edIP", "127.0.0.1" };
    Button buConnect { "buConnect", "connect" };
    Button sbSimulateMess { "sbSimulateMess", "pro znalce!" };
    Memo mmClients { "mmClients" };
    // Matches played at once on this machine: the organiser and clients of its own.
    SpinEdit seParallel { "seParallel", 1, 1, 64 };

    // Tab "rec"
    Control tbshRecord { "tbshRecord" };
    Edit edTournamentLoad { "edTournamentLoad", "Test" };
    Button bbLoadTournament { "bbLoadTournament", "Load" };
    Button bbContinueTournament { "bbContinueTournament", "Continue" };
    Button bbReplay { "bbReplay", "Replay" };
    Edit edRecFileName { "edRecFileName", "0103pbpb02.rec" };
    Button BitBtn2 { "BitBtn2", "Load" };
    Button BitBtn3 { "BitBtn3", ">>" };
    RadioGroup rgbxRestart { "rgbxRestart", "Restartovat", { "Nikdy", "Po každém zápase" }, 0 };

    // Tab "rank"
    StringGrid StringGrid1 { "StringGrid1", 5, 1 };
    Label laHintRes { "laHintRes" };

    // Tab "Log"
    Memo mmLog { "mmLog" };

    // Tab "other"
    RadioGroup RadioGroup_Deformation { "RadioGroup_Deformation", "Značky kreslit",
        { "přesně", "jako člověk", "jako prase" }, 1 };
    CheckBox chbxPaint { "chbxPaint", "Kreslit", true };
    Button sbLight { "sbLight", "Light", true };
    Button SpeedButton2 { "SpeedButton2", "Change beginning" };
    Button seIdle { "seIdle", "Priority Idle", true };
    CheckBox chbxShutDown { "chbxShutDown", "Shut doewn PC" };
    CheckBox chbxBeep { "chbxBeep", "Beep" };
    CheckBox chbxErrBitmap { "chbxErrBitmap", "Err Bitpmap", true };
    CheckBox chbxRecUpload { "chbxRecUpload", "Upload records" };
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
    Button bRefreshOpennings { "bRefreshOpennings", "Refresh" };
    Button SpeedButton3 { "SpeedButton3", "T" };
    Button bTestFind { "bTestFind", "TestFind" };
    Button buCleanOp { "buCleanOp", "Clean" };
    Button sbAdjustOp { "sbAdjustOp", "Adjust" };
    Button SpeedButton4 { "SpeedButton4", "AF" };
    Button SpeedButton5 { "SpeedButton5", "Shrink" };
    Button sbGenerateource { "sbGenerateource", "Source" };
    Button SpeedButton1 { "SpeedButton1", "Adj 2" };
    // The list clicked last (1 or 2), for "T"; 0 before any click.
    int lastOpeningList = 0;

    // Results tabs
    PageControl pgcResults { "pgcResults", { "Table", "TMP", "MSG", "Remote", "Open" } };
    StringGrid sgResults { "sgResults", 1, 1 };
    Button bbRemote { "bbRemote", "REMOTE" };
    StringGrid sgResTmp { "sgResTmp", 1, 1 };
    Memo mmRecord { "mmRecord" };
    Memo mmHtml { "mmHtml", { "!!NA DVOJKLIK VYGENERUJE HTML VÝSLEDKŮ!!", "SNAD." } };
    Memo mmMsg { "mmMsg" };
    Memo mmFTPBat { "mmFTPBat" }, mmFTPSrc { "mmFTPSrc" };
    Button BitBtn4 { "BitBtn4", "CONNECT" };
    Button SpeedButton6 { "SpeedButton6", "Continue" };
    SpinEdit seRemoteReplWait { "seRemoteReplWait", 1500, 0, 0 };
    SpinEdit seRemoteMoveWait { "seRemoteMoveWait", 0, 0, 0 };
    Memo mmBeep { "mmBeep" };
    CheckBox CheckBox1 { "CheckBox1", "Beep" };
    CheckBox CheckBox2 { "CheckBox2", "Wait for click" };
    Button bbTable { "bbTable", "TABLE" };
    // The FTP log until the remote view starts (group "HTML" of the tab "TMP").
    Memo Memo1 { "Memo1" };
    WaitForRemoteFileControls FWaitForRemoteFile;
    Memo mmOpen { "mmOpen", DefaultOpenings() };
    CheckBox CheckBox3 { "CheckBox3", "USE" };
    CheckBox CheckBox4 { "CheckBox4", "RND" };
    SpinEdit SpinEdit1 { "SpinEdit1", 0, 0, 0 };

    // Status bar
    Gauge RamGauge { "RamGauge" }, VirtualGauge { "VirtualGauge" };
    Label laOB { "laOB" };
    Label laHint { "laHint" };
    Label laTurnTime { "laTurnTime", " 00:00:00 " };
    Gauge gTimePct { "gTimePct" };
    Label laVersion { "laVersion" };
    Button seTop { "seTop", "Okno navrchu (OnTop)", true };
    Button sbTournament { "sbTournament", "Turnaj", true };

    // Hidden pause settings
    SpinEdit seMovePause { "seMovePause", 0, 0, 60000 };
    SpinEdit seContinueGamesPause { "seContinueGamesPause", 200, 0, 360000 };

    // Timers
    Timer tiTO { "tiTO", 100, false };
    Timer tiCheckMove { "tiCheckMove", 100, false };
    Timer tiStartGame { "tiStartGame", 3000, false };
    Timer tiStartGames { "tiStartGames", 5000, false };
    Timer tiMem { "tiMem", 1000, true };
    Timer Timer1 { "Timer1", 10, true };
    Timer tiContinueGamesPause { "tiContinueGamesPause", 10000, false };
    Timer tiContinueGame { "tiContinueGame", 10, false };
    Timer tiTournamentRestart { "tiTournamentRestart", 10, false };
    Timer tiShutDownPC { "tiShutDownPC", 2000, false };
    Timer tiLogMess { "tiLogMess", 10, true };
    Timer tiHtmpl { "tiHtmpl", 30000, false };
    Timer tiAftercheckError { "tiAftercheckError", 100, false };
    Timer tiFTPDelete { "tiFTPDelete", 60000, false };
};

} // namespace korvane
