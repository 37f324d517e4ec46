#pragma once

// The organiser's controller: the main window's state and behaviour without its widgets. It owns
// the board, the two seats and players of the current game, the roster, the mode flags, the
// controls and the log queue; the program's face is reached through the View it is given.
// Everything here runs on the main thread except QueueLog, which any thread may call.

#include "controller/board_view_state.h"
#include "controller/form_controls.h"
#include "controller/main_thread_invoker.h"
#include "controller/message_log.h"
#include "controller/view.h"
#include "core/board.h"
#include "players/pipe_limits.h"
#include "tournament/tournament_player.h"

#include <QObject>
#include <array>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace korvane {

class TGomoPlayer;

// One seat of the current game.
struct TPlayerSlot {
    double GameTime = 0; // days
    bool IsAI = true;
    std::string Name; // at most 200 characters
    std::int32_t MovesPlayed = 0;
    std::int32_t P1Win = 0;
    std::int32_t P2Win = 0;
    std::int32_t P1Err = 0;
    std::int32_t Tie = 0;
};

constexpr std::size_t MaxSlotNameLength = 200;
constexpr int LogMemoKeep = 500;
constexpr int MessageMemoKeep = 1000;
constexpr const char* MessageFileName = "KorvaneMsg.log";
constexpr const char* ErrorFileName = "Brondel.err";
constexpr const char* BackgroundFileName = "Korvane.bmp";

class TForm_Ostrevan : public QObject {
    Q_OBJECT

public:
    // appDir is the organiser's home folder (the program directory of the files it keeps).
    TForm_Ostrevan(std::string appDir, View& view);
    ~TForm_Ostrevan() override;

    FormControls controls;

    // Start-up and shut-down.
    void FormCreate();
    void FormClose();
    void Timer1Timer();
    // Stops and releases both players of the current game.
    void FreePlayers();

    // Seats.
    void edP1Change();
    void edP2Change();
    void chP1Click();
    void chP2Click();

    // Tournament directory.
    std::string GetTournamentDir();
    // A file of the tournament directory; with no directory name, a file of the home folder.
    std::string TournamentFilePath(const std::string& fileName);
    void edTournamentDirChange();
    const std::string& AppDir() const { return m_appDir; }

    // Board.
    void ClearBoard();
    bool IsFreeCell(int x, int y) const { return korvane::IsFreeCell(board, x, y); }
    void PlaceMove(int x, int y, TMark mark, int timeMs);
    void StepRecordMove();
    TMark MarkOfSide(int side) const;

    // Messages and logs.
    void ReportMessage(const std::string& text);
    void QueueLog(const std::string& line);
    void tiLogMessTimer();
    void AppendErrorFile(const std::string& line, bool startAfresh);
    std::string SaveErrorBitmap();
    MessageLog& Log() { return m_log; }

    // Limits and gauges.
    void se_TimeOutChange();
    void seTOPartieChange();
    void chbxTOPartieClick();
    void seMemChange();
    void chbxMemClick();
    void seContinueGamesPauseChange();
    void seMovePauseChange();
    void tiMemTimer();

    // Settings files.
    void LoadSettings();
    void SaveSettings();
    void edRecFileNameChange();

    // Modes whose copies other threads read.
    bool ReplayMode() const { return m_replayMode; }
    void SetReplayMode(bool on);
    bool LightMode() const { return controls.sbLight.down(); }
    void sbLightClick();

    View& view() { return m_view; }
    MainThreadInvoker& invoker() { return m_invoker; }
    std::mt19937& random() { return m_random; }

    // Game state.
    TBoard board {};
    std::int32_t MoveCount = 0;
    Move LastMove;
    std::int32_t CurPlayerIndex = 1;
    std::array<TPlayerSlot, 3> PlayerSlots; // [1], [2]
    std::array<std::shared_ptr<TGomoPlayer>, 3> GomoPlayers; // [1], [2]
    std::array<TTournamentPlayer*, 3> TournamentPlayers {}; // [1], [2], not owned
    Move PendingMove;
    std::string PendingOpening;
    double TotalThinkTime = 0;
    std::int32_t ThinkSeconds = 0;
    std::array<std::int32_t, 3> MaxMemoryKB {};
    std::array<TMark, 3> PlayerMark { 0, 1, 2 };

    // Tournament state.
    std::vector<std::unique_ptr<TTournamentPlayer>> Roster;
    std::int32_t P1_idx = 0;
    std::int32_t P2_idx = 1;
    std::int32_t DealP1_idx = 0;
    std::int32_t DealP2_idx = 0;
    std::int32_t GamesPlayed = 0;
    bool GameFinished = true;
    bool TournamentFinished = false;
    double TournamentStartTime = 0;

    // Mode and control flags.
    bool TournamentMode = false;
    bool RemoteMode = false;
    bool HumanInGame = false;
    bool TimeoutFlag = false;
    bool PausedAfterMove = false;
    bool ContinueRequested = false;
    bool StartGameBusy = false;
    bool BookMode = false;

    BoardViewState boardView;
    PipeLimits pipeLimits;
    std::string windowsRunner;
    std::string powerOffCommand = "systemctl poweroff";

private:
    void wireControls();
    void drawCell(int x, int y, Rgb frame, Rgb markColor, int markType);
    std::string slotNamePrefix(int side) const;

    std::string m_appDir;
    View& m_view;
    MessageLog m_log;
    MainThreadInvoker m_invoker;
    std::mt19937 m_random;
    bool m_replayMode = false;
    std::string m_tournamentDir;
    bool m_tournamentDirKnown = false;
};

} // namespace korvane
