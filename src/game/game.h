#pragma once

// Game is one game of gomoku between two players: the board, the two seats and their players,
// the record, the move clock, the move check and the outcome. It takes its settings as a plain
// struct and reports to its observers; it knows no control or widget. Main thread only: the
// players' threads reach it through the main-thread hand-over.

#include "core/board.h"
#include "core/evaluator.h"
#include "core/main_thread_invoker.h"
#include "core/observer_list.h"
#include "core/rule_referee.h"
#include "core/message_log.h"
#include "game/game_observer.h"
#include "game/game_record.h"
#include "game/game_types.h"
#include "players/gomo_player.h"
#include "players/protocol_files.h"

#include <QObject>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace korvane {

class BrainDialogue;
class BrainKeeper;

// What starts one game.
struct GameStart {
    std::string firstBrain;
    std::string secondBrain;
    int startingSide = 1;
    // Stones forced before the brains move: "[10,10][11,11]…"; empty for none.
    std::string opening;
    GameLabels labels;
    // Replay: the moves come from these record lines instead of the players.
    bool replay = false;
    std::vector<std::string> replayLines;
};

class Game : public QObject {
public:
    Game(MainThreadInvoker& invoker, MessageLog& log);
    ~Game() override;
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    void SetSettings(const GameSettings& settings);
    const GameSettings& Settings() const { return m_settings; }
    void AddObserver(GameObserver* observer);
    void RemoveObserver(GameObserver* observer);
    // Called after the observers when a game has ended; the owner may start the next one from it.
    std::function<void(const GameOutcome&)> onFinished;

    // Lifecycle.
    void StartGame(const GameStart& start);
    void StartPlayer();
    // Judges a move delivered for the side to move.
    void checkMove(int x, int y);
    // Ends the game in progress without an outcome: players released, clock stopped.
    void Stop();
    bool Running() const { return m_running; }

    // Pause after each move, and the continue that ends such a pause.
    void SetPaused(bool on);
    bool Paused() const { return m_paused; }
    bool PausedAfterMove() const { return m_pausedAfterMove; }
    void ContinueGame();
    void ContinueAfterPause();

    // A person's click on the board.
    bool AcceptsClicks() const { return m_acceptsClicks; }
    void HumanClick(int x, int y);

    // Players.
    void CreatePlayer(int side, const std::string& name);
    // Releases both players and stops their brains; with keepBrains (and brains kept between
    // games) a pipe brain that ended the game in good order is kept for the next.
    void FreePlayers(bool keepBrains = false);
    // The match is over: the brains kept for its next game are stopped.
    void ReleaseKeptBrains();
    std::size_t RetiredPlayerCount() const { return m_retiredPlayers.size(); }
    void ReapRetiredPlayers(bool waitForAll);
    Player* PlayerOf(int side) const;

    // Board and record outside a game: clear, load a record and step through it.
    void ClearBoard();
    void PlaceMove(int x, int y, StoneMark mark, int timeMs);
    void LoadRecord(std::vector<std::string> lines, int sideToMove);
    void StepRecordMove();
    // Protocol files of the file brains for the side to move (also after a step).
    void WriteBoardFiles();
    void WriteSideFile();

    // Time control.
    void onMoveClockTick();
    void OnTimeoutEvent();
    std::int32_t GameTimeLeft() const;
    int MoveClockInterval() const { return m_moveClock.interval(); }

    StoneMark MarkOfSide(int side) const;
    // After this many stones a game whose sides can no longer win is a tie (with breakOnTie).
    int TieCheckFrom() const;
    // Under renju while black is to move: the points forbidden to black; otherwise none.
    std::vector<ForbiddenPoint> BlackForbiddenPoints() const;
    bool IsFreeCell(int x, int y) const { return korvane::IsFreeCell(board, x, y); }
    const GameOutcome& LastOutcome() const { return m_lastOutcome; }
    const GameRecord& Record() const { return m_record; }
    // The last game's dialogue with its brains (lines, errors, how they ended), as text.
    std::string DialogueText() const;
    const std::string& BrainName(int side) const { return m_brainNames.at(side); }
    std::mt19937& Random() { return m_random; }
    MessageLog& Log() { return m_log; }

