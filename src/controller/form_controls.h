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

// The small window "Wait for remote file" of the remote view: `window` is
// visible while it is shown, modal to the main window.
struct WaitForRemoteFileControls {
    WaitForRemoteFileControls() { window.setVisible(false); }
    Control window { "waitForRemoteFile" };
    Label fileNameCaption { "fileNameCaption", QT_TRANSLATE_NOOP("Korvane", "File Name") };
    Label fileNameLabel { "fileNameLabel" };
    Memo ftpLogMemo { "ftpLogMemo" };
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
    Control gameGroup { "gameGroup" };
    Edit firstSeatEdit { "firstSeatEdit" }, secondSeatEdit { "secondSeatEdit" };
    CheckBox firstSeatBrainBox { "firstSeatBrainBox", QT_TRANSLATE_NOOP("Korvane", "AI"), true }, secondSeatBrainBox { "secondSeatBrainBox", "AI", true };
    RadioButton firstStartsButton { "firstStartsButton", QT_TRANSLATE_NOOP("Korvane", "Starts"), true }, secondStartsButton { "secondStartsButton", "Starts", false };
    Label firstScorePanel { "firstScorePanel", "---" }, secondScorePanel { "secondScorePanel", "---" };
    Gauge firstThinkGauge { "firstThinkGauge" }, secondThinkGauge { "secondThinkGauge" };
    Label firstThinkLabel { "firstThinkLabel", "---" }, secondThinkLabel { "secondThinkLabel", "---" };
    Gauge firstGameTimeGauge { "firstGameTimeGauge" }, secondGameTimeGauge { "secondGameTimeGauge" };
    Label firstGameTimeLabel { "firstGameTimeLabel", "---" }, secondGameTimeLabel { "secondGameTimeLabel", "---" };
    Gauge firstPeakMemoryGauge { "firstPeakMemoryGauge" }, secondPeakMemoryGauge { "secondPeakMemoryGauge" };
    Label firstMemoryLabel { "firstMemoryLabel", "---" }, secondMemoryLabel { "secondMemoryLabel", "---" };
    Gauge firstMemoryGauge { "firstMemoryGauge" }, secondMemoryGauge { "secondMemoryGauge" };
    Label firstPeakMemoryLabel { "firstPeakMemoryLabel" };
    Label moveLabel { "moveLabel", "--" };
    Gauge gamesPlayedGauge { "gamesPlayedGauge" };
    Button continueGameButton { "continueGameButton", QT_TRANSLATE_NOOP("Korvane", "Continue") };
    Button continueGamesButton { "continueGamesButton", "Continue" };
    Memo moveListMemo { "moveListMemo" };
    Button playGameButton { "playGameButton", QT_TRANSLATE_NOOP("Korvane", "Play game") };
    Button stopGameButton { "stopGameButton", "X" };
    CheckBox alternateStartsBox { "alternateStartsBox", QT_TRANSLATE_NOOP("Korvane", "Alternate starts"), true };

    // Tab "new"
    PageControl settingsTabs { "settingsTabs", { "new", "net", "rec", "rank", "Log", "?", "other" } };
    Memo brainListMemo { "brainListMemo" };
    Button startTournamentButton { "startTournamentButton", QT_TRANSLATE_NOOP("Korvane", "START") };
    Button stopTournamentButton { "stopTournamentButton", "X" };
    Button pauseButton { "pauseButton", "||", true };
    SpinEdit gamesPerPairEdit { "gamesPerPairEdit", 10, 1, 10000 };
    SpinEdit moveLimitEdit { "moveLimitEdit", 30, 1, 10000 };
    SpinEdit toleranceEdit { "toleranceEdit", 1000, 0, 0 };
    CheckBox gameLimitBox { "gameLimitBox", QT_TRANSLATE_NOOP("Korvane", "Game"), false };
    SpinEdit gameLimitEdit { "gameLimitEdit", 180, 1, 10000 };
    CheckBox memoryLimitBox { "memoryLimitBox", "", false };
    SpinEdit memoryLimitEdit { "memoryLimitEdit", 80, 1, 1024 };
    CheckBox pauseOnErrorBox { "pauseOnErrorBox", QT_TRANSLATE_NOOP("Korvane", "Pause on error") };
    CheckBox randomOrderBox { "randomOrderBox", QT_TRANSLATE_NOOP("Korvane", "Random order") };
    CheckBox breakOnTieBox { "breakOnTieBox", QT_TRANSLATE_NOOP("Korvane", "Break on tie") };
    Edit tournamentFolderEdit { "tournamentFolderEdit", "Test" };
    Button resultsButton { "resultsButton", QT_TRANSLATE_NOOP("Korvane", "Results") };
    // The league of the next start: the board's size and the rule (in GameRule's order).
    SpinEdit boardSizeEdit { "boardSizeEdit", 20, 5, 32 };
    RadioGroup ruleGroup { "ruleGroup", QT_TRANSLATE_NOOP("Korvane", "Rule"), { "freestyle", "standard", "renju" }, 0 };
    // Black's forbidden points marked on the board while black is to move under renju.
    CheckBox showForbiddenBox { "showForbiddenBox", QT_TRANSLATE_NOOP("Korvane", "Show forbidden points"), true };

