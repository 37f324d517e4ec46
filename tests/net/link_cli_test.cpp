// The tournament link between headless organiser processes on loopback: a server and its
// clients, a client killed in the middle of a match, and parallel games on one machine. Each
// must leave the same results as one organiser playing the same deterministic brains alone.

#include "core/text_util.h"
#include "net/link_crypto.h"
#include "net/link_frames.h"
#include "net/match_report.h"
#include "platform/ini_file.h"
#include "support/cli_process.h"
#include "support/test_support.h"

#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <algorithm>
#include <csignal>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <sstream>

namespace korvane::test {
namespace {

const QString Brains = "pbrain-test-slow,pbrain-test-instant,pbrain-korvane,pbrain-test-occupied";
constexpr int Games = 2;

// A headless organiser running beside the test (in the network namespace netns, when given);
// the slow test brain takes slowMs a move. The test's own options come after the common ones
// and win over them.
std::unique_ptr<QProcess> StartCli(QStringList args, const std::string& home, int slowMs,
    const std::map<QString, QString>& variables = {}, const std::string& netns = {})
{
    auto process = std::make_unique<QProcess>();
    auto environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "KORVANE_LINK_SECRET" })
        environment.remove(name);
    environment.insert("PATH", QString::fromStdString(BinDir()) + ":" + environment.value("PATH"));
    environment.insert("KORVANE_TEST_DELAY_MS", QString::number(slowMs));
    for (const auto& [name, value] : variables)
        environment.insert(name, value);
    process->setProcessEnvironment(environment);
    process->setStandardInputFile(QProcess::nullDevice());
    QStringList all { "--home", QString::fromStdString(home), "--brains", Brains, "--games", QString::number(Games) };
    const QString cli = QString::fromStdString(BinDir() + "/korvane-cli");
    if (netns.empty())
        process->start(cli, all + args);
    else
        process->start("ip", QStringList { "netns", "exec", QString::fromStdString(netns), cli } + all + args);
    return process;
}