    Board board {};
    std::int32_t MoveCount = 0;
    Move LastMove;
    std::int32_t CurPlayerIndex = 1;
    std::array<PlayerSlot, 3> PlayerSlots; // [1], [2]
    // The highest peak each side has shown since the program started.
    std::array<std::int32_t, 3> MaxMemoryKB {};
    bool HumanInGame = false;
    std::int32_t ThinkSeconds = 0;

private:
    // The move clock's first tick comes later than the others: most moves arrive before it.
    static constexpr int FirstTickMs = 500;

    template <typename Fn> void notify(Fn&& fn) { m_observers.Notify(std::forward<Fn>(fn)); }
    void report(const std::string& text);
    void queueLog(const std::string& line);
    void runMoveClock();
    void stopMoveClock();
    void setSeat(int side, const std::string& brain);
    void resetForStart(const GameStart& start);
    void maybeSwapSecondBrain();
    void askPlayer(Player& player);
    // Steps of the move check.
    void checkMoveSteps(int x, int y);
    std::string illegalMoveText(int x, int y);
    void chargeThinkTime(double t);
    void acceptMove(int x, int y, double t);
    void rejectMove(const std::string& errorText);
    void endGame(GameOutcome::Kind kind);
    // The rule referee (rule_check.cpp): the colour of the stone to be placed, the board by
    // colours, a black stone forbidden under renju, a winning row, a position no side can win.
    Stone moverColour() const;
    StoneGrid refereeGrid() const;
    Foul foulOf(int x, int y) const;
    bool completesWinningRow(int x, int y, StoneMark mark, FiveCells& five);
    bool neitherSideCanWin(StoneMark lastMark);
    // Looks at the brain's memory, shows it and stops a brain over its limit; the peak in kB.
    std::uint32_t memoryTick(Player& player, int side);
    // The memory watch (memory_watch.cpp): from each request until the move arrives.
    void startMemoryWatch();
    void memoryWatchTick();
    // The player of the side to move; none between games.
    Player* movingPlayer() const;
    void slowDownIdleClock(Player& player);
    void catchUpMemoryTick(Player& player, int side, double thinkDays);
    PlayerEnvironment playerEnvironment(int side, const std::string& name) const;
    // Why the side to move lost, in words.
    std::string lossReason(int x, int y);
    bool fileBrainPlays() const;
    void keepProtocolFilesOpenWithoutFileBrains();
    // The board, time-out and side files, the game time left given.
    void writeProtocolFiles(std::int32_t gameTimeLeft);
    void writeBoardFiles(std::int32_t gameTimeLeft);

    MainThreadInvoker& m_invoker;
    MessageLog& m_log;
    GameSettings m_settings;
    ObserverList<GameObserver> m_observers;
    std::array<std::shared_ptr<Player>, 3> m_players; // [1], [2]
    std::array<std::string, 3> m_brainNames;
    std::vector<std::shared_ptr<Player>> m_retiredPlayers;
    std::array<StoneMark, 3> m_playerMark { 0, 1, 2 };
    std::array<SideStats, 3> m_sideStats {};
    double m_totalThinkTime = 0;
    GameRecord m_record;
    // Brains kept between the games of a match; made when the settings ask for it.
    std::shared_ptr<BrainKeeper> m_keeper;
    ProtocolFiles m_protocolFiles;
    // The protocol folder made (or found) last; the kept-open files live there.
    std::string m_protocolDirMade;
    GameLabels m_labels;
    std::string m_pendingOpening;
    std::string m_errorText;
    std::string m_lossReason;
    // The forbidden shape of the move being judged, if it is one.
    Foul m_foul = Foul::None;
    // The side that made or makes the first stone of the game on the board: black.
    int m_blackSide = 1;
    std::shared_ptr<BrainDialogue> m_dialogue;
    Move m_pendingMove;
    GameOutcome m_lastOutcome;
    std::mt19937 m_random;
    QTimer m_moveClock; // ticks while a side thinks
    QTimer m_retryCheck; // judges a move again after the check failed
    QTimer m_replayStep; // the next move of a replay
    QTimer m_memoryWatch; // the next look at the thinking brain's memory
    struct MemoryLook {
        std::uint32_t peakKB = 0;
        double at = 0;
    } m_lastMemoryLook;
    bool m_running = false;
    bool m_replay = false;
    bool m_paused = false;
    bool m_pausedAfterMove = false;
    bool m_timeoutFlag = false;
    // The clock has ticked slower than every 100 ms during the current think.
    bool m_idleTicks = false;
    bool m_acceptsClicks = false;
    bool m_startBusy = false;
};

} // namespace korvane