    // Tab "net"
    CheckBox serverBox { "serverBox", QT_TRANSLATE_NOOP("Korvane", "Server"), true };
    Edit portEdit { "portEdit", "12321" };
    Edit serverAddressEdit { "serverAddressEdit", "127.0.0.1" };
    Button connectButton { "connectButton", QT_TRANSLATE_NOOP("Korvane", "connect") };
    Button simulatePairButton { "simulatePairButton", QT_TRANSLATE_NOOP("Korvane", "for experts!") };
    Memo clientsMemo { "clientsMemo" };
    // Matches played at once on this machine: the organiser and clients of its own.
    SpinEdit parallelGamesEdit { "parallelGamesEdit", 1, 1, 64 };

    // Tab "rec"
    Control recordTab { "recordTab" };
    Edit loadFolderEdit { "loadFolderEdit", "Test" };
    Button loadTournamentButton { "loadTournamentButton", QT_TRANSLATE_NOOP("Korvane", "Load") };
    Button continueTournamentButton { "continueTournamentButton", "Continue" };
    Button replayButton { "replayButton", QT_TRANSLATE_NOOP("Korvane", "Replay") };
    Edit recordFileEdit { "recordFileEdit", "0103pbpb02.rec" };
    Button loadRecordButton { "loadRecordButton", "Load" };
    Button nextRecordMoveButton { "nextRecordMoveButton", ">>" };
    RadioGroup restartGroup { "restartGroup", QT_TRANSLATE_NOOP("Korvane", "Restart"), { QT_TRANSLATE_NOOP("Korvane", "Never"), QT_TRANSLATE_NOOP("Korvane", "After every match") }, 0 };

    // Tab "rank"
    StringGrid rankingGrid { "rankingGrid", 5, 1 };
    Label rankingHintLabel { "rankingHintLabel" };

    // Tab "Log"
    Memo logMemo { "logMemo" };

    // Tab "other"
    RadioGroup markDrawingGroup { "markDrawingGroup", QT_TRANSLATE_NOOP("Korvane", "Draw marks"),
        { QT_TRANSLATE_NOOP("Korvane", "exactly"), QT_TRANSLATE_NOOP("Korvane", "like a person"), QT_TRANSLATE_NOOP("Korvane", "roughly") }, 1 };
    CheckBox paintBox { "paintBox", QT_TRANSLATE_NOOP("Korvane", "Paint"), true };
    Button lightButton { "lightButton", QT_TRANSLATE_NOOP("Korvane", "Light"), true };
    Button changeBeginningButton { "changeBeginningButton", QT_TRANSLATE_NOOP("Korvane", "Change beginning") };
    Button idlePriorityButton { "idlePriorityButton", QT_TRANSLATE_NOOP("Korvane", "Priority Idle"), true };
    CheckBox shutDownBox { "shutDownBox", QT_TRANSLATE_NOOP("Korvane", "Shut down PC") };
    CheckBox beepBox { "beepBox", QT_TRANSLATE_NOOP("Korvane", "Beep") };
    CheckBox errorPicturesBox { "errorPicturesBox", QT_TRANSLATE_NOOP("Korvane", "Error pictures"), true };
    CheckBox uploadRecordsBox { "uploadRecordsBox", QT_TRANSLATE_NOOP("Korvane", "Upload records") };
    Edit htmlFileEdit { "htmlFileEdit", "Turnaj" };
    Edit ftpServerEdit { "ftpServerEdit" };
    Edit ftpUserEdit { "ftpUserEdit" };
    Edit ftpPasswordEdit { "ftpPasswordEdit" };
    Button ftpButton { "ftpButton", "FTP", true };
    Button ftpVisibleButton { "ftpVisibleButton", "Visible", true };

    // Openings panel
    Control openingsPanel { "openingsPanel" };
    SpinEdit cleanLevelEdit { "cleanLevelEdit", 8, 0, 0 };
    SpinEdit symmetryEdit { "symmetryEdit", 2, 1, 8 };
    CheckBox autoAdjustBox { "autoAdjustBox", "AutoAdj" };
    CheckBox swapMarksBox { "swapMarksBox", "Swap marks" };
    CheckBox randomSecondBrainBox { "randomSecondBrainBox", "RndM2" };
    CheckBox halfTimeBox { "halfTimeBox", "1/2 T" };
    CheckBox randomOpponentBox { "randomOpponentBox", "rnd ene" };
    CheckBox randomOpponentAllBox { "randomOpponentAllBox", "All" };
    ListBox book1List { "book1List" }, book2List { "book2List" };
    Label openingExtentLabel { "openingExtentLabel", "openingExtentLabel" };
    Gauge shortAdjustGauge { "shortAdjustGauge", 700 }, longAdjustGauge { "longAdjustGauge", 4900 };
    Label openingWinsLabel { "openingWinsLabel", "openingWinsLabel" }, openingLossesLabel { "openingLossesLabel", "openingLossesLabel" };
    Button refreshOpeningsButton { "refreshOpeningsButton", QT_TRANSLATE_NOOP("Korvane", "Refresh") };
    Button transformOpeningButton { "transformOpeningButton", "T" };
    Button testFindButton { "testFindButton", "TestFind" };
    Button cleanBooksButton { "cleanBooksButton", "Clean" };
    Button adjustBooksButton { "adjustBooksButton", "Adjust" };
    Button adjustAgainButton { "adjustAgainButton", "AF" };
    Button shrinkBooksButton { "shrinkBooksButton", "Shrink" };
    Button exportSourceButton { "exportSourceButton", "Source" };
    Button adjustBook2Button { "adjustBook2Button", "Adj 2" };
    // The list clicked last (1 or 2), for "T"; 0 before any click.
    int lastOpeningList = 0;

