// What the organiser adds to the brains' own cost, as ratios against baselines measured in the
// same run: a move inside a game against the bare pipe round trip, a game beyond its moves
// against the bare start, greeting and stop of its two brains, and the organiser's CPU while
// the brains think. The headless organiser is korvane-cli's own runner; the window is the form
// without widgets, its board not painted.

#include "app/cli_runner.h"
#include "bench_brains.h"
#include "controller/console_view.h"
#include "controller/controller.h"
#include "platform/clock.h"

#include <QEventLoop>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/resource.h>
#include <unistd.h>

namespace korvane::bench {
namespace {

constexpr int GamesPerRun = 10;
// With kept brains a game's cost is taken between the ends of the first and the last game of a
// run: every game in between pays its whole cycle (RESTART, the moves, judging, the record, the
// results line, the state save), while the one start of the brains and of the tournament stays
// out.
constexpr int ReusedGamesPerRun = 40;
constexpr int BrainStartsPerRun = 10;
// The thinking brain and how long it thinks over each move.
const std::string SlowBrain = "pbrain-test-slow";
constexpr const char* ThinkMs = "200";
// The CPU is read over a window inside the first game: after both brains have started and
// before the game (29 moves of the test brains, about 6 s) can end.
constexpr int CpuWarmUpMs = 1000;
constexpr int CpuWindowMs = 4000;

// A fresh home folder for one run, removed afterwards.
class TempHome {
public:
    TempHome()
        : m_path(std::filesystem::temp_directory_path()
            / ("korvane-bench-" + std::to_string(::getpid()) + "-" + std::to_string(++s_count)))
    {
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~TempHome() { std::filesystem::remove_all(m_path); }
    std::string str() const { return m_path.string(); }

private:
    static inline int s_count = 0;
    std::filesystem::path m_path;
};

// Sends the console's output to /dev/null while the runner plays, as a detached server would.
class QuietStdout {
public:
    QuietStdout()
    {
        std::fflush(stdout);
        m_saved = dup(STDOUT_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        close(null);
    }
    ~QuietStdout()
    {
        std::fflush(stdout);
        dup2(m_saved, STDOUT_FILENO);
        close(m_saved);
    }

private:
    int m_saved = -1;
};

struct GameTimes {
    double seconds = 0;
    // From the end of each run's first game to the end of its last, and the games between.
    double steadySeconds = 0;
    int steadyGames = 0;
    int games = 0;
    int timedMoves = 0;
    double moveSeconds = 0; // the timed moves of each game
    int moves = 0; // every stone of every game
};

// Times the moves of each game after its opening moves, as the bare round trip is timed.
struct GameTimer : GameObserver {
    explicit GameTimer(GameTimes& times)
        : times(times)
    {
    }
    void onStonePlaced(const PlacedStone& stone) override
    {
        if (stone.moveNumber == OpeningMoves)
            timingFrom = HPNow();
    }
    void onGameEnded(const GameOutcome& outcome) override
    {
        const double now = HPNow();
        if (times.games > 0) {
            times.steadySeconds += (now - lastEnd) * 86400.0;
            ++times.steadyGames;
        }
        lastEnd = now;
        ++times.games;
        times.moves += outcome.moves;
        times.timedMoves += outcome.moves - OpeningMoves;
        times.moveSeconds += (HPNow() - timingFrom) * 86400.0;
    }
    GameTimes& times;
    double timingFrom = 0;
    double lastEnd = 0;
};

CliOptions TournamentOptions(const std::string& home, const std::string& brain, int games)
{
    CliOptions options;
    options.command = "tournament";
    options.home = home;
    options.brains = std::vector<std::string> { brain, brain };
    options.games = games;
    options.dir = "Bench";
    return options;
}

// One round robin of two instant brains by korvane-cli's runner, in a fresh home folder; with
// reuse, each brain starts once and is sent RESTART between games.
GameTimes HeadlessTournament(bool reuse = false)
{
    TempHome home;
    CliOptions options = TournamentOptions(home.str(), InstantBrain, reuse ? ReusedGamesPerRun : GamesPerRun);
    options.reuseBrains = reuse;
    GameTimes times;
    GameTimer timer(times);
    QuietStdout quiet;
    CliRunner runner(home.str(), options, *QCoreApplication::instance());
    runner.game().AddObserver(&timer);
    const double start = HPNow();
    if (runner.Run() != 0)
        throw std::runtime_error("the tournament did not finish");
    times.seconds = (HPNow() - start) * 86400.0;
    runner.game().RemoveObserver(&timer);
    return times;
}

struct Overhead {
    Clock::duration raw {}, player {}, startGreetStop {};
    std::int64_t rawMoves = 0, playerMoves = 0, brainStarts = 0;
    GameTimes games;
    GameTimes reused;
};

void PlayerGame(MainThreadInvoker& invoker, Overhead& total)
{
    PlayerMatch match(invoker);
    for (int i = 0; i < MovesPerGame; ++i) {
        const auto begin = Clock::now();
        match.Move();
        total.player += Clock::now() - begin;
        ++total.playerMoves;
    }
}

void MeasureOverhead(benchmark::State& state)
{
    EnsureQtApp();
    QObject context;
    MainThreadInvoker invoker(&context);
    RawMatch raw;
    Overhead total;
    for (auto _ : state) {
        raw.TimeGame(total.raw, total.rawMoves);
        PlayerGame(invoker, total);
        const GameTimes games = HeadlessTournament();
        total.games.seconds += games.seconds;
        total.games.games += games.games;
        total.games.timedMoves += games.timedMoves;
        total.games.moveSeconds += games.moveSeconds;
        const GameTimes reused = HeadlessTournament(true);
        total.reused.seconds += reused.seconds;
        total.reused.games += reused.games;
        total.reused.moves += reused.moves;
        total.reused.steadySeconds += reused.steadySeconds;
        total.reused.steadyGames += reused.steadyGames;
        for (int i = 0; i < BrainStartsPerRun; ++i, ++total.brainStarts)
            total.startGreetStop += StartGreetStopTwoBrains();
        raw.TimeGame(total.raw, total.rawMoves);
    }
    const GameTimes& g = total.games;
    const double rawUs = Micros(total.raw, total.rawMoves);
    const double gameMoveUs = g.moveSeconds / std::max(1, g.timedMoves) * 1e6;
    const double beyondMs = (g.seconds - g.moveSeconds) / std::max(1, g.games) * 1e3;
    const double startMs = Micros(total.startGreetStop, total.brainStarts) / 1e3;
    state.counters["raw_us"] = rawUs;
    state.counters["player_us"] = Micros(total.player, total.playerMoves);
    state.counters["game_move_us"] = gameMoveUs;
    state.counters["game_beyond_moves_ms"] = beyondMs;
    state.counters["start_greet_stop_ms"] = startMs;
    state.counters["player_vs_raw"] = Micros(total.player, total.playerMoves) / rawUs;
    state.counters["game_move_vs_raw"] = gameMoveUs / rawUs;
    state.counters["game_beyond_vs_start"] = beyondMs / startMs;
    // A whole game with brains kept between games, everything included (RESTART, state file,
    // record, results line), against the bare round trips of as many moves; and the whole run
    // with its one start of brains and tournament shared out over its games.
    const GameTimes& r = total.reused;
    const double reusedGameMs = r.steadySeconds / std::max(1, r.steadyGames) * 1e3;
    state.counters["reused_run_ms_per_game"] = r.seconds / std::max(1, r.games) * 1e3;
    const double movesPerGame = double(r.moves) / std::max(1, r.games);
    state.counters["reused_game_ms"] = reusedGameMs;
    state.counters["reused_game_vs_raw_moves"] = reusedGameMs * 1e3 / (rawUs * movesPerGame);
}

void BM_OrganiserOverhead(benchmark::State& state)
{
    try {
        MeasureOverhead(state);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}
BENCHMARK(BM_OrganiserOverhead)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);

double CpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The organiser's CPU over the window, and the games that ended inside it (none, for a window
// in which the brains only think).
struct CpuWindow : GameObserver {
    double cpu = 0, wall = 0;
    int gamesEnded = 0;
    bool open = false;

