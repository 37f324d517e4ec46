/*
 * Runs one game on the main thread. StartGame resets the board, record and seats, frees the last
 * players and creates one player per side from its name. StartPlayer then waits for clicks,
 * schedules a replay step, or asks the player to move and starts the move clock and memory watch.
 * Moves come back through each player's OnMove callback into checkMove, which m_retryCheck and
 * m_replayStep also call with m_pendingMove. Freed players go to a retired list and are joined
 * once finished, or all of them at destruction. Protocol files are written before a request when a
 * file brain plays, otherwise after it.
 */
#include "game/game.h"

#include "core/int_text.h"
#include "core/text_util.h"
#include "platform/clock.h"
#include "platform/text_file.h"
#include "players/brain_dialogue.h"
#include "players/brain_keeper.h"
#include "players/file_player.h"
#include "players/human_player.h"
#include "players/pipe_player.h"
#include "players/protocol_files.h"

#include <algorithm>
#include <stdexcept>

namespace korvane {

namespace {

// The move clock's interval while painting is on; SetSettings switches between this and
// PaintOffTickMs.
constexpr int TickMs = 100;
// The tick after painting was switched off; the board is then drawn whole once a second, and
// the clock leaves the main thread to that redraw first.
constexpr int PaintOffTickMs = 1000;
// Delay before m_retryCheck judges m_pendingMove again.
constexpr int RetryCheckMs = 100;

// "[10,10]" or "[7,7]": the next group's x and y.
Move TakeOpeningMove(std::string& opening)
{
    // Each call takes one group off the front: "[10,10][11,11]" yields {10,10} and leaves
    // "[11,11]". A text that does not start with '[', has no ']', or whose first comma comes after
    // the first ']' (or is missing) throws.
    const std::size_t close = opening.find(']');
    const std::size_t comma = opening.find(',');
    if (opening.empty() || opening.front() != '[' || close == std::string::npos || comma > close)
        throw std::runtime_error("Bad opening '" + opening + "'");
    // x is the text between '[' and the comma; y is the text between the comma and ']'.
    Move move { StrToInt(opening.substr(1, comma - 1)), StrToInt(opening.substr(comma + 1, close - comma - 1)) };
    opening.erase(0, close + 1);
    return move;
}

} // namespace

// With the limit on, 60 s gives 60000 ms; with it off, NoGameLimit.
std::int32_t GameSettings::GameLimitMs() const { return gameLimitOn ? gameLimitS * 1000 : NoGameLimit; }

PipeLimits GameSettings::BrainLimits() const
{
    PipeLimits limits;
    limits.moveTimeMs = moveLimitS * 1000;
    limits.gameTimeMs = gameLimitS * 1000;
    // Widened to 64 bits before the multiply, so 4096 MB gives 4294967296 bytes without
    // overflowing an int.
    limits.maxMemoryBytes = std::int64_t(memoryLimitMB) * 1048576;
    limits.boardSize = league.boardSize;
    // A rule with no info number is passed on as 0.
    limits.ruleNumber = RuleInfoNumber(league.rule).value_or(0);
    return limits;
}

const char* OutcomeKindText(GameOutcome::Kind kind)
{
    switch (kind) {
    case GameOutcome::Kind::Five:
        return "five";
    case GameOutcome::Kind::Tie:
        return "tie";
    case GameOutcome::Kind::Error:
        return "error";
    case GameOutcome::Kind::Timeout:
        return "timeout";
    default:
        return "none";
    }
}

Game::Game(MainThreadInvoker& invoker, MessageLog& log)
    : m_invoker(invoker)
    , m_log(log)
    , m_random(static_cast<std::mt19937::result_type>(HPNow() * MsPerDay))
{
    // The move check finds fives and ties with the evaluator's tables.
    BuildPatternTables();
    m_moveClock.setInterval(TickMs);
    // A tick at a deadline must not come a few per cent late, as a coarse timer may.
    m_moveClock.setTimerType(Qt::PreciseTimer);
    connect(&m_moveClock, &QTimer::timeout, this, [this] { onMoveClockTick(); });
    m_retryCheck.setSingleShot(true);
    m_retryCheck.setInterval(RetryCheckMs);
    connect(&m_retryCheck, &QTimer::timeout, this, [this] { checkMove(m_pendingMove.x, m_pendingMove.y); });
    m_memoryWatch.setSingleShot(true);
    m_memoryWatch.setTimerType(Qt::PreciseTimer);
    connect(&m_memoryWatch, &QTimer::timeout, this, [this] { memoryWatchTick(); });
    // The step judges the pending move only while a replay is on, so a step that fires after the
    // replay ended does nothing.
    m_replayStep.setSingleShot(true);
    connect(&m_replayStep, &QTimer::timeout, this, [this] {
        if (m_replay)
            checkMove(m_pendingMove.x, m_pendingMove.y);
    });
}

Game::~Game()
{
    // Cleared first so nothing set off while the players are freed goes on with the game. The reap
    // with true then joins every retired player before the timers and lists go away.
    m_running = false;
    FreePlayers();
    ReleaseKeptBrains();
    ReapRetiredPlayers(true);
}

void Game::SetSettings(const GameSettings& settings)
{
    // The keeper is made once and kept even if reuse is later switched off; playerEnvironment
    // hands it out only while reuseBrains is set.
    if (settings.reuseBrains && !m_keeper)
        m_keeper = std::make_shared<BrainKeeper>();
    // The interval is changed only when painting flips, so other setting changes leave the clock's
    // rhythm alone.
    if (settings.paint != m_settings.paint)
        m_moveClock.setInterval(settings.paint ? TickMs : PaintOffTickMs);
    // Compared with the board now shown, before m_settings is replaced.
    const bool resized = settings.league.boardSize != board.size;
    m_settings = settings;
    // A board of another size is shown empty at once; a game in progress keeps its own.
    if (resized && !m_running)
        ClearBoard();
    // Index 0 is unused. With swapMarks, side 1 plays mark 2 and side 2 plays mark 1.
    m_playerMark = settings.swapMarks ? std::array<StoneMark, 3> { 0, 2, 1 } : std::array<StoneMark, 3> { 0, 1, 2 };
}

void Game::AddObserver(GameObserver* observer) { m_observers.Add(observer); }

void Game::RemoveObserver(GameObserver* observer) { m_observers.Remove(observer); }

void Game::report(const std::string& text)
{
    notify([&](GameObserver& o) { o.onReport(text); });
}

void Game::queueLog(const std::string& line) { m_log.QueueLog(line); }

StoneMark Game::MarkOfSide(int side) const { return m_playerMark.at(side); }

Player* Game::movingPlayer() const
{
    // Null outside sides 1 and 2, for example between games.
    return CurPlayerIndex >= 1 && CurPlayerIndex <= 2 ? m_players[CurPlayerIndex].get() : nullptr;
}

Player* Game::PlayerOf(int side) const
{
    if (side < 1 || side > 2)
        throw std::out_of_range("Range check error");
    return m_players[side].get();
}

void Game::runMoveClock()
{
    // Only a stopped clock is started, so calling this again does not restart the timing of a
    // clock already ticking. A replay never runs it.
    if (m_running && !m_replay && !m_moveClock.isActive())
        m_moveClock.start();
}

void Game::stopMoveClock()
{
    m_moveClock.stop();
    m_memoryWatch.stop();
}

void Game::setSeat(int side, const std::string& brain)
{
    m_brainNames[side] = brain;
    // The slot name is cut by characters, so a multi-byte letter is never split; m_brainNames
    // keeps the full name.
    PlayerSlots[side].Name = Utf8Prefix(brain, MaxSlotNameLength);
}

void Game::resetForStart(const GameStart& start)
{
    HumanInGame = false;
    m_replay = start.replay;
    m_labels = start.labels;
    m_pendingOpening = start.opening;
    m_timeoutFlag = false;
    m_pausedAfterMove = false;
    m_acceptsClicks = false;
    m_lastOutcome = GameOutcome {};
    m_sideStats = {};
    m_totalThinkTime = 0;
    ClearBoard();
    MoveCount = 0;
    // Any starting side other than 2 means side 1. That side is also recorded as black.
    CurPlayerIndex = start.startingSide == 2 ? 2 : 1;
    m_blackSide = CurPlayerIndex;
    setSeat(1, start.firstBrain);
    setSeat(2, start.secondBrain);
    PlayerSlots[1].GameTime = 0;
    PlayerSlots[2].GameTime = 0;
    m_record.Clear();
    if (m_replay)
        m_record.SetLines(start.replayLines);
    else
        m_record.SetNames(PlayerSlots[1].Name, PlayerSlots[2].Name);
}

void Game::StartGame(const GameStart& start)
{
    // A nested call made while a start is under way returns at once.
    if (m_startBusy)
        return;
    m_startBusy = true;
    try {
        if (!m_settings.light)
            queueLog(StrFormat("** GAME %d START %s", start.labels.gamesPlayed + 1, FormatDateTime(HPNow()).c_str()));
        m_running = true;
        // A new one each game: a brain of the last game still stopping writes into its own.
        m_dialogue = std::make_shared<BrainDialogue>();
        resetForStart(start);
        notify([&](GameObserver& o) { o.onGameStarted(PlayerSlots[1], PlayerSlots[2]); });
        // The last game's brains, kept for this one when the settings ask for it.
        FreePlayers(m_settings.reuseBrains);
        CreatePlayer(1, m_brainNames[1]);
        CreatePlayer(2, m_brainNames[2]);
        if (HumanInGame)
            notify([](GameObserver& o) { o.onNotice("Press \"OK\" to start game"); });
        StartPlayer();
    } catch (const std::exception& error) {
        // A failure is reported to the observers, not thrown to the caller; m_startBusy is cleared
        // either way.
        report(std::string(error.what()) + "StartGame");
    }
    m_startBusy = false;
}

void Game::maybeSwapSecondBrain()
{
    if (!m_settings.randomSecondBrain || CurPlayerIndex != 2)
        return;
    const auto& lines = m_settings.brainList;
    const int count = int(lines.size());
    if (count < 2)
        return;
    const int line = MoveCount < 3 ? 1 : 1 + std::uniform_int_distribution<int>(0, count - 2)(m_random);
    setSeat(2, lines[line]);
    if (m_players[2])
        m_players[2]->SetBrainName(m_brainNames[2]);
    notify([&](GameObserver& o) { o.onSecondBrainChanged(m_brainNames[2]); });
}

void Game::askPlayer(Player& player)
{
    // A file brain reads the protocol files when its run starts. No one waits for them in a game
    // of other brains: they are written while the brain thinks, with the time left before it;
    // and not at all when they are in this run's own folder, which only file brains read.
    const bool filesFirst = fileBrainPlays();
    const bool filesAfter = !filesFirst && m_settings.protocolDir.empty();
    // Taken once, so a write before and a write after the request report the same time left.
    const std::int32_t timeLeft = GameTimeLeft();
    if (filesFirst)
        writeProtocolFiles(timeLeft);
    // The mover is told the last stone before it is asked.
    player.SetOpponentMove(LastMove.x, LastMove.y);
    // The record's lines are made only for brains that are told them.
    if (auto* pipe = dynamic_cast<PipePlayer*>(&player); pipe && m_settings.tellPipeBrainsTheRecord)
        pipe->UpdateBoardLines(m_record.Lines());
    // Each turn uses one group of the opening. "[10,10][11,11]" forces [10,10] on the first mover
    // and [11,11] on the next before any brain is asked.
    if (!m_pendingOpening.empty()) {
        const Move forced = TakeOpeningMove(m_pendingOpening);
        player.PlayForcedMove(forced.x, forced.y);
    } else {
        player.RequestMove();
    }
    if (filesAfter)
        writeProtocolFiles(timeLeft);
}

void Game::StartPlayer()
{
    try {
        if (!m_running)
            return;
        if (!m_replay)
            m_moveClock.setInterval(FirstTickMs);
        m_idleTicks = false;
        // The at() call throws for an index outside 0..2, and the catch below reports it.
        if (!PlayerSlots.at(CurPlayerIndex).IsAI) {
            m_acceptsClicks = true;
            return;
        }
        maybeSwapSecondBrain();
        if (m_replay) {
            // movePauseMs counts as at least 1 and replayMoveWaitMs as at least 0. For example, 0
            // and -5 give a 1 ms step.
            m_replayStep.start(std::max(1, m_settings.movePauseMs) + std::max(0, m_settings.replayMoveWaitMs));
            return;
        }
        Player* player = PlayerOf(CurPlayerIndex);
        if (!player)
            throw std::runtime_error("No player on move");
        askPlayer(*player);
        // The clock and memory watch start only after the request, and are not started at all if
        // askPlayer throws.
        runMoveClock();
        startMemoryWatch();
    } catch (const std::exception& error) {
        report(std::string(error.what()) + "StartPlayer");
    }
}

void Game::ContinueGame()
{
    // Does nothing while paused. ContinueAfterPause ignores m_paused but needs a running game.
    if (m_paused)
        return;
    runMoveClock();
    StartPlayer();
}

void Game::ContinueAfterPause()
{
    if (!m_running)
        return;
    m_pausedAfterMove = false;
    runMoveClock();
    StartPlayer();
}

void Game::SetPaused(bool on)
{
    m_paused = on;
    // Unpausing resumes play only for a game that was held after a move.
    if (!on && m_pausedAfterMove)
        ContinueAfterPause();
}

void Game::ReleaseKeptBrains()
{
    if (m_keeper)
        m_keeper->StopAll();
}

void Game::Stop()
{
    m_running = false;
    m_pausedAfterMove = false;
    m_acceptsClicks = false;
    // All four timers stop before the players are freed, so no tick, retry or replay step reaches
    // a freed player. Unlike the FreePlayers in StartGame, kept brains are released too.
    stopMoveClock();
    m_retryCheck.stop();
    m_replayStep.stop();
    FreePlayers();
    ReleaseKeptBrains();
}

void Game::HumanClick(int x, int y)
{
    // Clicks outside a game, or for a side with no player, are ignored.
    if (CurPlayerIndex < 1 || CurPlayerIndex > 2)
        return;
    if (const auto& player = m_players[CurPlayerIndex])
        player->HumanMove(x, y);
}

std::string Game::DialogueText() const { return m_dialogue ? m_dialogue->Text() : std::string(); }

PlayerEnvironment Game::playerEnvironment(int side, const std::string& name) const
{
    PlayerEnvironment environment;
    environment.dialogue = m_dialogue;
    environment.speaker = StrFormat("[%d] %s", side, name.c_str());
    environment.invoker = &m_invoker;
    environment.log = &m_log;
    environment.homeDir = m_settings.homeDir;
    environment.windowsRunner = m_settings.windowsRunner;
    // An empty brain folder falls back to the home folder.
    environment.brainFolder = m_settings.brainFolder.empty() ? m_settings.homeDir : m_settings.brainFolder;
    environment.protocolDir = m_settings.ProtocolDir();
    environment.limits = m_settings.BrainLimits();
    environment.keeper = m_settings.reuseBrains ? m_keeper : nullptr;
    environment.side = side;
    return environment;
}

void Game::CreatePlayer(int side, const std::string& name)
{
    const int tolerance = m_settings.toleranceMs;
    const bool idle = m_settings.idlePriority;
    std::shared_ptr<Player> player;
    // The name's prefix, in any case, picks the kind: "HOMO-" is a person, "PBRAIN-" is a pipe
    // brain, anything else is a file brain.
    if (StartsWithNoCase(name, "HOMO-")) {
        player = LaunchPlayer<HumanPlayer>(tolerance, idle, playerEnvironment(side, name));
        HumanInGame = true;
    } else if (StartsWithNoCase(name, "PBRAIN-")) {
        std::optional<std::vector<std::string>> boardLines;
        if (m_settings.tellPipeBrainsTheRecord)
            boardLines = m_record.Lines();
        player = LaunchPlayer<PipePlayer>(tolerance, boardLines, idle, playerEnvironment(side, name));
    } else {
        player = LaunchPlayer<FilePlayer>(tolerance, idle, playerEnvironment(side, name), "");
    }
    m_players.at(side) = player;
    player->SetGameLimit(m_settings.GameLimitMs());
    // A replay player gets no move limit or callbacks and its brain is not started; the moves come
    // from the record.
    if (m_replay)
        return;
    player->SetMoveLimit(m_settings.moveLimitS * 1000);
    // These callbacks capture this. The destructor frees and joins every player before the Game
    // goes away.
    player->OnMove = [this](int x, int y) { checkMove(x, y); };
    player->OnTimeout = [this] { OnTimeoutEvent(); };
    player->StartBrain(name);
}

void Game::FreePlayers(bool keepBrains)
{
    for (int side = 1; side <= 2; ++side) {
        // Moved out, so the slot is empty before the player is stopped.
        std::shared_ptr<Player> player = std::move(m_players[side]);
        if (!player)
            continue;
        // keepBrains affects pipe players only.
        if (auto* pipe = dynamic_cast<PipePlayer*>(player.get()); pipe && keepBrains)
            pipe->KeepBrain();
        player->StopBrain();
        // A file brain still running would otherwise write its answer into the next game.
        player->KillBrain(false);
        player->Terminate();
        // The thread may still be on its way out (or inside a hand-over that called us): it is
        // joined once it has finished, never from within its own callback.
        m_retiredPlayers.push_back(std::move(player));
    }
    // Only players that have already finished are joined here; the rest wait for a later reap.
    ReapRetiredPlayers(false);
}

void Game::ReapRetiredPlayers(bool waitForAll)
{
    // A player that has not finished is kept for a later call. With waitForAll, each one is
    // terminated, killed and joined, which empties the list.
    std::vector<std::shared_ptr<Player>> keep;
    for (auto& player : m_retiredPlayers) {
        if (waitForAll) {
            player->Terminate();
            player->KillBrain(false);
        }
        if (waitForAll || player->Finished())
            player->Join();
        else
            keep.push_back(std::move(player));
    }
    m_retiredPlayers = std::move(keep);
}

void Game::ClearBoard()
{
    ClearMarks(board);
    board.size = m_settings.league.boardSize;
    LastMove = Move {};
    notify([](GameObserver& o) { o.onBoardCleared(); });
}

void Game::PlaceMove(int x, int y, StoneMark mark, int timeMs)
{
    // A cell off the board raises before anything is counted.
    BoardCell& cell = CellAt(board, x, y);
    // Counted before the stone is described, so the first stone carries number 1.
    ++MoveCount;
    if (CurPlayerIndex >= 1 && CurPlayerIndex <= 2)
        ++m_sideStats[CurPlayerIndex].moves;
    cell.Mark = mark;
    // Holds the previous LastMove, taken before it is overwritten below.
    PlacedStone stone { x, y, mark, CurPlayerIndex, MoveCount, timeMs, LastMove, m_replay };
    LastMove = Move { x, y };
    // Replay stones are not appended, because the record is what they are read from.
    if (!m_replay)
        m_record.Add(x, y, timeMs);
    notify([&](GameObserver& o) { o.onStonePlaced(stone); });
}

void Game::LoadRecord(std::vector<std::string> lines, int sideToMove)
{
    ClearBoard();
    MoveCount = 0;
    CurPlayerIndex = sideToMove == 2 ? 2 : 1;
    m_blackSide = CurPlayerIndex;
    m_record.SetLines(std::move(lines));
    setSeat(1, m_record.FirstName());
    setSeat(2, m_record.SecondName());
}

void Game::StepRecordMove()
{
    if (m_record.AtEnd())
        return;
    const RecordedMove move = m_record.ReadNext();
    // Only a line with x >= 0 places a stone and passes the turn; the files are written either
    // way.
    if (move.x >= 0) {
        const bool replay = m_replay;
        // Set to true for the placement so the stone is not appended to the record being read,
        // then restored.
        m_replay = true;
        PlaceMove(move.x, move.y, MarkOfSide(CurPlayerIndex), move.timeMs);
        m_replay = replay;
        // Swaps sides: 3 - 1 is 2 and 3 - 2 is 1.
        CurPlayerIndex = 3 - CurPlayerIndex;
    }
    WriteBoardFiles();
    WriteSideFile();
}

bool Game::fileBrainPlays() const
{
    const auto isFileBrain = [](const std::shared_ptr<Player>& player) {
        return dynamic_cast<const FilePlayer*>(player.get()) != nullptr;
    };
    return isFileBrain(m_players[1]) || isFileBrain(m_players[2]);
}

// The files stay open between writes only in a game without file brains.
void Game::keepProtocolFilesOpenWithoutFileBrains() { m_protocolFiles.SetKeptOpen(!fileBrainPlays()); }

void Game::writeProtocolFiles(std::int32_t gameTimeLeft)
{
    writeBoardFiles(gameTimeLeft);
    WriteSideFile();
}

void Game::WriteBoardFiles() { writeBoardFiles(GameTimeLeft()); }

void Game::writeBoardFiles(std::int32_t gameTimeLeft)
{
    // A replay writes no files; the side file does the same.
    if (m_replay)
        return;
    notify([&](GameObserver& o) { o.onBoardFilesWritten(PlayerSlots[1], PlayerSlots[2]); });
    keepProtocolFilesOpenWithoutFileBrains();
    const std::string& dir = m_settings.ProtocolDir();
    // Files kept open need their folder only when they are opened; a file brain's are opened
    // by path before every move.
    if (dir != m_settings.homeDir && (dir != m_protocolDirMade || fileBrainPlays())) {
        EnsureDirectory(dir);
        m_protocolDirMade = dir;
    }
    // The timeouts file gets the move limit in seconds and the game time left passed in.
    m_protocolFiles.Write(dir, BoardFileName, BoardFileText(board));
    m_protocolFiles.Write(dir, TimeoutsFileName,
        TimeoutsFileText(m_settings.moveLimitS, gameTimeLeft));
}

void Game::WriteSideFile()
{
    if (m_replay)
        return;
    keepProtocolFilesOpenWithoutFileBrains();
    m_protocolFiles.Write(
        m_settings.ProtocolDir(), SideFileName, SideFileText(MarkOfSide(CurPlayerIndex)));
}

} // namespace korvane
