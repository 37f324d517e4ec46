/*
 * Drives instant test brains directly, as baselines for the organiser benchmarks. RawMatch keeps a
 * child process and a buffer of unread input for each brain. It writes one protocol line, reads
 * one answer line through ReadLine, and passes each answer to the other brain as "TURN x,y".
 * PlayerMatch plays the same way through two pipe players, whose OnMove callback records the move
 * while Move runs the Qt event loop. EnsureQtApp must run before either match, so that a
 * QCoreApplication exists and the brains are found on PATH.
 */
#include "bench_brains.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace korvane::bench {

namespace {

// Reads one line from the brain, without its line end.
std::string ReadLine(ChildProcess& brain, std::string& pending)
{
    // Whole lines already in pending are served first, and more is read only when no line end is
    // buffered. A run of line ends counts as one, so empty lines are skipped. For pending
    // "OK\r\n10,9" it returns "OK" and leaves "10,9" for the next call.
    for (;;) {
        const std::size_t end = pending.find_first_of("\r\n");
        if (end != std::string::npos) {
            std::string line = pending.substr(0, end);
            const std::size_t next = pending.find_first_not_of("\r\n", end);
            pending.erase(0, next == std::string::npos ? pending.size() : next);
            if (!line.empty())
                return line;
            continue;
        }
        char buf[256];
        std::size_t got = 0;
        // Any status but Data ends the wait with an exception rather than a partial line.
        if (brain.Read(buf, sizeof buf, &got) != ReadStatus::Data)
            throw std::runtime_error("the brain stopped answering");
        pending.append(buf, got);
    }
}

// Starts the test brain by its full path in the build's binary folder; a failed start throws with
// the start's error text.
std::unique_ptr<ChildProcess> StartInstantBrain()
{
    std::string error;
    auto process
        = ChildProcess::Start({ std::string(KORVANE_BIN_DIR) + "/" + InstantBrain }, {}, &error);
    if (!process)
        throw std::runtime_error(error);
    return process;
}

} // namespace

// Mean microseconds per item. A zero or negative count divides by 1, so 600 µs over 0 moves gives
// 600 rather than a division by zero.
double Micros(Clock::duration total, std::int64_t count)
{
    return std::chrono::duration<double, std::micro>(total).count()
        / static_cast<double>(std::max<std::int64_t>(count, 1));
}

void EnsureQtApp()
{
    if (QCoreApplication::instance())
        return;
    // argc and argv are static because QCoreApplication keeps referring to them for its whole
    // life, and the application itself lives until the process ends.
    static int argc = 1;
    static char name[] = "korvane-bench";
    static char* argv[] = { name, nullptr };
    static QCoreApplication app(argc, argv);
    const char* path = std::getenv("PATH");
    // Prepends the build's binary folder, so brains named without a path are found there first; an
    // unset PATH leaves just that folder and a trailing colon.
    setenv("PATH", (std::string(KORVANE_BIN_DIR) + ":" + (path ? path : "")).c_str(), 1);
}

RawMatch::RawMatch()
{
    for (auto& brain : m_brains) {
        brain.process = StartInstantBrain();
        // Each brain is started and sent START 20, for a 20 by 20 board, before the first game.
        Ask(brain, "START 20");
    }
    NewGame();
}

void RawMatch::NewGame()
{
    for (auto& brain : m_brains)
        Ask(brain, "RESTART");
    // -1 marks that there is no previous move, so the next Move sends BEGIN instead of TURN.
    m_lastX = m_lastY = -1;
    m_side = 0;
    // The opening moves are played here, untimed, so TimeGame times only the later moves.
    for (int i = 0; i < OpeningMoves; ++i)
        Move();
}

void RawMatch::Move()
{
    Brain& brain = m_brains[std::size_t(m_side)];
    const std::string answer = Ask(brain,
        m_lastX < 0 ? "BEGIN" : "TURN " + std::to_string(m_lastX) + "," + std::to_string(m_lastY));
    // The side flips before the answer is parsed, so the parsed move is the one the other brain
    // receives next.
    m_side = 1 - m_side;
    // An answer such as "10,9" sets the last move; anything without two comma-separated integers
    // throws.
    if (std::sscanf(answer.c_str(), "%d,%d", &m_lastX, &m_lastY) != 2)
        throw std::runtime_error("not a move: " + answer);
}

void RawMatch::TimeGame(Clock::duration& total, std::int64_t& moves)
{
    NewGame();
    // These timed moves follow the OpeningMoves already played by NewGame, so a game runs
    // OpeningMoves + MovesPerGame moves in all.
    for (int i = 0; i < MovesPerGame; ++i) {
        const auto begin = Clock::now();
        Move();
        total += Clock::now() - begin;
        ++moves;
    }
}

std::string RawMatch::Ask(Brain& brain, const std::string& line)
{
    if (!brain.process->Write(line + "\r\n"))
        throw std::runtime_error("the brain stopped listening");
    return ReadLine(*brain.process, brain.pending);
}

PlayerMatch::PlayerMatch(MainThreadInvoker& invoker)
{
    PlayerEnvironment environment;
    environment.invoker = &invoker;
    environment.homeDir = KORVANE_BIN_DIR;
    for (auto& player : m_players) {
        player = LaunchPlayer<PipePlayer>(1000, std::nullopt, false, environment);
        player->SetGameLimit(NoGameLimit);
        // The callback only records the move and sets m_delivered, the flag that Move waits on.
        player->OnMove = [this](int x, int y) {
            m_lastX = x;
            m_lastY = y;
            m_delivered = true;
        };
        // Both brains start at once on their players' threads; the first move waits for it.
        player->StartBrain(InstantBrain);
    }
    for (int i = 0; i < OpeningMoves; ++i)
        Move();
}

void PlayerMatch::Move()
{
    Player& player = *m_players[std::size_t(m_side)];
    m_delivered = false;
    player.SetOpponentMove(m_lastX, m_lastY);
    player.RequestMove();
    // Stays in the event loop until OnMove has run for this request.
    while (!m_delivered)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    m_side = 1 - m_side;
    // A coordinate outside the 20 by 20 board counts as a failed move, reported with the player's
    // error text when there is any.
    if (m_lastX < 0 || m_lastX >= 20 || m_lastY < 0 || m_lastY >= 20) {
        const std::string why = player.GetErrorText();
        throw std::runtime_error(why.empty() ? "a move failed" : "a move failed: " + why);
    }
}

Clock::duration StartGreetStopTwoBrains()
{
    const auto begin = Clock::now();
    std::array<std::unique_ptr<ChildProcess>, 2> brains;
    std::array<std::string, 2> pending;
    // Both brains are started before either is greeted, so their starts overlap.
    for (auto& brain : brains)
        brain = StartInstantBrain();
    for (std::size_t i = 0; i < brains.size(); ++i) {
        if (!brains[i]->Write("START 20\r\n"))
            throw std::runtime_error("the brain stopped listening");
        if (ReadLine(*brains[i], pending[i]) != "OK")
            throw std::runtime_error("the brain refused to start");
    }
    // Killed straight after the greeting, so the returned span covers the two starts, the
    // greetings and the kills.
    for (auto& brain : brains)
        brain->Kill();
    return Clock::now() - begin;
}

} // namespace korvane::bench
