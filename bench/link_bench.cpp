// Games per second of one tournament of instant brains played one match at a time and two
// matches at once (the organiser and one client of its own on 127.0.0.1), in the same run; and
// of a single match of two instant brains, which --parallel 2 splits into game pairs played two
// at a time: its speed-up ("speedup", --parallel 2 against --parallel 1) is wanted at 1.5 or more,
// and the same match with brains kept between games (--reuse-brains), as brain authors run it,
// also as a long match of 1000 games. Each is measured with --affinity ("speedup_affinity": each
// game at once and its brains on a CPU of its own) and with --no-affinity ("speedup_no_affinity":
// the system moves them from CPU to CPU); "speedup" is the one --parallel 2 plays by default on
// this machine ("default_keeps_cpus": kept to CPUs when the run may use exactly two).
// Beside them, what two organisers that share nothing reach ("independent_speedup"): each a
// korvane-cli process playing half the games, against one such process playing them all, both
// moved from CPU to CPU by the system; "share_of_independent" compares --parallel 2 with it. The
// organiser alone runs inside this process and starts no program, while --parallel 2 starts its
// client's: that start (the program, the link's greeting, its brains) and the client's end are
// the work a run of a few hundred instant games cannot hide.

#include "app/cli_runner.h"
#include "bench_brains.h"
#include "platform/clock.h"
#include "platform/cpu_affinity.h"