bool Finish(QProcess& process, int timeoutMs = 120000)
{
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

int FreePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// The brains' sections of a saved tournament without the clock's values, each sorted.
std::vector<std::string> SavedCounters(const std::string& path)
{
    std::istringstream text(ReadBytes(path));
    std::vector<std::string> lines;
    std::vector<std::string> section;
    bool brain = false;
    auto flush = [&] {
        std::sort(section.begin(), section.end());
        lines.insert(lines.end(), section.begin(), section.end());
        section.clear();
    };
    for (std::string line; std::getline(text, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.rfind("[", 0) == 0) {
            flush();
            // The book of pairs dealt over the link is no result.
            brain = line != "[General]" && line != "[Link]";
            if (line != "[Link]")
                lines.push_back(line);
        } else if (brain && line.rfind("ThinkTime=", 0) != 0 && line.rfind("MaxThink=", 0) != 0) {
            section.push_back(line);
        }
    }
    flush();
    return lines;
}

// The cross table and ranking as printed, without the rows of times.
std::string PrintedTables(const std::string& out)
{
    std::istringstream text(out.substr(std::min(out.find("\nranking:"), out.size())));
    std::string kept;
    for (std::string line; std::getline(text, line);)
        if (line.rfind("time", 0) != 0)
            kept += line + "\n";
    return kept;
}

// results.csv's lines as fields, each with both sides' times (whole ms) and peak memory (kB).
std::vector<std::vector<std::string>> MeasuredGames(const std::string& path)
{
    std::istringstream text(ReadBytes(path));
    std::string line;
    std::getline(text, line);
    std::vector<std::vector<std::string>> games;
    while (std::getline(text, line)) {
        games.push_back(CsvFields(line));
        const std::vector<std::string>& fields = games.back();
        EXPECT_EQ(fields.size(), 14u) << line;
        if (fields.size() != 14u)
            continue;
        for (int k = 10; k < 14; ++k)
            EXPECT_TRUE(!fields[k].empty() && fields[k].find_first_not_of("0123456789") == std::string::npos) << line;
    }
    return games;
}

// Every game listed with both brains' peak memory, which the brains of these tests always have:
// what a client measured came home with its report, also across a reconnect or a server's kill.
void ExpectPeakMemoryInEveryLine(const std::string& path, std::size_t games)
{
    const std::vector<std::vector<std::string>> measured = MeasuredGames(path);
    EXPECT_EQ(measured.size(), games) << path;
    for (const std::vector<std::string>& fields : measured)
        for (std::size_t k = 12; k < fields.size(); ++k)
            EXPECT_GT(std::stoll(fields[k]), 0) << fields[0] << " game " << fields[1];
}

class LinkCliTest : public ::testing::Test {
protected:
    // The processes' pipes are served by the event loop of the application object.
    void SetUp() override { EnsureQtApp(); }

    // The tournament of one organiser alone, in the folder "Alone".
    void PlayAlone(const QStringList& league = {})
    {
        auto alone = StartCli(QStringList { "tournament", "--dir", "Alone" } + league, home.path(), 0);
        ASSERT_TRUE(Finish(*alone)) << alone->readAllStandardError().toStdString();
        aloneOut = alone->readAllStandardOutput().toStdString();
        ASSERT_NE(aloneOut.find("tournament finished: 12 games"), std::string::npos) << aloneOut;
    }
    void ExpectSameResults(const std::string& folder, const std::string& out)
    {
        ExpectSameCounters(folder);
        EXPECT_EQ(PrintedTables(out), PrintedTables(aloneOut));
    }
    // A continued run's printed tables lack the moves per game of the loaded brains.
    void ExpectSameCounters(const std::string& folder)
    {
        EXPECT_EQ(SavedCounters(home.file(folder + "/Brondel.trn")),
            SavedCounters(home.file("Alone/Brondel.trn")));
        EXPECT_NE(ReadBytes(home.file(folder + "/Brondel.trn")).find("TournamentFinished=1"),
            std::string::npos);
    }
    // Record files of the tournament's folder, by pair ("0102" for brains 1 and 2).
    std::map<std::string, int> RecordsByPair(const std::string& folder)
    {
        std::map<std::string, int> pairs;
        for (const auto& entry : std::filesystem::directory_iterator(home.file(folder)))
            if (entry.path().extension() == ".rec")
                ++pairs[entry.path().filename().string().substr(0, 4)];
        return pairs;
    }
    void ExpectEveryPairPlayedOnce(const std::string& folder)
    {
        const std::map<std::string, int> expected { { "0102", Games }, { "0103", Games },
            { "0104", Games }, { "0203", Games }, { "0204", Games }, { "0304", Games } };
        EXPECT_EQ(RecordsByPair(folder), expected);
    }

    // A replay of the folder's records gives the tables the run printed.
    void ExpectReplayEqual(const std::string& folder)
    {
        auto replay = StartCli({ "replay", "--dir", QString::fromStdString(folder) }, home.path(), 0);
        ASSERT_TRUE(Finish(*replay)) << replay->readAllStandardError().toStdString();
        const std::string out = replay->readAllStandardOutput().toStdString();
        EXPECT_EQ(PrintedTables(out), PrintedTables(aloneOut));
        EXPECT_EQ(out.find("Cannot open"), std::string::npos) << out;
    }
    void WriteSettings(const std::string& homeDir, const std::string& lines)
    {
        std::ofstream(homeDir + "/Brondel.cfg") << "[General]\n" << lines;
    }

    TempDir home;
    std::string aloneOut;
};

TEST_F(LinkCliTest, AServerAndTwoClientsPlayEveryPairOnceWithTheResultsOfOneOrganiser)
{
    PlayAlone();
    const QString port = QString::number(FreePort());
    auto server = StartCli({ "server", "--port", port, "--dir", "Linked" }, home.path(), 20);
    ASSERT_TRUE(WaitUntil(
        [&] { return server->readAllStandardOutput().contains("listening on port"); }, 30000))
        << server->readAllStandardError().toStdString();
    auto first = StartCli({ "client", "--port", port, "--dir", "First" }, home.path(), 20);
    // The second takes whole matches only, as an organiser that does not split them.
    auto second = StartCli(
        { "client", "--ip", "127.0.0.1", "--port", port, "--dir", "Second", "--whole-matches" }, home.path(), 20);
    ASSERT_TRUE(Finish(*server)) << server->readAllStandardError().toStdString();
    ASSERT_TRUE(Finish(*first));
    ASSERT_TRUE(Finish(*second));
    const std::string serverLog = server->readAllStandardError().toStdString();
    ExpectSameResults("Linked", server->readAllStandardOutput().toStdString());
    // The clients' "Snd" lines are the server's "Rcv" lines, value for value; the client of
    // whole matches was dealt "i,j", the other game pairs "i,j,k".
    int reported = 0;
    for (QProcess* client : { first.get(), second.get() }) {
        const int commas = client == second.get() ? 1 : 2;
        std::istringstream log(client->readAllStandardError().toStdString());
        for (std::string line; std::getline(log, line);) {
            if (line.rfind("link: Rcv ", 0) == 0) {
                EXPECT_EQ(std::count(line.begin(), line.end(), ','), commas) << line;
            }
            if (line.rfind("link: Snd ", 0) != 0)
                continue;
            ++reported;
            EXPECT_NE(serverLog.find("link: Rcv " + line.substr(10) + "\n"), std::string::npos)
                << line;
        }
    }
    EXPECT_GT(reported, 0) << "no client played a pair";
    // The clients' records came home, and what they measured: the server lists every game.
    ExpectEveryPairPlayedOnce("Linked");
    ExpectReplayEqual("Linked");
    ExpectPeakMemoryInEveryLine(home.file("Linked/results.csv"), 12);
}

TEST_F(LinkCliTest, APairOfAClientKilledInItsMatchIsPlayedAgain)
{
    PlayAlone();
    const QString port = QString::number(FreePort());
    // The server's own matches of the slow brain last long enough for the client to join.
    auto server = StartCli({ "server", "--port", port, "--dir", "Linked" }, home.path(), 30);
    ASSERT_TRUE(WaitUntil(
        [&] { return server->readAllStandardOutput().contains("listening on port"); }, 30000));
    // The client's slow brain takes its time, so the kill finds it in the middle of its match.
    auto client = StartCli({ "client", "--port", port, "--dir", "Doomed" }, home.path(), 400);
    std::string clientLog;
    ASSERT_TRUE(WaitUntil(
        [&] {
            clientLog += client->readAllStandardError().toStdString();
            return clientLog.find("link: Rcv 0,") != std::string::npos;
        },
        30000));
    PumpEvents(300);
    client->kill();
    client->waitForFinished();
    ASSERT_TRUE(Finish(*server)) << server->readAllStandardError().toStdString();
    const std::string serverLog = server->readAllStandardError().toStdString();
    EXPECT_NE(serverLog.find("link: Lost 127.0.0.1: its pair is dealt again"), std::string::npos)
        << serverLog;
    ExpectSameResults("Linked", server->readAllStandardOutput().toStdString());
    ExpectEveryPairPlayedOnce("Linked");
}

TEST_F(LinkCliTest, ParallelGamesEndWithTheTablesOfASerialRun)
{
    PlayAlone();
    auto parallel
        = StartCli({ "tournament", "--parallel", "2", "--dir", "Parallel" }, home.path(), 0);
    ASSERT_TRUE(Finish(*parallel)) << parallel->readAllStandardError().toStdString();
    const std::string out = parallel->readAllStandardOutput().toStdString();
    ExpectSameResults("Parallel", out);
    ExpectEveryPairPlayedOnce("Parallel");
    ExpectReplayEqual("Parallel");
    EXPECT_TRUE(std::filesystem::is_directory(home.file("Parallel/client-1")));
    EXPECT_NE(out.find("[12/12]"), std::string::npos) << out;
    EXPECT_NE(out.find("tournament finished: 12 games"), std::string::npos);
}

// The clients of a parallel run start while the server sets up its tournament, with the roster
// as it will stand; a roster drawn at the start is known only after it, and so are its clients.
TEST_F(LinkCliTest, ParallelGamesOfARosterDrawnAtTheStartAreSharedWithClientsOfThatRoster)
{
    auto parallel = StartCli({ "tournament", "--parallel", "2", "--random-order", "--dir", "Drawn" }, home.path(), 20);
    ASSERT_TRUE(Finish(*parallel)) << parallel->readAllStandardError().toStdString();
    const std::string err = parallel->readAllStandardError().toStdString();
    EXPECT_EQ(err.find("Refused"), std::string::npos) << err;
    EXPECT_NE(err.find("link: Auth 127.0.0.1 "), std::string::npos) << err;
    EXPECT_NE(ReadBytes(home.file("Drawn/client-1/client.log")).find("link: Snd "), std::string::npos);
    ExpectEveryPairPlayedOnce("Drawn");
}

TEST_F(LinkCliTest, ParallelGamesOfAnotherRuleWithAnOpeningsFileDrawsByStonesAndKeptBrainsAreShared)
{
    std::ofstream(home.file("openings.txt")) << "0,0, 1,1, 2,-1\n0,0, -1,2, 3,0\n0,0, 0,1, -2,2\n";
    const QStringList league { "--rule", "standard", "--openings", QString::fromStdString(home.file("openings.txt")), "--openings-order",
        "random", "--seed", "7", "--openings-symmetry", "--draw-after", "30", "--reuse-brains" };
    PlayAlone(league);
    auto parallel = StartCli(QStringList { "tournament", "--parallel", "2", "--dir", "Parallel" } + league,
        home.path(), 0);
    ASSERT_TRUE(Finish(*parallel)) << parallel->readAllStandardError().toStdString();
    ExpectSameResults("Parallel", parallel->readAllStandardOutput().toStdString());
    ExpectEveryPairPlayedOnce("Parallel");
    // The local client was let in and played: it is told the rule, the openings, the draws by
    // stones and the kept brains as well.
    const std::string clientLog = ReadBytes(home.file("Parallel/client-1/client.log"));
    EXPECT_EQ(clientLog.find("refused"), std::string::npos) << clientLog;
    EXPECT_NE(clientLog.find("link: Snd "), std::string::npos) << clientLog;
}

// The moves of each record of a folder by its file name, without their times.
std::map<std::string, std::vector<std::string>> RecordedMoves(const std::string& folder)
{
    std::map<std::string, std::vector<std::string>> records;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".rec")
            continue;
        std::vector<std::string>& moves = records[entry.path().filename().string()];
        std::istringstream text(ReadBytes(entry.path().string()));
        for (std::string line; std::getline(text, line);) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            // "x,y,ms": a move and its time.
            moves.push_back(std::count(line.begin(), line.end(), ',') == 2 ? line.substr(0, line.rfind(',')) : line);
        }
    }
    return records;
}

// results.csv's lines without the times and the peak memory (the last four fields), by pair and
// game: a shared run lists the games in the order they came home.
std::vector<std::string> ListedGames(const std::string& path)
{
    std::istringstream text(ReadBytes(path));
    std::string line;
    std::getline(text, line);
    EXPECT_EQ(line.rfind("pair,game,", 0), 0u) << path;
    std::vector<std::pair<std::pair<std::string, int>, std::string>> games;
    while (std::getline(text, line)) {
        std::string kept = line;
        for (int k = 0; k < 4; ++k)
            kept.resize(kept.rfind(','));
        const std::size_t comma = kept.find(',');
        games.push_back({ { kept.substr(0, comma), std::stoi(kept.substr(comma + 1)) }, kept });
    }
    std::sort(games.begin(), games.end());
    std::vector<std::string> lines;
    for (const auto& game : games)
        lines.push_back(game.second);
    return lines;
}

