/*
 * Implements a test brain that plays one chosen misbehaviour over the pipe protocol.
 * pipeTestBehaviour maps a part name to a PipeTestBehaviour, and PipeTestBrain overrides
 * PipeBrain's hooks to act on it. Each override checks m_behaviour and either does the odd thing
 * itself or hands over to PipeBrain, so the normal path stays with the base class. onMoveRequest
 * runs misbehaveOnMove first, then either answers SUGGEST or defers to the base. The chooseMove
 * and writeMove overrides change which cell is picked and how it is written. answer is overridden
 * too, so the chatty lines go before every answer made through it.
 */
#include "pipe_test_brains.h"

#include "engine/candidates.h"
#include "engine/move_text.h"
#include "test_environment.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

namespace korvane::brain {
namespace {

constexpr long long kDefaultDelayMs = 300;
constexpr long long kDefaultMemHogMb = 100;
constexpr long long kSplitPauseMs = 20;
constexpr long long kMessageFloodPauseMs = 50;
// Total length of the longline brain's DEBUG line, with its six-character "DEBUG " prefix
// included, so 294 x's follow.
constexpr std::size_t kLongLine = 300;
constexpr int kCrashStatus = 3;

// How many blank-separated pieces each command takes, its own word included.
std::size_t piecesTaken(const std::string& command)
{
    // Keys are upper case, and a command missing from the table takes only its own word, so "BEGIN
    // extra" leaves one leftover piece.
    static const std::map<std::string, std::size_t> pieces {
        { "START", 2 }, { "INFO", 3 }, { "TURN", 2 }, { "PLAY", 2 }, { "TAKEBACK", 2 },
    };
    const auto found = pieces.find(command);
    return found == pieces.end() ? 1 : found->second;
}

std::vector<std::string> splitAtBlanks(const std::string& line)
{
    std::vector<std::string> pieces;
    std::size_t at = 0;
    // Blanks and tabs both separate, and runs of them give no empty pieces, so "  A\t\tB " gives
    // "A" and "B".
    while ((at = line.find_first_not_of(" \t", at)) != std::string::npos) {
        // find_first_of gives npos for the last piece, and min turns that into the line's end.
        const std::size_t end = std::min(line.find_first_of(" \t", at), line.size());
        pieces.push_back(line.substr(at, end - at));
        at = end;
    }
    return pieces;
}

std::string upperCase(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

unsigned seedFromEnvironment()
{
    // The clock's tick count is used only when KORVANE_TEST_SEED is unset or not a whole number;
    // the cast keeps its low bits.
    const auto now = std::chrono::system_clock::now().time_since_epoch().count();
    return static_cast<unsigned>(environmentNumber("KORVANE_TEST_SEED", now));
}

} // namespace

std::optional<PipeTestBehaviour> pipeTestBehaviour(const std::string& name)
{
    using enum PipeTestBehaviour;
    // Names are matched exactly, case included, and any name not listed gives nullopt.
    static const std::map<std::string, PipeTestBehaviour> names {
        { "", Instant },
        { "instant", Instant },
        { "slow", Slow },
        { "memgrow", MemGrow },
        { "hang", Hang },
        { "crash", Crash },
        { "refuse-start", RefuseStart },
        { "garbage", Garbage },
        { "suggest", Suggest },
        { "chatty", Chatty },
        { "crlf", CrLf },
        { "cr", Cr },
        { "lf", Lf },
        { "split", Split },
        { "longline", LongLine },
        { "memhog", MemHog },
        { "occupied", Occupied },
        { "nomove", NoMove },
        { "random", Random },
        { "flood", Flood },
        { "message-flood", MessageFlood },
        { "strict", Strict },
        { "memhog-start", MemHogStart },
        { "memhog-child", MemHogChild },
        { "stderr", Stderr },
        { "daemon", Daemon },
        { "hang-start", HangStart },
        { "norestart", NoRestart },
        { "restart-crash", RestartCrash },
    };
    const auto found = names.find(name);
    if (found == names.end())
        return std::nullopt;
    return found->second;
}

// Only cr and lf change the line end; every other part, crlf included, writes CR LF.
LineEnding lineEndingOf(PipeTestBehaviour behaviour)
{
    switch (behaviour) {
    case PipeTestBehaviour::Cr:
        return LineEnding::Cr;
    case PipeTestBehaviour::Lf:
        return LineEnding::Lf;
    default:
        return LineEnding::CrLf;
    }
}

PipeTestBrain::PipeTestBrain(std::string name, PipeTestBehaviour behaviour)
    : PipeBrain(std::move(name))
    , m_behaviour(behaviour)
    , m_random(behaviour == PipeTestBehaviour::Random ? seedFromEnvironment() : 0)
{
}

void PipeTestBrain::onStart()
{
    // The start delay applies to every part and comes before any part-specific start work, so a
    // memhog-start brain stays silent while it waits.
    sleepMs(environmentNumber("KORVANE_TEST_START_DELAY_MS", 0));
    if (m_behaviour == PipeTestBehaviour::HangStart)
        sleepMs(kStrayLifetimeMs);
    if (m_behaviour == PipeTestBehaviour::MemHogStart)
        m_memory = touchMemory(environmentNumber("KORVANE_TEST_MEMHOG_MB", kDefaultMemHogMb));
    if (m_behaviour == PipeTestBehaviour::MemHogChild)
        leaveMemoryHog();
    if (m_behaviour == PipeTestBehaviour::Daemon)
        leaveDaemon();
    if (m_behaviour == PipeTestBehaviour::Stderr) {
        std::fputs("wine: created the configuration directory\nERROR not ready\n", stderr);
        std::fflush(stderr);
    }
    // Every part but refuse-start answers OK, hang-start included once its sleep ends.
    answer(m_behaviour == PipeTestBehaviour::RefuseStart ? "ERROR no" : "OK");
}

// A child holds the memory while the brain itself stays small; the brain answers once the
// memory is held.
void PipeTestBrain::leaveMemoryHog()
{
    int ready[2];
    // Without a pipe no child is made and the brain answers at once.
    if (pipe(ready) != 0)
        return;
    // A failed fork (-1) takes the parent path, and with no writer left after the close below,
    // read returns at end of file instead of blocking.
    if (fork() == 0) {
        close(ready[0]);
        const auto memory
            = touchMemory(environmentNumber("KORVANE_TEST_MEMHOG_MB", kDefaultMemHogMb));
        ssize_t ignored = write(ready[1], "r", 1);
        (void)ignored;
        sleepMs(kStrayLifetimeMs);
        // _exit skips stdio flushing and atexit handlers, so the child never writes the brain's
        // buffered output a second time.
        _exit(0);
    }
    close(ready[1]);
    char byte;
    // Blocks until the child has touched its memory; if the child dies first, its write end closes
    // and read returns 0.
    ssize_t ignored = read(ready[0], &byte, 1);
    (void)ignored;
    close(ready[0]);
}

// A daemon: fork, a session of its own, fork again, and the middle process exits. It sleeps in
// the brain's folder with no pipe of the brain open, so nothing but a kill ends it.
void PipeTestBrain::leaveDaemon()
{
    const pid_t middle = fork();
    if (middle == 0) {
        // The middle process ends here, as it does if setsid fails, so only the grandchild carries
        // on in the new session.
        if (setsid() < 0 || fork() != 0)
            _exit(0);
        // Closing descriptors 0 to 2 drops the inherited ends of the brain's pipes, so they close
        // once the brain itself ends.
        for (int fd = 0; fd < 3; ++fd)
            close(fd);
        sleepMs(kStrayLifetimeMs);
        _exit(0);
    }
    // Reaping the middle process leaves no zombie; the grandchild is not waited for.
    if (middle > 0)
        waitpid(middle, nullptr, 0);
}

// A runaway: a megabyte at a time, at a steady rate, for as long as it lives.
void PipeTestBrain::growMemory()
{
    // The rate is at least 1 MB/s, so a zero or negative setting cannot divide by zero.
    const long long rate = std::max(1LL, environmentNumber("KORVANE_TEST_GROW_MB_S", 100));
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::vector<char>> held;
    // Megabyte n is due n*1000/rate ms after start: at 100 MB/s the fifth is due at 50 ms. The
    // loop ends when that schedule reaches kStrayLifetimeMs, and the held blocks are freed on
    // return.
    for (long long megabytes = 1; megabytes * 1000 / rate < kStrayLifetimeMs; ++megabytes) {
        held.push_back(touchMemory(1));
        const auto due = start + std::chrono::milliseconds(megabytes * 1000 / rate);
        const auto now = std::chrono::steady_clock::now();
        // Sleeping to an absolute due time keeps the rate steady even when touching a megabyte is
        // slow; a step that is already late does not sleep.
        if (due > now)
            sleepMs(std::chrono::duration_cast<std::chrono::milliseconds>(due - now).count());
    }
}

void PipeTestBrain::onMoveRequest()
{
    // Parts that hang, grow, crash, answer garbage or answer no move stop here; slow and the
    // others that return false go on to answer.
    if (misbehaveOnMove())
        return;
    // Suggest and chatty answer SUGGEST with the chosen cell instead of playing it; when
    // chooseMove finds no valid move they answer ERROR.
    if (m_behaviour == PipeTestBehaviour::Suggest || m_behaviour == PipeTestBehaviour::Chatty) {
        const Move move = chooseMove();
        answer(move.isValid() ? "SUGGEST " + formatMove(move) : "ERROR the board is full");
        return;
    }
    PipeBrain::onMoveRequest();
}

// The parts that do something other than answer a move; true when the request is dealt with.
bool PipeTestBrain::misbehaveOnMove()
{
    switch (m_behaviour) {
    case PipeTestBehaviour::Hang:
        return true;
    case PipeTestBehaviour::MemGrow:
        growMemory();
        return true;
    case PipeTestBehaviour::Crash:
        // Flushing first makes every answer already written reach the pipe before the exit.
        std::fflush(stdout);
        std::exit(kCrashStatus);
    case PipeTestBehaviour::Garbage:
        answer("hello world");
        return true;
    case PipeTestBehaviour::NoMove:
        answer("-1,-1");
        return true;
    case PipeTestBehaviour::Flood:
        // flood and floodMessages never return, so the cases below them are not reached from these
        // parts.
        flood();
    case PipeTestBehaviour::MessageFlood:
        floodMessages();
    case PipeTestBehaviour::Slow:
        sleepMs(environmentNumber("KORVANE_TEST_DELAY_MS", kDefaultDelayMs));
        return false;
    case PipeTestBehaviour::LongLine:
        // Returns false, so the long DEBUG line goes out first and the move follows as usual.
        answer("DEBUG " + std::string(kLongLine - 6, 'x'));
        return false;
    case PipeTestBehaviour::Stderr:
        // What wine and libraries print; merged into the answers, it would cost the game.
        std::fputs("it looks like wine32 is missing, you should install it.\n10,10\n", stderr);
        std::fflush(stderr);
        return false;
    case PipeTestBehaviour::MemHog:
        // The memory is taken at the first move request and kept in m_memory for the rest of the
        // brain's life.
        if (m_memory.empty())
            m_memory = touchMemory(environmentNumber("KORVANE_TEST_MEMHOG_MB", kDefaultMemHogMb));
        // Thinking on a while with the memory held lets a watcher see it.
        sleepMs(environmentNumber("KORVANE_TEST_DELAY_MS", 0));
        return false;
    default:
        return false;
    }
}

Move PipeTestBrain::chooseMove()
{
    switch (m_behaviour) {
    case PipeTestBehaviour::Occupied:
        return occupiedCell();
    case PipeTestBehaviour::Random:
        return randomCell();
    default:
        return chooseGreedy(position(), kOwn);
    }
}

// Its own last stone, else the opponent's last stone; only the very first move of a game, on an
// empty board, has no taken cell to repeat and is played normally.
Move PipeTestBrain::occupiedCell()
{
    // isFree is checked as well as isValid, so a remembered cell that is free again is not
    // repeated.
    if (lastOwnMove().isValid() && !position().isFree(lastOwnMove()))
        return lastOwnMove();
    if (lastOpponentMove().isValid() && !position().isFree(lastOpponentMove()))
        return lastOpponentMove();
    return chooseGreedy(position(), kOwn);
}

Move PipeTestBrain::randomCell()
{
    std::vector<Move> free;
    // Each free cell has an equal chance, so the same seed gives the same picks for the same
    // positions.
    for (int cell : Position::boardCells())
        if (position().isFreeCell(cell))
            free.push_back(Position::moveOf(cell));
    if (free.empty())
        return {};
    std::uniform_int_distribution<std::size_t> pick(0, free.size() - 1);
    return free[pick(m_random)];
}

void PipeTestBrain::writeMove(Move move)
{
    if (m_behaviour == PipeTestBehaviour::Split)
        writeInPieces(move);
    else
        PipeBrain::writeMove(move);
}

// "10,10" goes out as "1", "0,", "10" and the line end, each flushed on its own.
void PipeTestBrain::writeInPieces(Move move)
{
    const std::string text = formatMove(move);
    const std::size_t comma = text.find(',');
    // For "5,7" the comma is at 1 and the pieces are "5", "," and "7": substr(1, comma) takes
    // comma characters, which is the rest of x plus the comma.
    const std::string pieces[]
        = { text.substr(0, 1), text.substr(1, comma), text.substr(comma + 1), "\r\n" };
    bool first = true;
    for (const std::string& piece : pieces) {
        if (piece.empty())
            continue;
        // The pause goes only between pieces, so the first byte is not delayed.
        if (!first)
            sleepMs(kSplitPauseMs);
        // The line end is written as its own "\r\n" piece, whatever line ending the part otherwise
        // uses.
        output().writeRaw(piece);
        first = false;
    }
}

void PipeTestBrain::answer(const std::string& line)
{
    // The two extra lines precede every answer made through this override, including START's OK
    // and each SUGGEST.
    if (m_behaviour == PipeTestBehaviour::Chatty) {
        PipeBrain::answer("MESSAGE chatty brain is about to answer");
        PipeBrain::answer("DEBUG chatty brain internals");
    }
    PipeBrain::answer(line);
}

bool PipeTestBrain::handle(const std::string& line)
{
    // RESTART must be the whole line, in any case; for the strict part it is checked before the
    // line is split.
    if (upperCase(line) == "RESTART") {
        if (m_behaviour == PipeTestBehaviour::NoRestart) {
            answer("UNKNOWN");
            return true;
        }
        if (m_behaviour == PipeTestBehaviour::RestartCrash)
            std::_Exit(3);
    }
    if (m_behaviour != PipeTestBehaviour::Strict)
        return PipeBrain::handle(line);
    const std::vector<std::string> pieces = splitAtBlanks(line);
    // A line of blanks only is consumed with no answer.
    if (pieces.empty())
        return true;
    // The count is capped at the pieces present, so a short INFO line is passed on as it is.
    const std::size_t taken = std::min(piecesTaken(upperCase(pieces.front())), pieces.size());
    std::string command = pieces.front();
    // For "START 20 extra" the command is "START 20", and "ERROR Unknown command: EXTRA" is
    // written before it is served.
    for (std::size_t i = 1; i < taken; ++i)
        command += " " + pieces[i];
    // The leftover pieces are read as commands of their own, before the command is served.
    for (std::size_t i = taken; i < pieces.size(); ++i)
        answer("ERROR Unknown command: " + upperCase(pieces[i]));
    return PipeBrain::handle(command);
}

void PipeTestBrain::onEndOfInput()
{
    // Only the hang part lingers after its input ends, for up to kStrayLifetimeMs.
    if (m_behaviour == PipeTestBehaviour::Hang)
        sleepMs(kStrayLifetimeMs);
}

void PipeTestBrain::flood()
{
    const std::string chunk(4096, 'x');
    // Writes 4 KB chunks with no line ends until the output reports failure, then exits with
    // status 0.
    while (!output().failed())
        output().writeRaw(chunk);
    std::exit(0);
}

void PipeTestBrain::floodMessages()
{
    // Calls PipeBrain::answer directly, so the chatty lines never apply; the pause comes from
    // KORVANE_TEST_FLOOD_PAUSE_MS, 50 ms by default.
    while (!output().failed()) {
        PipeBrain::answer("MESSAGE still thinking");
        sleepMs(environmentNumber("KORVANE_TEST_FLOOD_PAUSE_MS", kMessageFloodPauseMs));
    }
    std::exit(0);
}

} // namespace korvane::brain