#include <QProcess>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace korvane::bench {
namespace {

constexpr int Brains = 6; // 15 matches
constexpr int GamesPerMatch = 20;
constexpr int GamesOfTheSingleMatch = 200;
// A brain author's run after a change: long enough that the start of the client's program and
// of every organiser no longer weighs on the games per second.
constexpr int GamesOfALongMatch = 1000;

class ScratchHome {
public:
    ScratchHome()
        : m_path(std::filesystem::temp_directory_path()
            / ("korvane-link-bench-" + std::to_string(::getpid())))
    {
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~ScratchHome() { std::filesystem::remove_all(m_path); }
    std::string str() const { return m_path.string(); }

private:
    std::filesystem::path m_path;
};

// The console's progress lines go to /dev/null while a tournament runs.
class SilentStdout {
public:
    SilentStdout()
    {
        std::fflush(stdout);
        m_saved = dup(STDOUT_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        close(null);
    }
    ~SilentStdout()
    {
        std::fflush(stdout);
        dup2(m_saved, STDOUT_FILENO);
        close(m_saved);
    }

private:
    int m_saved = -1;
};

// Games per second of the whole tournament at the given number of matches at once (with
// --affinity: each on a CPU of its own, which keeps this process to one CPU while it runs; else
// with --no-affinity).
double GamesPerSecond(int parallel, int brains, int gamesPerMatch, bool reuseBrains, bool affinity = false)
{
    const std::vector<int> cpus = AllowedCpus();
    struct CpusBack {
        const std::vector<int>& cpus;
        ~CpusBack() { KeepProcessOnCpus(cpus); }
    } back { cpus };
    ScratchHome home;
    CliOptions options;
    options.command = "tournament";
    options.home = home.str();
    options.brains = std::vector<std::string>(brains, InstantBrain);
    options.games = gamesPerMatch;
    options.dir = "Bench";
    options.noPaint = true;
    options.parallel = parallel;
    options.reuseBrains = reuseBrains;
    options.affinity = affinity;
    options.noAffinity = !affinity;
    SilentStdout silent;
    CliRunner runner(home.str(), options, *QCoreApplication::instance());
    const double start = HPNow();
    if (runner.Run() != 0)
        throw std::runtime_error("the tournament did not finish");
    const double seconds = (HPNow() - start) * 86400.0;
    return runner.tournament().TotalGames() / seconds;
}

// korvane-cli playing one match of games in its own folder of the scratch home, started now.
std::unique_ptr<QProcess> StartOrganiser(const ScratchHome& home, const QString& folder, int games, bool reuseBrains)
{
    auto organiser = std::make_unique<QProcess>();
    organiser->setStandardOutputFile(QProcess::nullDevice());
    organiser->setStandardErrorFile(QProcess::nullDevice());
    QStringList args { "tournament", "--home", QString::fromStdString(home.str()), "--brains",
        QString::fromStdString(InstantBrain + "," + InstantBrain), "--games", QString::number(games),
        "--dir", folder, "--no-paint" };
    if (reuseBrains)
        args << "--reuse-brains";
    organiser->start(QString(KORVANE_BIN_DIR) + "/korvane-cli", args);
    return organiser;
}

// Games per second of `count` organiser processes sharing nothing, gamesPerMatch games in all.
double IndependentGamesPerSecond(int count, int gamesPerMatch, bool reuseBrains)
{
    ScratchHome home;
    const double start = HPNow();
    std::vector<std::unique_ptr<QProcess>> organisers;
    for (int k = 0; k < count; ++k)
        organisers.push_back(StartOrganiser(home, QString("Alone%1").arg(k), gamesPerMatch / count, reuseBrains));
    for (auto& organiser : organisers)
        if (!organiser->waitForFinished(600000) || organiser->exitCode() != 0)
            throw std::runtime_error("an organiser did not finish its tournament");
    const double seconds = (HPNow() - start) * 86400.0;
    return gamesPerMatch / seconds;
}

// The games per second at one match at a time and at two, and their ratio.
void MeasureSpeedup(benchmark::State& state, int brains, int gamesPerMatch, bool reuseBrains = false)
{
    EnsureQtApp();
    const bool match = brains == 2;
    double serial = 0, free = 0, pinned = 0, alone = 0, independent = 0;
    for (auto _ : state) {
        serial += GamesPerSecond(1, brains, gamesPerMatch, reuseBrains);
        free += GamesPerSecond(2, brains, gamesPerMatch, reuseBrains);
        pinned += GamesPerSecond(2, brains, gamesPerMatch, reuseBrains, true);
        if (match) {
            alone += IndependentGamesPerSecond(1, gamesPerMatch, reuseBrains);
            independent += IndependentGamesPerSecond(2, gamesPerMatch, reuseBrains);
        }
    }
    const double runs = double(state.iterations());
    // As korvane-cli chooses for --parallel 2 without either option.
    const bool defaultKeepsCpus = KeepsGamesOnCpusByDefault(2);
    const double parallel = defaultKeepsCpus ? pinned : free;
    state.counters["default_keeps_cpus"] = defaultKeepsCpus;
    state.counters["games_per_s_parallel_1"] = serial / runs;
    state.counters["games_per_s_parallel_2"] = parallel / runs;
    state.counters["speedup"] = parallel / serial;
    // --parallel 2 --affinity: the organiser with its brains on one CPU, its client with its
    // brains on the other.
    state.counters["games_per_s_parallel_2_affinity"] = pinned / runs;
    state.counters["speedup_affinity"] = pinned / serial;
    state.counters["games_per_s_parallel_2_no_affinity"] = free / runs;
    state.counters["speedup_no_affinity"] = free / serial;
    if (match) {
        state.counters["games_per_s_one_process"] = alone / runs;
        state.counters["games_per_s_two_processes"] = independent / runs;
        state.counters["independent_speedup"] = independent / alone;
        // --parallel 2's games per second against those of two organisers that share nothing.
        state.counters["share_of_independent"] = parallel / independent;
    }
}

void BM_ParallelGames(benchmark::State& state)
{
    MeasureSpeedup(state, Brains, GamesPerMatch);
}
BENCHMARK(BM_ParallelGames)->UseRealTime()->Unit(benchmark::kSecond)->Iterations(3);

void BM_ParallelGamesOfOneMatch(benchmark::State& state)
{
    MeasureSpeedup(state, 2, GamesOfTheSingleMatch);
}
BENCHMARK(BM_ParallelGamesOfOneMatch)->UseRealTime()->Unit(benchmark::kSecond)->Iterations(3);

void BM_ParallelGamesOfOneMatchReused(benchmark::State& state)
{
    MeasureSpeedup(state, 2, GamesOfTheSingleMatch, true);
}
BENCHMARK(BM_ParallelGamesOfOneMatchReused)->UseRealTime()->Unit(benchmark::kSecond)->Iterations(3);

void BM_ParallelGamesOfALongMatchReused(benchmark::State& state)
{
    MeasureSpeedup(state, 2, GamesOfALongMatch, true);
}
BENCHMARK(BM_ParallelGamesOfALongMatchReused)->UseRealTime()->Unit(benchmark::kSecond)->Iterations(2);

} // namespace
} // namespace korvane::bench