// The games of brains 1 and 2 that results.csv lists add up to their cell of the cross table.
void ExpectListedAsTheTables(const std::string& folder, const std::string& first, const std::string& second)
{
    int wins[2] = { 0, 0 };
    for (const std::string& line : ListedGames(folder + "/results.csv")) {
        // pair, game, opening, brain1, brain2, first, winner: the opening's commas are quoted.
        const std::vector<std::string> fields = CsvFields(line);
        ASSERT_EQ(fields.size(), 10u) << line;
        wins[0] += fields[6] == first;
        wins[1] += fields[6] == second;
    }
    IniFile state(folder + "/Brondel.trn");
    ASSERT_TRUE(state.Load());
    EXPECT_EQ(state.ReadString("Hráč 1", "Cell2", "").substr(0, 5), StrFormat("%02d %02d", wins[0], wins[1]));
}

// A match of two brains is split into game pairs, its last one a single game: played two at a
// time, with a paired openings file, it ends with the counters, tables and records (moves,
// openings, start sides, names) of one organiser alone, also when it is killed in the middle
// and continued: every game is counted once.
TEST_F(LinkCliTest, AMatchPlayedInGamePairsEndsAsOneOrganiserAloneAlsoWhenKilledAndContinued)
{
    std::ofstream(home.file("openings.txt")) << "0,0, 1,1, 2,-1\n0,0, -1,2, 3,0\n0,0, 0,1, -2,2\n";
    const QStringList match { "--brains", "pbrain-test-slow,pbrain-korvane", "--games", "7", "--openings",
        QString::fromStdString(home.file("openings.txt")), "--openings-order", "random", "--seed", "3" };
    auto alone = StartCli(QStringList { "tournament", "--dir", "Alone" } + match, home.path(), 0);
    ASSERT_TRUE(Finish(*alone)) << alone->readAllStandardError().toStdString();
    aloneOut = alone->readAllStandardOutput().toStdString();
    ASSERT_NE(aloneOut.find("tournament finished: 7 games"), std::string::npos) << aloneOut;

    auto split = StartCli(QStringList { "tournament", "--parallel", "2", "--dir", "Split" } + match, home.path(), 0);
    ASSERT_TRUE(Finish(*split)) << split->readAllStandardError().toStdString();
    const std::string splitErr = split->readAllStandardError().toStdString();
    EXPECT_NE(splitErr.find("link: Deal 127.0.0.1 0,1,"), std::string::npos) << splitErr;
    ExpectSameResults("Split", split->readAllStandardOutput().toStdString());
    EXPECT_EQ(RecordedMoves(home.file("Split")), RecordedMoves(home.file("Alone")));
    // Every game listed once, as one organiser alone lists it (up to times and memory), and as
    // the tables count it.
    const std::vector<std::string> listed = ListedGames(home.file("Alone/results.csv"));
    ASSERT_EQ(listed.size(), 7u);
    EXPECT_EQ(ListedGames(home.file("Split/results.csv")), listed);
    ExpectPeakMemoryInEveryLine(home.file("Split/results.csv"), 7);
    ExpectListedAsTheTables(home.file("Alone"), "pbrain-test-slow", "pbrain-korvane");
    ExpectListedAsTheTables(home.file("Split"), "pbrain-test-slow", "pbrain-korvane");

    // Killed once a game pair is in and others are out.
    auto killed = StartCli(QStringList { "tournament", "--parallel", "2", "--dir", "Killed" } + match, home.path(), 40);
    ASSERT_TRUE(WaitUntil(
        [&] { return ReadBytes(home.file("Killed/Brondel.trn")).find("Done=0,1,") != std::string::npos; }, 60000));
    killed->kill();
    killed->waitForFinished();
    ASSERT_EQ(ReadBytes(home.file("Killed/Brondel.trn")).find("TournamentFinished=1"), std::string::npos);
    auto continued = StartCli({ "continue", "--parallel", "2", "--dir", "Killed", "--games", "7" }, home.path(), 0);
    ASSERT_TRUE(Finish(*continued)) << continued->readAllStandardError().toStdString();
    const std::string continuedOut = continued->readAllStandardOutput().toStdString();
    EXPECT_NE(continuedOut.find("tournament finished: 7 games"), std::string::npos) << continuedOut;
    ExpectSameCounters("Killed");
    EXPECT_EQ(RecordedMoves(home.file("Killed")), RecordedMoves(home.file("Alone")));
    EXPECT_EQ(ListedGames(home.file("Killed/results.csv")), listed);
    ExpectPeakMemoryInEveryLine(home.file("Killed/results.csv"), 7);
}

// A brain that never answers loses every game by a time-out on its first move, which is its last
// and leaves no stone in the record: the think of that move is in its time column for the game
// pairs a client played as for the server's own.
TEST_F(LinkCliTest, AFailedLastMovesThinkIsInTheTimeColumnOfTheGamesAClientPlayed)
{
    auto run = StartCli({ "tournament", "--parallel", "2", "--dir", "Hung", "--brains", "pbrain-test-hang,pbrain-test-slow",
                            "--games", "6", "--move-timeout", "1", "--tolerance", "0" },
        home.path(), 0);
    ASSERT_TRUE(Finish(*run)) << run->readAllStandardError().toStdString();
    EXPECT_NE(ReadBytes(home.file("Hung/client-1/client.log")).find("link: Snd "), std::string::npos)
        << "the client played no game pair";
    const std::vector<std::vector<std::string>> games = MeasuredGames(home.file("Hung/results.csv"));
    ASSERT_EQ(games.size(), 6u);
    for (const std::vector<std::string>& fields : games) {
        ASSERT_EQ(fields.size(), 14u);
        EXPECT_EQ(fields[7], "timeout") << fields[1];
        EXPECT_GE(std::stoll(fields[10]), 1000) << "game " << fields[1] << ": " << fields[8];
        EXPECT_GT(std::stoll(fields[12]), 0) << "game " << fields[1];
    }
}

// The sequential test of a match shared in game pairs stops it early accepting H1, calls off
// the game pairs still out, and leaves counts that a load of the folder gives again.
TEST_F(LinkCliTest, AnSprtMatchPlayedInGamePairsStopsEarlyAcceptingH1WithCountsALoadGivesAgain)
{
    const QStringList match { "--brains", "pbrain-test-instant,pbrain-test-random", "--games", "200" };
    auto run = StartCli(QStringList { "tournament", "--sprt", "elo0=0", "elo1=100", "--parallel", "2", "--dir", "S" }
            + match,
        home.path(), 0, { { "KORVANE_TEST_SEED", "7" } });
    ASSERT_TRUE(Finish(*run)) << run->readAllStandardError().toStdString();
    const std::string out = run->readAllStandardOutput().toStdString();
    const std::string report = ReadBytes(home.file("S/sprt.txt"));
    EXPECT_NE(report.find("SPRT pbrain-test-instant vs pbrain-test-random (elo0=0 elo1=100 alpha=0.05 beta=0.05): "
                          "H1 accepted"),
        std::string::npos)
        << report;
    const std::size_t at = report.find("games ");
    ASSERT_NE(at, std::string::npos) << report;
    const int games = std::stoi(report.substr(at + 6));
    EXPECT_LT(games, 30) << report;
    EXPECT_NE(out.find(StrFormat("tournament finished: %d games", games)), std::string::npos) << out;
    EXPECT_EQ(int(RecordedMoves(home.file("S")).size()), games) << "each game counted has its record";
    EXPECT_NE(ReadBytes(home.file("S/Brondel.trn")).find("Closed=0,1"), std::string::npos);
    auto load = StartCli(QStringList { "load", "--dir", "S" } + match, home.path(), 0);
    ASSERT_TRUE(Finish(*load)) << load->readAllStandardError().toStdString();
    EXPECT_NE(load->readAllStandardOutput().toStdString().find(report), std::string::npos) << report;
}