    void onGameEnded(const GameOutcome&) override { gamesEnded += open ? 1 : 0; }
    // Opens the window after the warm-up and calls done when it closes.
    void Arm(QObject* context, std::function<void()> done)
    {
        QTimer::singleShot(CpuWarmUpMs, context, [this] {
            open = true;
            cpu = -CpuSeconds();
            wall = -HPNow() * 86400.0;
        });
        QTimer::singleShot(CpuWarmUpMs + CpuWindowMs, context, [this, done] {
            cpu += CpuSeconds();
            wall += HPNow() * 86400.0;
            open = false;
            done();
        });
    }
};

CpuWindow HeadlessCpu()
{
    TempHome home;
    const CliOptions options = TournamentOptions(home.str(), SlowBrain, 2);
    CpuWindow window;
    QuietStdout quiet;
    QCoreApplication& app = *QCoreApplication::instance();
    CliRunner runner(home.str(), options, app);
    runner.game().AddObserver(&window);
    window.Arm(&app, [&app] { app.quit(); });
    runner.Run();
    runner.game().RemoveObserver(&window);
    return window;
}

CpuWindow FormCpu()
{
    TempHome home;
    CpuWindow window;
    ConsoleView view;
    view.messageSink = [](const std::string&) {};
    MainForm form(home.str(), view);
    form.FormCreate();
    auto& c = form.controls;
    c.errorPicturesBox.setChecked(false);
    c.paintBox.setChecked(false);
    c.brainListMemo.setLines({ SlowBrain, SlowBrain });
    c.gamesPerPairEdit.setValue(2);
    QEventLoop loop;
    form.game().AddObserver(&window);
    window.Arm(&loop, [&loop] { loop.quit(); });
    c.startTournamentButton.click();
    loop.exec();
    c.stopTournamentButton.click();
    form.game().RemoveObserver(&window);
    return window;
}

// Arg 0: headless (korvane-cli's runner); arg 1: the window's form with painting off.
void BM_OrganiserCpuWhileThinking(benchmark::State& state)
{
    EnsureQtApp();
    setenv("KORVANE_TEST_DELAY_MS", ThinkMs, 1);
    double cpu = 0, wall = 0;
    int gamesEnded = 0;
    for (auto _ : state) {
        const CpuWindow window = state.range(0) == 0 ? HeadlessCpu() : FormCpu();
        cpu += window.cpu;
        wall += window.wall;
        gamesEnded += window.gamesEnded;
    }
    unsetenv("KORVANE_TEST_DELAY_MS");
    state.counters["cpu_percent_of_core"] = 100 * cpu / std::max(wall, 1e-9);
    state.counters["games_ended_in_window"] = gamesEnded;
}
BENCHMARK(BM_OrganiserCpuWhileThinking)
    ->Arg(0)
    ->Arg(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

} // namespace
} // namespace korvane::bench
