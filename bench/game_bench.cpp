// Whole games and tournaments between instant test brains through the controller: players,
// pipes, move checks, protocol files, records, state saves and logs, as in real use.

#include "controller/console_view.h"
#include "controller/controller.h"
#include "platform/clock.h"
#include "platform/text_file.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>

namespace korvane {
namespace {

// Creates the Qt application once, on the heap, for the rest of the process. It also puts the
// build's binary folder first on PATH so the test brains are found by name.
void EnsureApp()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "korvane-bench";
    static char* argv[] = { name, nullptr };
    new QCoreApplication(argc, argv);
    const char* path = std::getenv("PATH");
    setenv("PATH", (std::string(KORVANE_BIN_DIR) + ":" + (path ? path : "")).c_str(), 1);
}

// Totals of one or more tournaments; += lets the benchmark loop add each run to them.
struct TournamentRun {
    double seconds = 0;
    int games = 0;
    int moves = 0;
    double moveSeconds = 0; // from each game's first move to its end

    TournamentRun& operator+=(const TournamentRun& other)
    {
        seconds += other.seconds;
        games += other.games;
        moves += other.moves;
        moveSeconds += other.moveSeconds;
        return *this;
    }
};

// Times each game from its first stone to its end, and ends the loop with the tournament.
struct RunObserver : GameObserver, TournamentObserver {
    RunObserver(TournamentRun& run, QEventLoop& loop) : run(run), loop(loop) {}

    // Stone number 1 starts the game's clock, so the setup before the first stone falls outside
    // moveSeconds.
    void onStonePlaced(const PlacedStone& stone) override
    {
        if (stone.moveNumber == 1)
            firstMove = HPNow();
    }
    void onGameEnded(const GameOutcome& outcome) override
    {
        ++run.games;
        run.moves += outcome.moves;
        // HPNow spans are scaled by 86400 to seconds, as everywhere in these files.
        run.moveSeconds += (HPNow() - firstMove) * 86400.0;
    }
    void onTournamentFinished() override { loop.quit(); }

    TournamentRun& run;
    QEventLoop& loop;
    double firstMove = 0;
};

// Plays one round robin in a fresh home folder and measures it.
TournamentRun PlayTournament(const std::vector<std::string>& brains, int gamesPerPair)
{
    EnsureApp();
    // The folder name holds the process id, and any leftover folder of the same name is removed
    // first.
    const auto home = std::filesystem::temp_directory_path() / ("korvane-bench-" + std::to_string(::getpid()));
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home);
    TournamentRun run;
    {
        ConsoleView view;
        view.messageSink = [](const std::string&) {};
        MainForm form(home.string(), view);
        form.FormCreate();
        auto& c = form.controls;
        c.errorPicturesBox.setChecked(false);
        c.brainListMemo.setLines(brains);
        c.gamesPerPairEdit.setValue(gamesPerPair);
        QEventLoop loop;
        RunObserver observer(run, loop);
        form.game().AddObserver(&observer);
        form.tournament().AddObserver(&observer);
        const double start = HPNow();
        c.startTournamentButton.click();
        // If the click already finished the tournament, quit has already been called and exec
        // would never return. So the loop runs only while the tournament is still going.
        if (!form.tournament().TournamentFinished)
            loop.exec();
        run.seconds = (HPNow() - start) * 86400.0;
        form.game().RemoveObserver(&observer);
        form.tournament().RemoveObserver(&observer);
    }
    std::filesystem::remove_all(home);
    return run;
}

void Report(benchmark::State& state, const TournamentRun& total)
{
    state.counters["games"] = total.games;
    // Each game's clock starts at its first stone, so a game of n moves holds n - 1 timed moves:
    // 10 games of 30 moves give 290.
    state.counters["us_per_move"] = total.moveSeconds / std::max(1, total.moves - total.games) * 1e6;
    state.counters["ms_per_game"] = total.seconds / std::max(1, total.games) * 1e3;
    // The time outside the move spans: starting the brains, the setup before each first stone and
    // the work after each game's end.
    state.counters["ms_per_game_beyond_moves"] = (total.seconds - total.moveSeconds) / std::max(1, total.games) * 1e3;
}

void BM_InstantGame(benchmark::State& state)
{
    TournamentRun total;
    // Each iteration plays a two-brain tournament of ten games per pair, and every run is added
    // into one total before reporting.
    for (auto _ : state)
        total += PlayTournament({ "pbrain-test-instant", "pbrain-test-instant" }, 10);
    Report(state, total);
}
BENCHMARK(BM_InstantGame)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_InstantTournament(benchmark::State& state)
{
    TournamentRun total;
    // Four copies of the same brain make a round robin of several pairs, with two games per pair.
    for (auto _ : state)
        total += PlayTournament(
            { "pbrain-test-instant", "pbrain-test-instant", "pbrain-test-instant", "pbrain-test-instant" }, 2);
    Report(state, total);
}
BENCHMARK(BM_InstantTournament)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
} // namespace korvane