// A shared match killed once a game pair is in and continued with another games count: with
// more games it ends as one organiser alone playing the new count; with fewer every game pair
// within the count is played, those beyond left, and each game played is counted and listed once.
TEST_F(LinkCliTest, ASharedMatchContinuedWithAnotherGamesCountDealsTheNewGamePairsOrLeavesThoseBeyond)
{
    const QStringList brains { "--brains", "pbrain-test-slow,pbrain-korvane" };
    const auto killAfterAGamePair = [&](const QString& folder, const QString& games) {
        auto run = StartCli(QStringList { "tournament", "--parallel", "2", "--dir", folder, "--games", games } + brains,
            home.path(), 40);
        const std::string state = home.file(folder.toStdString() + "/Brondel.trn");
        ASSERT_TRUE(WaitUntil([&] { return ReadBytes(state).find("Done=0,1,") != std::string::npos; }, 60000));
        run->kill();
        run->waitForFinished();
        ASSERT_EQ(ReadBytes(state).find("TournamentFinished=1"), std::string::npos);
    };
    const auto continueWith = [&](const QString& folder, const QString& games) {
        auto run = StartCli(QStringList { "continue", "--parallel", "2", "--dir", folder, "--games", games,
                                "--change-rules" } + brains,
            home.path(), 0);
        EXPECT_TRUE(Finish(*run)) << run->readAllStandardError().toStdString();
    };

    auto alone = StartCli(QStringList { "tournament", "--dir", "Alone", "--games", "10" } + brains, home.path(), 0);
    ASSERT_TRUE(Finish(*alone)) << alone->readAllStandardError().toStdString();
    killAfterAGamePair("More", "6");
    continueWith("More", "10");
    ExpectSameCounters("More");
    EXPECT_EQ(RecordedMoves(home.file("More")), RecordedMoves(home.file("Alone")));
    EXPECT_EQ(ListedGames(home.file("More/results.csv")), ListedGames(home.file("Alone/results.csv")));

    killAfterAGamePair("Fewer", "10");
    continueWith("Fewer", "4");
    const std::map<std::string, std::vector<std::string>> all = RecordedMoves(home.file("Alone"));
    const std::map<std::string, std::vector<std::string>> played = RecordedMoves(home.file("Fewer"));
    for (const auto& [name, moves] : played)
        EXPECT_EQ(moves, all.at(name)) << name;
    for (int game = 1; game <= 4; ++game)
        EXPECT_EQ(played.count(StrFormat("0102pbpb%02d.rec", game)), 1u) << "game " << game;
    EXPECT_EQ(ListedGames(home.file("Fewer/results.csv")).size(), played.size());
    IniFile state(home.file("Fewer/Brondel.trn"));
    ASSERT_TRUE(state.Load());
    EXPECT_TRUE(state.ReadBool("General", "TournamentFinished", false));
    EXPECT_EQ(state.ReadInteger("Hráč 1", "Games2", 4), int(played.size()));
    ExpectListedAsTheTables(home.file("Fewer"), "pbrain-test-slow", "pbrain-korvane");
}

// The first two lines of an SPRT report: the decision, then the LLR with its bounds.
std::string SprtVerdict(const std::string& report)
{
    const std::size_t second = report.find('\n', report.find('\n') + 1);
    return report.substr(0, second);
}

// With one opening played both ways the test counts whole game pairs, and each game pair of
// these brains is the same: killed once game pairs are in and continued, the shared run ends
// with the decision and the LLR of a run that was never stopped, and a load gives them again.
TEST_F(LinkCliTest, AnSprtRunKilledAndContinuedEndsWithTheDecisionAndLlrOfAnUninterruptedOne)
{
    std::ofstream(home.file("opening.txt")) << "0,0, 1,1, 2,-1\n";
    const QStringList match { "--brains", "pbrain-test-instant,pbrain-test-random", "--games", "200", "--sprt",
        "elo0=0", "elo1=20", "--openings", QString::fromStdString(home.file("opening.txt")) };
    const std::map<QString, QString> seed { { "KORVANE_TEST_SEED", "7" } };
    auto whole = StartCli(QStringList { "tournament", "--parallel", "2", "--dir", "Whole" } + match, home.path(), 0, seed);
    ASSERT_TRUE(Finish(*whole)) << whole->readAllStandardError().toStdString();
    const std::string verdict = SprtVerdict(ReadBytes(home.file("Whole/sprt.txt")));
    ASSERT_NE(verdict.find("H1 accepted\nLLR "), std::string::npos) << verdict;

    // Brains slow to start make the run long enough to be killed in the middle.
    std::map<QString, QString> slow = seed;
    slow["KORVANE_TEST_START_DELAY_MS"] = "150";
    auto killed = StartCli(QStringList { "tournament", "--parallel", "2", "--dir", "Killed" } + match, home.path(), 0, slow);
    ASSERT_TRUE(WaitUntil(
        [&] { return ReadBytes(home.file("Killed/Brondel.trn")).find("Done=0,1,") != std::string::npos; }, 60000));
    killed->kill();
    killed->waitForFinished();
    ASSERT_EQ(ReadBytes(home.file("Killed/sprt.txt")).find(" accepted"), std::string::npos) << "killed after the decision";
    auto continued = StartCli({ "continue", "--parallel", "2", "--dir", "Killed", "--games", "200" }, home.path(), 0, seed);
    ASSERT_TRUE(Finish(*continued)) << continued->readAllStandardError().toStdString();
    const std::string report = ReadBytes(home.file("Killed/sprt.txt"));
    EXPECT_EQ(SprtVerdict(report), verdict);
    // Every game counted is listed once, whoever played it and whenever the kill came.
    std::vector<std::string> listed;
    for (const std::string& line : ListedGames(home.file("Killed/results.csv")))
        listed.push_back(line.substr(0, line.find(',', line.find(',') + 1)));
    EXPECT_EQ(int(listed.size()), std::stoi(report.substr(report.find("\ngames ") + 7))) << report;
    EXPECT_EQ(std::adjacent_find(listed.begin(), listed.end()), listed.end()) << "a game listed twice";
    auto load = StartCli({ "load", "--dir", "Killed", "--games", "200" }, home.path(), 0);
    ASSERT_TRUE(Finish(*load)) << load->readAllStandardError().toStdString();
    EXPECT_NE(load->readAllStandardOutput().toStdString().find(verdict), std::string::npos) << verdict;
}

// A gauntlet shared by two workers plays the first brain against each of the others, every game
// once, and nothing else, with the tables of one organiser alone.
TEST_F(LinkCliTest, AGauntletPlayedByTwoWorkersPlaysOnlyTheFirstBrainsPairsWithTheTablesOfOneOrganiser)
{
    auto alone = StartCli({ "tournament", "--gauntlet", "--dir", "Alone" }, home.path(), 0);
    ASSERT_TRUE(Finish(*alone)) << alone->readAllStandardError().toStdString();
    aloneOut = alone->readAllStandardOutput().toStdString();
    ASSERT_NE(aloneOut.find("tournament finished: 6 games"), std::string::npos) << aloneOut;
    auto parallel = StartCli({ "tournament", "--gauntlet", "--parallel", "2", "--dir", "Parallel" }, home.path(), 0);
    ASSERT_TRUE(Finish(*parallel)) << parallel->readAllStandardError().toStdString();
    const std::string out = parallel->readAllStandardOutput().toStdString();
    EXPECT_NE(out.find("tournament finished: 6 games"), std::string::npos) << out;
    ExpectSameResults("Parallel", out);
    const std::map<std::string, int> firstBrainsPairs { { "0102", Games }, { "0103", Games }, { "0104", Games } };
    EXPECT_EQ(RecordsByPair("Parallel"), firstBrainsPairs);
    EXPECT_EQ(ListedGames(home.file("Parallel/results.csv")), ListedGames(home.file("Alone/results.csv")));
    // The client played some of them.
    EXPECT_NE(ReadBytes(home.file("Parallel/client-1/client.log")).find("link: Snd "), std::string::npos);
}

// The server's standard output says it listens; its standard error is kept for the test.
bool WaitListening(QProcess& server, std::string& err)
{
    return WaitUntil(
        [&] {
            err += server.readAllStandardError().toStdString();
            return server.readAllStandardOutput().contains("listening on port");
        },
        30000);
}