    // Results tabs
    PageControl resultsTabs { "resultsTabs", { "Table", "TMP", "MSG", "Remote", "Open" } };
    StringGrid crossTableGrid { "crossTableGrid", 1, 1 };
    Button remoteButton { "remoteButton", "REMOTE" };
    StringGrid startSideGrid { "startSideGrid", 1, 1 };
    Memo recordMemo { "recordMemo" };
    Memo htmlMemo { "htmlMemo", { "Double-click here to make the HTML page of the results." } };
    Memo messageMemo { "messageMemo" };
    Memo ftpScriptMemo { "ftpScriptMemo" }, ftpSourceMemo { "ftpSourceMemo" };
    Button remoteConnectButton { "remoteConnectButton", "CONNECT" };
    Button remoteContinueButton { "remoteContinueButton", "Continue" };
    SpinEdit remoteReplayWaitEdit { "remoteReplayWaitEdit", 1500, 0, 0 };
    SpinEdit remoteMoveWaitEdit { "remoteMoveWaitEdit", 0, 0, 0 };
    Memo beepMemo { "beepMemo" };
    CheckBox remoteBeepBox { "remoteBeepBox", "Beep" };
    CheckBox waitForClickBox { "waitForClickBox", QT_TRANSLATE_NOOP("Korvane", "Wait for click") };
    Button tableButton { "tableButton", "TABLE" };
    // The FTP log until the remote view starts (group "HTML" of the tab "TMP").
    Memo ftpLogMemo { "ftpLogMemo" };
    WaitForRemoteFileControls waitForRemoteFile;
    Memo openingsMemo { "openingsMemo", DefaultOpenings() };
    CheckBox useOpeningBox { "useOpeningBox", "USE" };
    CheckBox randomOpeningBox { "randomOpeningBox", "RND" };
    // The fixed opening played, by its line in the openings list.
    SpinEdit openingIndexEdit { "openingIndexEdit", 0, 0, 0 };

    // Status bar
    Gauge ramGauge { "ramGauge" }, virtualMemoryGauge { "virtualMemoryGauge" };
    Label bookCountsLabel { "bookCountsLabel" };
    Label hintLabel { "hintLabel" };
    Label tournamentTimeLabel { "tournamentTimeLabel", " 00:00:00 " };
    Gauge gamesDoneGauge { "gamesDoneGauge" };
    Label versionLabel { "versionLabel" };
    Button stayOnTopButton { "stayOnTopButton", QT_TRANSLATE_NOOP("Korvane", "Stay on top"), true };
    Button tournamentButton { "tournamentButton", QT_TRANSLATE_NOOP("Korvane", "Tournament"), true };

    // Hidden pause settings
    SpinEdit movePauseEdit { "movePauseEdit", 0, 0, 60000 };
    SpinEdit pauseBetweenGamesEdit { "pauseBetweenGamesEdit", 200, 0, 360000 };

    // Timers
    Timer timeOutTimer { "timeOutTimer", 100, false };
    Timer checkMoveTimer { "checkMoveTimer", 100, false };
    Timer startGameTimer { "startGameTimer", 3000, false };
    Timer startGamesTimer { "startGamesTimer", 5000, false };
    Timer statusTimer { "statusTimer", 1000, true };
    // Turns the memory and game limits on once the window is up.
    Timer limitsOnTimer { "limitsOnTimer", 10, true };
    Timer pauseBetweenGamesTimer { "pauseBetweenGamesTimer", 10000, false };
    Timer continueGameTimer { "continueGameTimer", 10, false };
    Timer tournamentRestartTimer { "tournamentRestartTimer", 10, false };
    Timer shutDownTimer { "shutDownTimer", 2000, false };
    Timer logTimer { "logTimer", 10, true };
    // The page follows a game by a few seconds; games ending meanwhile make one page.
    Timer pageTimer { "pageTimer", 3000, false };
    Timer afterErrorTimer { "afterErrorTimer", 100, false };
    Timer ftpDeleteTimer { "ftpDeleteTimer", 60000, false };
};

} // namespace korvane
