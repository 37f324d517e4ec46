#pragma once

// The organiser's controller: the main window's state and behaviour without its widgets. It owns
// the board, the two seats and players of the current game, the roster, the mode flags, the
// controls and the log queue; the program's face is reached through the View it is given.
// Everything here runs on the main thread except QueueLog, which any thread may call.

#include "controller/board_view_state.h"
#include "controller/form_controls.h"
#include "core/main_thread_invoker.h"
#include "core/message_log.h"
#include "controller/view.h"
#include "core/board.h"
#include "core/evaluator.h"
#include "players/gomo_player.h"
#include "players/pipe_limits.h"
#include "tournament/tournament_player.h"

#include <QObject>
#include <array>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace korvane {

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

// How a game ended: kind, the winning side (0 for a tie) and the stones on the board.
struct GameOutcome {
    enum class Kind { None, Five, Tie, Error, Timeout };
    Kind kind = Kind::None;
    int winner = 0;
    int moves = 0;
};

// The memory label: "800 kB" up to 1024 kB, above it megabytes with up to two decimals ("1.5 MB").
std::string MemoryLabelText(std::uint32_t kilobytes);
// The think label: whole seconds and tenths (cut, not rounded), "75.3 s".
std::string ThinkLabelText(double days);
// The game-time label: minutes and seconds as seconds, and tenths; whole hours are not shown.
std::string GameTimeLabelText(double days);
// A brain is over its limit when its peak is strictly greater than the limit.
bool MemoryOverLimit(std::uint32_t peakKB, int limitMB);

constexpr std::size_t MaxSlotNameLength = 200;
constexpr const char* DefaultPowerOffCommand = "systemctl poweroff";
constexpr int LogMemoKeep = 500;
constexpr int MessageMemoKeep = 1000;
constexpr const char* MessageLogFileName = "KorvaneMsg.log";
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
    // Builds the player for a side from the brain's name.
    void CreatePlayer(int slot, const std::string& name);
    // What a new player gets of the organiser around it.
    PlayerEnvironment MakePlayerEnvironment();
    // Players released and not yet ended; their threads are joined as they finish.
    std::size_t RetiredPlayerCount() const { return m_retiredPlayers.size(); }
    void ReapRetiredPlayers(bool waitForAll);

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
    void seTopClick();

    // Games.
    void StartGame();
    void StartPlayer();
    void ChckMove(int x, int y);
    void ContinueGame();
    void ContinueGames();
    void PrepareLoadedPair();
    void rbP1Click();
    void sbPauseClick();
    void bbContinueGameClick();
    void bbStopTournamentClick();
    void tiAftercheckErrorTimer();
    void tiContinueGameTimer();
    void WriteBoardFiles();
    void WriteSideFile();
    // How the last game ended, for the headless program and the tests.
    const GameOutcome& LastOutcome() const { return m_lastOutcome; }
    std::vector<std::function<void(const GameOutcome&)>> gameEndedObservers;

    // Time control.
    void tiTOTimer();
    void OnTimeoutEvent();
    std::int32_t GameTimeLeft();
    void chbxPaintClick();

    // Game records.
    void WriteGameRecord();
    std::string RecordFileName(int gameNumber) const;
    void ReadNextMove(int& x, int& y, std::int32_t& t);
    void BitBtn2Click();
    void BitBtn3Click();

    // Tournament sequence.
    void bbTournamentClick();
    void StartTournament();
    void ShuffleRoster();
    void bbStartClick();
    void StartGames();
    void ContinueGamesReal();
    void DealNextPair();
    void ChooseOpening();
    void bbLoadTournamentClick();
    void bbContinueTournamentClick();
    void bbReplayClick();
    void tiTournamentRestartTimer();
    void tiContinueGamesPauseTimer();
    void tiShutDownPCTimer();

    // State file.
    void SaveNewTournament();
    void SaveTournament(int p, int q);
    void LoadTournament();

    // Results tables and ranking.
    void SetupResultTables();
    void ShowGameResult();
    void ShowCompleteGameResult();
    void CreateResults();
    void Frame_Results1StringGrid1SelectCell(int row);
    std::vector<TTournamentPlayer*> RankingList;
    // Called when the tournament has finished, after the end steps.
    std::vector<std::function<void()>> tournamentEndedObservers;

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
    // The finished match of the saved pair has been credited already: a continue after a crash
    // right after the match end must not credit it twice.
    bool MatchCredited = false;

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
    // Platform settings (kept in Brondel.cfg after the window's own keys).
    std::string windowsRunner;
    std::string powerOffCommand = DefaultPowerOffCommand;
    bool platformSettingsInFile = false;

private:
    void wireControls();
    void runMoveClock();
    void stopMoveClock();
    // Steps of the move check.
    void checkMoveSteps(int x, int y);
    std::string illegalMoveText(int x, int y);
    void chargeThinkTime(double t);
    void acceptMove(int x, int y, double t);
    void rejectMove(const std::string& errorText);
    void applyOutcome(GameOutcome::Kind kind);
    void highlightFive(const FiveCells& five, TMark mark);
    void memoryTick(TGomoPlayer& player, int side);
    void setGameTimeDisplay(int side, std::int32_t usedMs);
    void loadReplayRecord();
    void endTournament();
    void creditMatch();
    TGomoPlayer* playerOf(int side) const;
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
    std::vector<std::shared_ptr<TGomoPlayer>> m_retiredPlayers;
    GameOutcome m_lastOutcome;
    bool m_boardAcceptsClicks = false;
};

} // namespace korvane