// A client holds the game pair it plays and the next, dealt ahead. Killed holding both, it
// loses both: each is dealt again (here the server, left alone, plays them last) and every game
// of the match is counted and listed once, as one organiser alone counts and lists them.
TEST_F(LinkCliTest, AClientKilledHoldingTwoGamePairsHasBothDealtAgainAndEveryGameCountedOnce)
{
    const QStringList match { "--brains", "pbrain-test-slow,pbrain-korvane", "--games", "12" };
    auto alone = StartCli(QStringList { "tournament", "--dir", "Alone" } + match, home.path(), 0);
    ASSERT_TRUE(Finish(*alone)) << alone->readAllStandardError().toStdString();
    aloneOut = alone->readAllStandardOutput().toStdString();
    const QString port = QString::number(FreePort());
    auto server = StartCli(QStringList { "server", "--port", port, "--dir", "Linked" } + match, home.path(), 40);
    std::string serverErr;
    ASSERT_TRUE(WaitListening(*server, serverErr)) << serverErr;
    // Its slow brain keeps it in its first game pair while the next one waits.
    auto doomed = StartCli(QStringList { "client", "--port", port, "--dir", "Doomed" } + match, home.path(), 1000);
    const auto dealt = [&] {
        std::vector<std::string> pairs;
        std::istringstream lines(serverErr);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("link: Deal 127.0.0.1 ", 0) == 0)
                pairs.push_back(line.substr(21));
        return pairs;
    };
    ASSERT_TRUE(WaitUntil(
        [&] {
            serverErr += server->readAllStandardError().toStdString();
            return dealt().size() >= 2;
        },
        60000))
        << serverErr;
    doomed->kill();
    doomed->waitForFinished();
    serverErr += server->readAllStandardError().toStdString();
    ASSERT_EQ(dealt().size(), 2u) << serverErr;
    EXPECT_EQ(serverErr.find("link: Rcv  "), std::string::npos) << "nothing was reported: " << serverErr;

    ASSERT_TRUE(Finish(*server)) << server->readAllStandardError().toStdString();
    serverErr += server->readAllStandardError().toStdString();
    EXPECT_NE(serverErr.find("link: Lost 127.0.0.1: its pair is dealt again"), std::string::npos) << serverErr;
    ExpectSameResults("Linked", server->readAllStandardOutput().toStdString());
    EXPECT_EQ(RecordedMoves(home.file("Linked")), RecordedMoves(home.file("Alone")));
    const std::vector<std::string> listed = ListedGames(home.file("Alone/results.csv"));
    ASSERT_EQ(listed.size(), 12u);
    EXPECT_EQ(ListedGames(home.file("Linked/results.csv")), listed);
}

// In book mode the server, the books' one writer, learns the games its clients played from the
// records that came home; the client, on a PC of its own, keeps no books.
TEST_F(LinkCliTest, AServerInBookModeLearnsItsClientsGamesAsOneOrganiserAlone)
{
    const std::string owner = "pbrain-test-slow";
    const std::string serverHome = home.file("server"), clientHome = home.file("client");
    for (const std::string& dir : { serverHome, clientHome })
        std::filesystem::create_directory(dir);
    WriteSettings(home.path(), "edRecFileName=Quota\n");
    WriteSettings(serverHome, "edRecFileName=Quota\n");
    auto alone = StartCli({ "tournament", "--dir", "Alone" }, home.path(), 0);
    ASSERT_TRUE(Finish(*alone)) << alone->readAllStandardError().toStdString();

    const QString port = QString::number(FreePort());
    // The owner thinks a little, so the client is dealt matches of the owner too.
    auto server = StartCli({ "server", "--port", port, "--dir", "Linked" }, serverHome, 30);
    std::string serverErr;
    ASSERT_TRUE(WaitListening(*server, serverErr)) << serverErr;
    auto client = StartCli({ "client", "--port", port, "--dir", "Remote" }, clientHome, 30);
    ASSERT_TRUE(Finish(*server)) << serverErr << server->readAllStandardError().toStdString();
    ASSERT_TRUE(Finish(*client)) << client->readAllStandardError().toStdString();
    const std::string clientErr = client->readAllStandardError().toStdString();
    EXPECT_NE(clientErr.find("link: Rcv 0,"), std::string::npos) << "the client played a match of the owner\n"
                                                                 << clientErr;

    for (const std::string extension : { ".ob1", ".ob2" }) {
        const std::string book = owner + "/" + owner + extension;
        const std::string learnt = ReadBytes(home.file(book));
        EXPECT_GT(learnt.size(), 4u) << book << " learnt alone";
        EXPECT_EQ(ReadBytes(serverHome + "/" + book), learnt) << book;
        EXPECT_FALSE(std::filesystem::exists(clientHome + "/" + book)) << "the client keeps no books";
    }
}

int ExitCode(QProcess& process, int timeoutMs = 120000)
{
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
}

TEST_F(LinkCliTest, ClientsThatDisagreeWithTheServerAreRefusedOnBothSidesAndNothingOfThemIsMerged)
{
    PlayAlone();
    // A brain file of the same name with other contents, in the home of one client.
    TempDir otherHome;
    std::filesystem::copy_file(BinDir() + "/pbrain-korvane", otherHome.file("pbrain-test-instant"));
    std::filesystem::permissions(otherHome.file("pbrain-test-instant"), std::filesystem::perms::owner_all);
    const QString port = QString::number(FreePort());
    auto server = StartCli({ "server", "--port", port, "--dir", "Linked" }, home.path(), 30);
    std::string serverErr;
    ASSERT_TRUE(WaitListening(*server, serverErr)) << serverErr;
    struct Case {
        const char* name;
        QStringList args;
        std::string home;
        std::string difference;
    };
    const std::vector<Case> cases {
        { "brain order", { "--brains", "pbrain-test-instant,pbrain-test-slow,pbrain-korvane,pbrain-test-occupied" },
            home.path(), "brain 1 pbrain-test-instant #" },
        { "games", { "--games", "4" }, home.path(), "games per pair 4, server 2" },
        { "move limit", { "--move-timeout", "7" }, home.path(), "move limit 7 s, server 30 s" },
        { "memory limit", { "--memory", "200" }, home.path(), "memory limit 200 MB, server 80 MB" },
        { "game limit", { "--game-timeout", "off" }, home.path(), "game limit off, server " },
        { "tolerance", { "--tolerance", "7" }, home.path(), "tolerance 7 ms, server " },
        { "brain file", {}, otherHome.path(), "brain 2 pbrain-test-instant #" },
        { "board size", { "--board-size", "15" }, home.path(), "board size 15, server 20" },
        { "rule", { "--rule", "renju" }, home.path(), "rule renju, server freestyle" },
        { "openings file", { "--openings", QString::fromStdString(otherHome.file("openings.txt")) }, home.path(),
            "openings file 2 openings #" },
    };
    std::ofstream(otherHome.file("openings.txt")) << "[9,9] [10,10]\n[5,5] [6,5] [7,7]\n";
    for (const Case& c : cases) {
        auto client = StartCli(QStringList { "client", "--port", port, "--dir", "Refused" } + c.args, c.home, 0);
        EXPECT_EQ(ExitCode(*client), 1) << c.name << client->readAllStandardError().toStdString();
        const std::string err = client->readAllStandardError().toStdString();
        EXPECT_NE(err.find("refused by the server: client 127.0.0.1: "), std::string::npos) << c.name << err;
        EXPECT_NE(err.find(c.difference), std::string::npos) << c.name << err;
        EXPECT_TRUE(WaitUntil(
            [&] {
                serverErr += server->readAllStandardError().toStdString();
                return serverErr.find("Refused 127.0.0.1: client 127.0.0.1: ") != std::string::npos
                    && serverErr.find(c.difference) != std::string::npos;
            },
            10000))
            << c.name;
    }
    ASSERT_TRUE(Finish(*server)) << server->readAllStandardError().toStdString();
    ExpectSameResults("Linked", server->readAllStandardOutput().toStdString());
    // The refusals are in the error file as well.
    EXPECT_NE(ReadBytes(home.file("Linked/Brondel.err")).find("Refused 127.0.0.1"), std::string::npos);
}

TEST_F(LinkCliTest, OnlyAClientWithTheServersSecretIsLetInAndTheSecretIsWrittenNowhere)
{
    PlayAlone();
    const std::string secret = "correct horse battery staple";
    std::ofstream(home.file("link.secret")) << secret << "\n";
    std::filesystem::permissions(home.file("link.secret"), std::filesystem::perms::owner_read);
    WriteSettings(home.path(), "LinkSecret=link.secret\n");
    const QString port = QString::number(FreePort());
    auto server = StartCli({ "server", "--port", port, "--dir", "Linked" }, home.path(), 30);
    std::string serverErr;
    ASSERT_TRUE(WaitListening(*server, serverErr)) << serverErr;
    // The clients' homes have no settings file: their secret is the variable's, or none.
    TempDir clientHome;
    for (const char* wrong : { "a wrong guess of some length", "" }) {
        std::map<QString, QString> variables;
        if (*wrong)
            variables["KORVANE_LINK_SECRET"] = wrong;
        auto stranger = StartCli({ "client", "--port", port, "--dir", "Stranger" }, clientHome.path(), 0, variables);
        EXPECT_EQ(ExitCode(*stranger), 1) << wrong;
        EXPECT_NE(stranger->readAllStandardError().toStdString().find("the two secrets differ"), std::string::npos);
    }
    auto client = StartCli({ "client", "--port", port, "--dir", "Friend" }, clientHome.path(), 30,
        { { "KORVANE_LINK_SECRET", QString::fromStdString(secret) } });
    ASSERT_TRUE(Finish(*server)) << server->readAllStandardError().toStdString();
    EXPECT_EQ(ExitCode(*client), 0) << client->readAllStandardError().toStdString();
    const std::string serverOut = server->readAllStandardOutput().toStdString();
    ExpectSameResults("Linked", serverOut);
    ExpectEveryPairPlayedOnce("Linked");
    // Every link event is in the message log with its time.
    EXPECT_NE(ReadBytes(home.file("Linked/KorvaneMsg.log")).find(" link: Auth 127.0.0.1"), std::string::npos);
    for (const std::string& dir : { home.path(), clientHome.path() }) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
            if (entry.is_regular_file() && entry.path().filename() != "link.secret") {
                EXPECT_EQ(ReadBytes(entry.path().string()).find(secret), std::string::npos) << entry.path();
            }
        }
    }
    EXPECT_EQ(serverOut.find(secret), std::string::npos);
}

TEST_F(LinkCliTest, AClientsExitStatusSaysWhatHappened)
{
    const QString port = QString::number(FreePort());
    auto unreachable = StartCli({ "client", "--port", port, "--dir", "C" }, home.path(), 0);
    EXPECT_EQ(ExitCode(*unreachable), 3);
    EXPECT_NE(unreachable->readAllStandardError().toStdString().find("korvane-cli: "), std::string::npos);
    auto wrong = StartCli({ "client", "--port", port, "--dir", "C", "--wait", "x" }, home.path(), 0);
    EXPECT_EQ(ExitCode(*wrong), 2);
    // A client that waits finds its server started after it.
    auto patient = StartCli({ "client", "--port", port, "--dir", "C", "--wait", "60" }, home.path(), 30);
    PumpEvents(1500);
    EXPECT_EQ(patient->state(), QProcess::Running);
    auto server = StartCli({ "server", "--port", port, "--dir", "Linked" }, home.path(), 30);
    ASSERT_TRUE(Finish(*server)) << server->readAllStandardError().toStdString();
    EXPECT_EQ(ExitCode(*patient), 0) << patient->readAllStandardError().toStdString();
    // A server over a saved tournament refuses to start anew unless told.
    auto again = StartCli({ "server", "--port", port, "--dir", "Linked" }, home.path(), 0);
    EXPECT_EQ(ExitCode(*again), 2);
    EXPECT_NE(again->readAllStandardError().toStdString().find("server --continue"), std::string::npos);
    // A client stopped by a signal says so.
    auto busy = StartCli({ "server", "--port", port, "--dir", "Busy", "--anew" }, home.path(), 200);
    std::string err;
    ASSERT_TRUE(WaitListening(*busy, err)) << err;
    auto stopped = StartCli({ "client", "--port", port, "--dir", "S" }, home.path(), 200);
    std::string clientErr;
    ASSERT_TRUE(WaitUntil(
        [&] {
            clientErr += stopped->readAllStandardError().toStdString();
            return clientErr.find("link: Rcv ") != std::string::npos;
        },
        30000));
    ::kill(pid_t(stopped->processId()), SIGTERM);
    EXPECT_EQ(ExitCode(*stopped), 130);
    EXPECT_NE(stopped->readAllStandardError().toStdString().find("stopped by a signal"), std::string::npos);
    // A client whose server falls and does not come back within its wait tells that apart.
    auto orphan = StartCli({ "client", "--port", port, "--dir", "O", "--wait", "2" }, home.path(), 200);
    std::string orphanErr;
    ASSERT_TRUE(WaitUntil(
        [&] {
            orphanErr += orphan->readAllStandardError().toStdString();
            return orphanErr.find("link: Rcv ") != std::string::npos;
        },
        30000));
    busy->kill();
    busy->waitForFinished();
    EXPECT_EQ(ExitCode(*orphan), 4);
    EXPECT_NE(orphan->readAllStandardError().toStdString().find("the connection to the server was lost"),
        std::string::npos);
}

// The server is killed while its clients hold pairs, then resumed: every pair is counted once
// and the tables are those of one organiser alone.
TEST_F(LinkCliTest, AServerKilledWhileClientsHoldPairsIsResumedAndCountsEveryPairOnce)
{
    PlayAlone();
    const QString port = QString::number(FreePort());
    auto server = StartCli({ "server", "--port", port, "--dir", "Linked" }, home.path(), 40);
    std::string serverErr;
    ASSERT_TRUE(WaitListening(*server, serverErr)) << serverErr;
    std::vector<std::unique_ptr<QProcess>> clients;
    for (const char* dir : { "First", "Second" })
        clients.push_back(StartCli({ "client", "--port", port, "--dir", dir, "--wait", "120" }, home.path(), 40));
    ASSERT_TRUE(WaitUntil(
        [&] {
            serverErr += server->readAllStandardError().toStdString();
            return std::count(serverErr.begin(), serverErr.end(), '\n') > 0
                && serverErr.find("link: Rcv  ") != std::string::npos && serverErr.find("link: Deal ") != std::string::npos;
        },
        60000))
        << serverErr;
    server->kill();
    server->waitForFinished();
    auto resumed = StartCli({ "server", "--continue", "--port", port, "--dir", "Linked" }, home.path(), 40);
    ASSERT_TRUE(Finish(*resumed)) << resumed->readAllStandardError().toStdString();
    for (auto& client : clients)
        EXPECT_TRUE(Finish(*client)) << client->readAllStandardError().toStdString();
    const std::string out = resumed->readAllStandardOutput().toStdString();
    ExpectSameCounters("Linked");
    ExpectEveryPairPlayedOnce("Linked");
    EXPECT_NE(out.find("tournament finished: 12 games"), std::string::npos) << out;
    ExpectReplayEqual("Linked");
    ExpectPeakMemoryInEveryLine(home.file("Linked/results.csv"), 12);
}

TEST_F(LinkCliTest, AParallelRunKilledAndContinuedPlaysEveryPairOnce)
{
    PlayAlone();
    // Killed while its client of its own holds a pair.
    auto parallel = StartCli({ "tournament", "--parallel", "2", "--dir", "Parallel" }, home.path(), 150);
    std::string err;
    ASSERT_TRUE(WaitUntil(
        [&] {
            err += parallel->readAllStandardError().toStdString();
            return err.find("link: Deal 127.0.0.1 ") != std::string::npos;
        },
        60000))
        << err;
    parallel->kill();
    parallel->waitForFinished();
    ASSERT_EQ(ReadBytes(home.file("Parallel/Brondel.trn")).find("TournamentFinished=1"), std::string::npos);
    auto continued = StartCli({ "continue", "--parallel", "2", "--dir", "Parallel" }, home.path(), 0);
    ASSERT_TRUE(Finish(*continued)) << continued->readAllStandardError().toStdString();
    const std::string continuedOut = continued->readAllStandardOutput().toStdString();
    ExpectSameCounters("Parallel");
    ExpectEveryPairPlayedOnce("Parallel");
    EXPECT_NE(continuedOut.find("tournament finished: 12 games"), std::string::npos)
        << continuedOut << continued->readAllStandardError().toStdString();
}

TEST_F(LinkCliTest, AFrozenClientLosesItsPairAfterItsHeartbeatStops)
{
    PlayAlone();
    WriteSettings(home.path(), "LinkSilence=3\n");
    const QString port = QString::number(FreePort());
    auto server = StartCli({ "server", "--port", port, "--dir", "Linked" }, home.path(), 40);
    std::string serverErr;
    ASSERT_TRUE(WaitListening(*server, serverErr)) << serverErr;
    auto frozen = StartCli({ "client", "--port", port, "--dir", "Frozen" }, home.path(), 300);
    std::string frozenErr;
    ASSERT_TRUE(WaitUntil(
        [&] {
            frozenErr += frozen->readAllStandardError().toStdString();
            return frozenErr.find("link: Rcv ") != std::string::npos;
        },
        30000));
    ::kill(pid_t(frozen->processId()), SIGSTOP);
    ASSERT_TRUE(WaitUntil(
        [&] {
            serverErr += server->readAllStandardError().toStdString();
            return serverErr.find("no heartbeat for 3 s") != std::string::npos;
        },
        60000))
        << serverErr;
    auto healthy = StartCli({ "client", "--port", port, "--dir", "Healthy" }, home.path(), 0);
    ASSERT_TRUE(Finish(*server)) << server->readAllStandardError().toStdString();
    serverErr += server->readAllStandardError().toStdString();
    EXPECT_NE(serverErr.find("Lost 127.0.0.1: its pair is dealt again"), std::string::npos);
    ::kill(pid_t(frozen->processId()), SIGCONT);
    ExitCode(*frozen, 30000);
    EXPECT_TRUE(Finish(*healthy));
    ExpectSameResults("Linked", server->readAllStandardOutput().toStdString());
    ExpectEveryPairPlayedOnce("Linked");
}

// A relay between clients and the server on loopback whose connections the test can cut, as a
// network that fails for a moment would: both ends see their connection end.
class CuttableRelay {
public:
    explicit CuttableRelay(int serverPort)
        : m_serverPort(serverPort)
    {
        QObject::connect(&m_listener, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* client = m_listener.nextPendingConnection())
                relay(client);
        });
        m_listener.listen(QHostAddress::LocalHost, 0);
    }
    int Port() const { return m_listener.serverPort(); }
    void Cut()
    {
        for (auto& [client, server] : m_links) {
            client->abort();
            server->abort();
        }
        m_links.clear();
    }

private:
    void relay(QTcpSocket* client)
    {
        auto* server = new QTcpSocket(client);
        const auto pass = [](QTcpSocket* from, QTcpSocket* to) {
            if (to->state() == QAbstractSocket::ConnectedState)
                to->write(from->readAll());
        };
        QObject::connect(client, &QTcpSocket::readyRead, [=] { pass(client, server); });
        QObject::connect(server, &QTcpSocket::readyRead, [=] { pass(server, client); });
        QObject::connect(server, &QTcpSocket::connected, [=] { pass(client, server); });
        QObject::connect(client, &QTcpSocket::disconnected, [=] { server->disconnectFromHost(); });
        QObject::connect(server, &QTcpSocket::disconnected, [=] { client->disconnectFromHost(); });
        server->connectToHost(QHostAddress::LocalHost, quint16(m_serverPort));
        m_links.emplace_back(std::unique_ptr<QTcpSocket>(client), server);
    }

    int m_serverPort;
    QTcpServer m_listener;
    std::vector<std::pair<std::unique_ptr<QTcpSocket>, QTcpSocket*>> m_links;
};

// A process ended, with the events of the test's relays served meanwhile.
bool EndedServingEvents(QProcess& process, int timeoutMs = 120000)
{
    return WaitUntil([&] { return process.state() == QProcess::NotRunning; }, timeoutMs);
}

TEST_F(LinkCliTest, AClientCutOffInItsMatchComesBackWithItsResultAndItsPairIsNotPlayedAgain)
{
    PlayAlone();
    const int port = FreePort();
    // The server's own pairs last a few seconds, so that the client, trying again every second,
    // is back before the server runs out of other pairs and takes the client's pair itself.
    auto server = StartCli({ "server", "--port", QString::number(port), "--dir", "Linked" }, home.path(), 100);
    std::string serverErr;
    ASSERT_TRUE(WaitListening(*server, serverErr)) << serverErr;
    CuttableRelay relay(port);
    // Its slow brain keeps it in its match while the network fails and comes back.
    auto client = StartCli({ "client", "--port", QString::number(relay.Port()), "--dir", "CutOff", "--wait", "60" },
        home.path(), 250);
    std::string clientErr;
    ASSERT_TRUE(WaitUntil(
        [&] {
            clientErr += client->readAllStandardError().toStdString();
            return clientErr.find("link: Rcv 0,") != std::string::npos;
        },
        30000))
        << clientErr;
    // A whole pair or a game pair of one ("0,2,0").
    const std::size_t dealt = clientErr.find("link: Rcv 0,") + 10;
    const std::string pair = clientErr.substr(dealt, clientErr.find('\n', dealt) - dealt);
    PumpEvents(300);
    relay.Cut();
    ASSERT_TRUE(EndedServingEvents(*server)) << server->readAllStandardError().toStdString();
    ASSERT_TRUE(EndedServingEvents(*client));
    EXPECT_EQ(std::make_pair(server->exitStatus(), server->exitCode()), std::make_pair(QProcess::NormalExit, 0));
    EXPECT_EQ(std::make_pair(client->exitStatus(), client->exitCode()), std::make_pair(QProcess::NormalExit, 0));
    serverErr += server->readAllStandardError().toStdString();
    clientErr += client->readAllStandardError().toStdString();
    EXPECT_NE(serverErr.find("link: Lost 127.0.0.1: its pair is dealt again (its result is taken"), std::string::npos)
        << serverErr;
    EXPECT_NE(clientErr.find("link: Link: the connection to the server was lost; trying again"), std::string::npos)
        << clientErr;
    // Back before its pair was dealt again, it keeps it and its match counts: dealt once only.
    EXPECT_NE(serverErr.find("link: Back 127.0.0.1 " + pair + ": the "), std::string::npos)
        << serverErr;
    std::istringstream lines(serverErr);
    int deals = 0;
    for (std::string line; std::getline(lines, line);)
        deals += line == "link: Deal 127.0.0.1 " + pair;
    EXPECT_EQ(deals, 1) << serverErr;
    ExpectSameResults("Linked", server->readAllStandardOutput().toStdString());
    ExpectEveryPairPlayedOnce("Linked");
    ExpectPeakMemoryInEveryLine(home.file("Linked/results.csv"), 12);
}

// The server's end of the link spoken by the test itself, to a real client: it takes the hello
// and the agreement without looking at them and says what the test gives it.
class ScriptedServer {
public:
    explicit ScriptedServer(const std::string& secret)
        : m_channel(true, secret)
        , m_secret(secret)
    {
        m_listener.listen(QHostAddress::LocalHost, 0);
    }
    int Port() const { return m_listener.serverPort(); }
    // The client's greeting and agreement answered with a welcome.
    bool Welcome()
    {
        if (!WaitUntil([&] { return m_listener.hasPendingConnections(); }, 30000))
            return false;
        m_socket.reset(m_listener.nextPendingConnection());
        if (!WaitUntil([&] { return take().size() >= LinkGreeting.size(); }, 10000))
            return false;
        m_buffer.erase(0, LinkGreeting.size());
        const auto hello = Next(FrameKind::Hello);
        if (!hello)
            return false;
        const std::string clientNonce = hello->payload.substr(0, NonceSize);
        const std::string serverNonce = RandomNonce();
        Send(FrameKind::Challenge, serverNonce + ServerProof(m_secret, clientNonce, serverNonce));
        m_channel.StartSession(clientNonce, serverNonce);
        if (!Next(FrameKind::Agreement))
            return false;
        Send(FrameKind::Welcome, {});
        return true;
    }
    void Send(FrameKind kind, const std::string& payload)
    {
        const std::string bytes = m_channel.Seal(kind, payload);
        m_socket->write(bytes.data(), qint64(bytes.size()));
        m_socket->flush();
    }
    // The next frame of that kind; heartbeats are passed over.
    std::optional<Frame> Next(FrameKind kind, int timeoutMs = 60000)
    {
        std::optional<Frame> found;
        WaitUntil(
            [&] {
                take();
                Frame frame;
                std::string problem;
                while (!found && m_channel.Open(m_buffer, frame, problem) == FrameChannel::Result::Complete)
                    if (frame.kind == kind)
                        found = frame;
                return found.has_value();
            },
            timeoutMs);
        return found;
    }

private:
    const std::string& take()
    {
        if (m_socket)
            m_buffer += m_socket->readAll().toStdString();
        return m_buffer;
    }

    QTcpServer m_listener;
    std::unique_ptr<QTcpSocket> m_socket;
    FrameChannel m_channel;
    std::string m_secret;
    std::string m_buffer;
};

TEST_F(LinkCliTest, AClientToldToCallOffItsPairLeavesItsMatchReportsNothingOfItAndPlaysTheNext)
{
    const std::string secret = "the secret of the scripted server";
    ScriptedServer server(secret);
    // The slow brain keeps the first match going while the call-off comes.
    auto client = StartCli({ "client", "--port", QString::number(server.Port()), "--dir", "Called" }, home.path(), 300,
        { { "KORVANE_LINK_SECRET", QString::fromStdString(secret) } });
    ASSERT_TRUE(server.Welcome()) << client->readAllStandardError().toStdString();
    server.Send(FrameKind::Deal, "0,1");
    // A heartbeat says the match is under way.
    ASSERT_TRUE(server.Next(FrameKind::Heartbeat, 30000)) << client->readAllStandardError().toStdString();
    server.Send(FrameKind::CallOff, "0,1");
    server.Send(FrameKind::Deal, "1,3");
    const auto report = server.Next(FrameKind::Report);
    ASSERT_TRUE(report) << client->readAllStandardError().toStdString();
    std::string problem;
    const auto match = DecodeMatchReport(report->payload, problem);
    ASSERT_TRUE(match) << problem;
    // The report is of the pair dealt after the call-off, whole.
    EXPECT_EQ(std::make_pair(match->result.firstBrainIndex, match->result.secondBrainIndex), std::make_pair(1, 3));
    EXPECT_EQ(match->result.first.GamesCount, Games);
    server.Send(FrameKind::End, "4,5");
    EXPECT_TRUE(WaitUntil([&] { return client->state() == QProcess::NotRunning; }, 30000));
    EXPECT_EQ(std::make_pair(client->exitStatus(), client->exitCode()), std::make_pair(QProcess::NormalExit, 0));
    const std::string err = client->readAllStandardError().toStdString();
    EXPECT_NE(err.find("link: Link: pair 0,1 is settled by the result of the client that held it before; its match is left"),
        std::string::npos)
        << err;
    EXPECT_EQ(err.find("link: Snd  0 "), std::string::npos) << err;
}

// Network namespaces for a server and clients at distinct addresses on one machine, each
// client's namespace joined to the server's by a veth pair (client K: 10.77.K.2, the server
// 10.77.K.1 on that link). Removed, with their links, at the end.
class Namespaces {
public:
    // Empty when the namespaces cannot be made (not root, no "ip"), with the reason.
    std::string Make(int clients)
    {
        const std::string tag = std::to_string(::getpid());
        m_server = "kvsrv" + tag;
        if (std::string problem = run("ip netns add " + m_server); !problem.empty())
            return problem;
        m_made.push_back(m_server);
        run("ip -n " + m_server + " link set lo up");
        for (int k = 1; k <= clients; ++k) {
            const std::string client = "kvc" + std::to_string(k) + "x" + tag;
            const std::string net = "10.77." + std::to_string(k);
            const std::string outer = "kvs" + std::to_string(k) + "x" + tag;
            const std::string inner = "kvc" + std::to_string(k) + "x" + tag;
            for (const std::string& command : { "ip netns add " + client,
                     "ip link add " + outer + " netns " + m_server + " type veth peer name " + inner + " netns " + client,
                     "ip -n " + m_server + " addr add " + net + ".1/24 dev " + outer,
                     "ip -n " + client + " addr add " + net + ".2/24 dev " + inner,
                     "ip -n " + m_server + " link set " + outer + " up", "ip -n " + client + " link set " + inner + " up",
                     "ip -n " + client + " link set lo up" }) {
                if (std::string problem = run(command); !problem.empty())
                    return problem;
                if (command.rfind("ip netns add", 0) == 0)
                    m_made.push_back(client);
            }
            m_clients.push_back(client);
        }
        return {};
    }
    ~Namespaces()
    {
        for (const std::string& name : m_made)
            run("ip netns delete " + name);
    }
    const std::string& Server() const { return m_server; }
    const std::string& Client(int k) const { return m_clients.at(std::size_t(k - 1)); }

private:
    static std::string run(const std::string& command)
    {
        QProcess process;
        process.start("sh", { "-c", QString::fromStdString(command) });
        if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            return "'" + command + "' failed: " + process.readAllStandardError().trimmed().toStdString();
        return {};
    }

    std::string m_server;
    std::vector<std::string> m_clients;
    std::vector<std::string> m_made;
};

TEST_F(LinkCliTest, AtDistinctAddressesOnlyTheListedClientIsLetInAndTheOtherIsRefusedAndAudited)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "network namespaces need root (ip netns add); run as root to test clients at other addresses";
    Namespaces net;
    if (const std::string problem = net.Make(2); !problem.empty())
        GTEST_SKIP() << "no network namespaces on this machine: " << problem;
    PlayAlone();
    // A secret lets the server listen beyond loopback; only the first client's address is let in.
    const std::map<QString, QString> secret { { "KORVANE_LINK_SECRET", "a secret the two PCs share" } };
    WriteSettings(home.path(), "LinkClients=10.77.1.2\n");
    auto server = StartCli({ "server", "--port", "12321", "--dir", "Linked" }, home.path(), 30, secret, net.Server());
    std::string serverErr;
    ASSERT_TRUE(WaitListening(*server, serverErr)) << serverErr;
    TempDir clientHome;
    auto stranger = StartCli({ "client", "--ip", "10.77.2.1", "--port", "12321", "--dir", "Stranger" },
        clientHome.path(), 0, secret, net.Client(2));
    EXPECT_EQ(ExitCode(*stranger), 1);
    EXPECT_NE(stranger->readAllStandardError().toStdString().find("may not be allowed (LinkClients)"), std::string::npos);
    auto allowed = StartCli({ "client", "--ip", "10.77.1.1", "--port", "12321", "--dir", "Allowed" },
        clientHome.path(), 30, secret, net.Client(1));
    ASSERT_TRUE(Finish(*server)) << server->readAllStandardError().toStdString();
    EXPECT_EQ(ExitCode(*allowed), 0) << allowed->readAllStandardError().toStdString();
    serverErr += server->readAllStandardError().toStdString();
    EXPECT_NE(serverErr.find("link: Refused 10.77.2.2: not among the allowed clients (LinkClients)"), std::string::npos)
        << serverErr;
    EXPECT_NE(serverErr.find("link: Auth 10.77.1.2 "), std::string::npos) << serverErr;
    EXPECT_EQ(serverErr.find("Acp 10.77.2.2"), std::string::npos) << serverErr;
    // The refusal is in the error file and the message log, with its time.
    EXPECT_NE(ReadBytes(home.file("Linked/Brondel.err")).find(" link: Refused 10.77.2.2"), std::string::npos);
    EXPECT_NE(ReadBytes(home.file("Linked/KorvaneMsg.log")).find(" link: Refused 10.77.2.2"), std::string::npos);
    ExpectSameResults("Linked", server->readAllStandardOutput().toStdString());
    ExpectEveryPairPlayedOnce("Linked");
}

} // namespace
} // namespace korvane::test
