// What brain authors run: a gauntlet, the sequential test that ends a match, draws by stones,
// results.csv and the JSON report, SGF of the games; all through korvane-cli and the files it
// leaves.
#include "core/text_util.h"
#include "game/sgf.h"
#include "platform/ini_file.h"
#include "platform/text_file.h"
#include "support/cli_process.h"
#include "support/test_support.h"
#include "tournament/sprt.h"
#include "tournament/tournament_rules.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>

namespace korvane::test {
namespace {

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

struct PairTally {
    int games = 0;
    std::map<std::string, int> wins;
};

// pair "1-2" -> its games and each brain's wins, from results.csv.
std::map<std::string, PairTally> TallyResults(const std::string& path)
{
    std::map<std::string, PairTally> tally;
    const std::vector<std::string> lines = Lines(ReadBytes(path));
    EXPECT_FALSE(lines.empty()) << path;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> f = CsvFields(lines[i]);
        EXPECT_EQ(f.size(), 14u) << lines[i];
        if (f.size() != 14)
            continue;
        PairTally& pair = tally[f[0]];
        ++pair.games;
        EXPECT_EQ(f[1], std::to_string(pair.games))
            << "games of a pair in order, each once: " << lines[i];
        if (!f[6].empty())
            ++pair.wins[f[6]];
    }
    return tally;
}

// The match of brains 1 and 2 in results.csv as game pairs, games 2k - 1 and 2k: each pair
// one opening with the brains taking turns to start, counted by brain 1's points in it.
PentanomialCounts GamePairsOfResults(const std::string& path, const std::string& brain1)
{
    const std::vector<std::string> lines = Lines(ReadBytes(path));
    PentanomialCounts pairs;
    for (std::size_t i = 1; i + 1 < lines.size(); i += 2) {
        const std::vector<std::string> a = CsvFields(lines[i]);
        const std::vector<std::string> b = CsvFields(lines[i + 1]);
        if (a.size() != 14 || b.size() != 14 || a[0] != "1-2")
            break;
        EXPECT_EQ(a[2], b[2]) << "one opening in a game pair: " << lines[i] << " / " << lines[i + 1];
        EXPECT_NE(a[5], b[5]) << "the other brain starts the second game: " << lines[i + 1];
        const auto points = [&](const std::vector<std::string>& f) {
            return f[6].empty() ? 1 : f[6] == brain1 ? 2 : 0;
        };
        ++pairs.counts[points(a) + points(b)];
    }
    return pairs;
}

// Runs korvane-cli with these arguments in home and kills it once the folder's state file
// holds what `killNow` looks for.
void RunKilledWhen(const std::string& home, const QStringList& args, const std::string& statePath,
    const std::function<bool(const std::string&)>& killNow)
{
    QProcess killed;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PATH", QString::fromStdString(BinDir()) + ":" + environment.value("PATH"));
    killed.setProcessEnvironment(environment);
    killed.setStandardOutputFile(QProcess::nullDevice());
    killed.setStandardErrorFile(QProcess::nullDevice());
    killed.start(QString::fromStdString(BinDir() + "/korvane-cli"),
        args + QStringList { "--home", QString::fromStdString(home) });
    EXPECT_TRUE(WaitUntil([&] { return killNow(ReadBytes(statePath)); }, 60000));
    killed.kill();
    killed.waitForFinished();
}

TEST(BrainAuthorCliTest, GauntletPlaysTheFirstBrainAgainstEachOtherAndResultsCsvMatchesTheTables)
{
    TempDir home;
    const CliResult run = RunCli({ "tournament", "--gauntlet", "--brains",
                                     "pbrain-test-instant,pbrain-test-crash,pbrain-test-nomove",
                                     "--games", "2", "--dir", "G", "--json" },
        home.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Two matches of two games: the others never meet.
    const auto tally = TallyResults(home.file("G/results.csv"));
    ASSERT_EQ(tally.size(), 2u);
    EXPECT_EQ(tally.at("1-2").games, 2);
    EXPECT_EQ(tally.at("1-3").games, 2);
    // The instant brain wins the games the crashing and the silent brain start (they lose at
    // their first move); the others it starts it wins by five.
    EXPECT_EQ(tally.at("1-2").wins.at("pbrain-test-instant"), 2);
    EXPECT_EQ(tally.at("1-3").wins.at("pbrain-test-instant"), 2);

    // The gauntlet is kept with the tournament's rules, so that a continue deals its pairs.
    std::string rulesError;
    const auto rules = LoadTournamentRules(home.file("G"), {}, rulesError);
    ASSERT_TRUE(rules) << rulesError;
    EXPECT_TRUE(rules->gauntlet);
    IniFile state(home.file("G/Brondel.trn"));
    ASSERT_TRUE(state.Load());
    EXPECT_TRUE(state.ReadBool("General", "TournamentFinished", false));
    EXPECT_EQ(state.ReadString("Hráč 2", "Cell3", "none"), "");
    EXPECT_EQ(state.ReadString("Hráč 1", "Cell2", ""), "02 00 03");

    // The JSON report is all of standard output and agrees with the file.
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(QByteArray::fromStdString(run.out), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << run.out;
    const QJsonObject report = json.object();
    EXPECT_EQ(report["kind"].toString(), "gauntlet");
    EXPECT_EQ(report["games"].toInt(), 4);
    const QJsonArray matches = report["matches"].toArray();
    ASSERT_EQ(matches.size(), 2);
    for (const auto& match : matches) {
        EXPECT_EQ(match.toObject()["first"].toString(), "pbrain-test-instant");
        EXPECT_EQ(match.toObject()["wins"].toInt(), 2);
    }
    const QJsonObject leader = report["ranking"].toArray().at(0).toObject();
    EXPECT_EQ(leader["brain"].toString(), "pbrain-test-instant");
    EXPECT_EQ(leader["points"].toString(), "6");

    // The tables of a continued (finished) gauntlet say the same, in English.
    const CliResult load = RunCli({ "load", "--dir", "G" }, home.path());
    ASSERT_EQ(load.exitCode, 0) << load.err;
    EXPECT_TRUE(std::regex_search(load.out, std::regex("brain +points +score +moves"))) << load.out;
    EXPECT_TRUE(std::regex_search(load.out, std::regex("\n1 +pbrain-test-instant +6 ")))
        << load.out;
}

TEST(BrainAuthorCliTest, WrongBrainAuthorOptionsAreRefusedWithWhatToDo)
{
    TempDir home;
    struct Case {
        QStringList args;
        const char* message;
    };
    const Case cases[] = {
        { { "tournament", "--brains", "pbrain-test-instant,pbrain-test-random", "--sprt", "elo0=5",
              "elo1=5" },
            "elo0 must be below elo1" },
        { { "tournament", "--brains", "pbrain-test-instant,pbrain-test-random", "--sprt",
              "alpha=0.5" },
            "alpha must lie between 0 and 0.5" },
        { { "tournament", "--brains", "pbrain-test-instant,pbrain-test-random", "--sprt",
              "beta=0" },
            "beta must lie between 0 and 0.5" },
        { { "tournament", "--gauntlet", "--brains", "pbrain-test-instant" },
            "--gauntlet needs its first brain" },
        { { "tournament", "--brains", "pbrain-test-instant,pbrain-test-random", "--draw-after",
              "4" },
            "--draw-after: '4' is no number of stones from 5 to 1024" },
        { { "tournament", "--sprt", "--brains",
              "pbrain-test-instant,pbrain-test-random,pbrain-test-lf" },
            "give two brains or add --gauntlet" },
        { { "export", "--dir", "G" }, "export: say what to export: --sgf" },
        { { "tournament", "--brains", "pbrain-test-instant,pbrain-test-random", "--affinity" },
            "--affinity keeps each of the games played at once on a CPU of its own: add --parallel 2 or more" },
        { { "tournament", "--brains", "pbrain-test-instant,pbrain-test-random", "--parallel", "2", "--affinity",
              "--no-affinity" },
            "--affinity and --no-affinity contradict each other: give one of them" },
    };
    for (const Case& c : cases) {
        const CliResult run = RunCli(c.args, home.path());
        EXPECT_EQ(run.exitCode, 2) << c.args.join(' ').toStdString();
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
    EXPECT_FALSE(FileExists(home.file("Test/Brondel.trn")));
}

TEST(BrainAuthorCliTest, DrawAfterEndsTheGameAsADrawAtThatManyStones)
{
    TempDir home;
    const CliResult run = RunCli(
        { "game", "pbrain-test-random", "pbrain-test-random", "--draw-after", "7" }, home.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(LastLine(run.out), "result: tie winner=0 moves=7");
}

// The engine's brain wins every game against the random one: with elo1 = 100 each win adds
// log(0.640 / 0.5) = 0.247, so H1 comes after 12 games, long before the 200 allowed.
TEST(BrainAuthorCliTest, SprtBetweenAStrongAndARandomBrainStopsEarlyAcceptingH1)
{
    TempDir home;
    ScopedEnv seed("KORVANE_TEST_SEED", "7");
    const CliResult run
        = RunCli({ "tournament", "--brains", "pbrain-test-instant,pbrain-test-random", "--games",
                     "200", "--sprt", "elo0=0", "elo1=100", "--dir", "S" },
            home.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string report = ReadBytes(home.file("S/sprt.txt"));
    EXPECT_NE(report.find("SPRT pbrain-test-instant vs pbrain-test-random (elo0=0 elo1=100 "
                          "alpha=0.05 beta=0.05): H1 accepted"),
        std::string::npos)
        << report;
    std::smatch games;
    ASSERT_TRUE(std::regex_search(report, games, std::regex("games ([0-9]+): wins ([0-9]+)")))
        << report;
    EXPECT_LT(std::stoi(games[1]), 30);
    EXPECT_EQ(std::stoi(games[1]) % 2, 0) << "the test stops after whole game pairs";
    EXPECT_NE(report.find("the openings were not played in pairs"), std::string::npos) << report;
    EXPECT_NE(run.out.find("H1 accepted"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("tournament finished: " + games[1].str() + " games"), std::string::npos)
        << run.out;
    EXPECT_EQ(
        Lines(ReadBytes(home.file("S/results.csv"))).size(), std::size_t(std::stoi(games[1]) + 1));
}

// Two brains that play the same moves win the games they start: each pair is one win and one
// loss, which points to H0 (LLR -0.082 a pair at elo1 = 100) unless the games run out first.
TEST(BrainAuthorCliTest, SprtBetweenTwoCopiesOfOneBrainAcceptsH0OrRunsToItsMaximum)
{
    TempDir home;
    const CliResult run
        = RunCli({ "tournament", "--brains", "pbrain-test-instant,pbrain-test-lf", "--games", "100",
                     "--sprt", "elo0=0", "elo1=100", "--dir", "C", "--json" },
            home.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const QJsonObject report = QJsonDocument::fromJson(QByteArray::fromStdString(run.out)).object();
    const QJsonObject sprt = report["sprt"].toArray().at(0).toObject();
    const int games = sprt["games"].toInt();
    EXPECT_TRUE(sprt["accepted"].toString() == "H0" || (sprt["accepted"].isNull() && games == 100))
        << run.out;
    EXPECT_NE(sprt["accepted"].toString(), "H1") << run.out;
    EXPECT_EQ(sprt["wins"].toInt(), sprt["losses"].toInt()) << run.out;
    EXPECT_LT(sprt["llr"].toDouble(), 0) << run.out;
}

// A run killed in the middle and continued ends with the LLR of one played straight through,
// and results.csv counts each game once.
TEST(BrainAuthorCliTest, AKilledAndContinuedSprtRunGivesTheSameLlrAsAnUninterruptedOne)
{
    TempDir home;
    ScopedEnv seed("KORVANE_TEST_SEED", "11");
    const QStringList match { "--brains", "pbrain-test-instant,pbrain-test-random", "--games",
        "200", "--sprt", "elo0=0", "elo1=60" };
    const CliResult straight
        = RunCli(QStringList { "tournament", "--dir", "A" } + match, home.path());
    ASSERT_EQ(straight.exitCode, 0) << straight.err;

    RunKilledWhen(home.path(), QStringList { "tournament", "--dir", "B" } + match, home.file("B/results.csv"),
        [](const std::string& results) { return Lines(results).size() >= 6; });
    const CliResult continued = RunCli({ "continue", "--dir", "B" }, home.path());
    ASSERT_EQ(continued.exitCode, 0) << continued.err;

    const std::string a = ReadBytes(home.file("A/sprt.txt"));
    const std::string b = ReadBytes(home.file("B/sprt.txt"));
    ASSERT_NE(a.find("H1 accepted"), std::string::npos) << a;
    EXPECT_EQ(a, b);
    const auto tallyA = TallyResults(home.file("A/results.csv"));
    const auto tallyB = TallyResults(home.file("B/results.csv"));
    EXPECT_EQ(tallyA.at("1-2").games, tallyB.at("1-2").games);
    EXPECT_EQ(tallyA.at("1-2").wins, tallyB.at("1-2").wins);
}

// With an openings file games 2k - 1 and 2k of the match play one opening, the brains taking
// turns to start: the test counts those game pairs by the first brain's points, the counts
// results.csv gives, and its LLR is the pentanomial one.
TEST(BrainAuthorCliTest, WithPairedOpeningsTheSprtCountsTheGamePairsOfEachOpening)
{
    TempDir home;
    ScopedEnv seed("KORVANE_TEST_SEED", "5");
    std::ofstream(home.file("openings.txt")) << "0,0, 1,1, 2,0\n-3,2, -2,2\n4,-4\n1,-1, 0,1, -1,0\n";
    const CliResult run = RunCli({ "tournament", "--brains", "pbrain-test-instant,pbrain-test-random", "--games",
                                     "40", "--sprt", "elo0=0", "elo1=200", "--openings",
                                     QString::fromStdString(home.file("openings.txt")), "--draw-after", "9", "--dir",
                                     "P", "--json" },
        home.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const QJsonObject sprt = QJsonDocument::fromJson(QByteArray::fromStdString(run.out))
                                 .object()["sprt"]
                                 .toArray()
                                 .at(0)
                                 .toObject();
    const QJsonArray reported = sprt["pentanomial"].toArray();
    ASSERT_EQ(reported.size(), 5) << run.out;
    PentanomialCounts pairs;
    for (int k = 0; k < 5; ++k)
        pairs.counts[k] = reported.at(k).toInt();
    const int games = sprt["games"].toInt();
    EXPECT_EQ(games % 2, 0) << run.out;
    EXPECT_EQ(pairs.Pairs(), games / 2) << run.out;
    // Draws by stones leave some pairs at one point and some at one and a half.
    EXPECT_GT(pairs.counts[2] + pairs.counts[3], 0) << run.out;
    EXPECT_EQ(pairs.counts, GamePairsOfResults(home.file("P/results.csv"), "pbrain-test-instant").counts)
        << run.out;
    SprtBounds bounds;
    bounds.elo1 = 200;
    EXPECT_NEAR(sprt["llr"].toDouble(), SprtLlr(pairs, bounds), 1e-4) << run.out;
    EXPECT_NE(ReadBytes(home.file("P/sprt.txt")).find(StrFormat("game pairs %d by points", games / 2)),
        std::string::npos);
}

// A run with paired openings killed between the two games of a game pair: the continue counts
// the pair from both its games, and ends where a run played straight through ends.
TEST(BrainAuthorCliTest, AnSprtRunKilledInTheMiddleOfAGamePairCountsThePairOnce)
{
    TempDir home;
    ScopedEnv seed("KORVANE_TEST_SEED", "3");
    // The slow brain's moves leave the second game of a pair the time to be killed in.
    ScopedEnv delay("KORVANE_TEST_DELAY_MS", "40");
    std::ofstream(home.file("openings.txt")) << "0,0, 1,1, 2,0\n-3,2, -2,2\n4,-4\n";
    const QStringList match { "--brains", "pbrain-test-slow,pbrain-test-random", "--games", "12", "--sprt",
        "elo0=0", "elo1=300", "--openings", QString::fromStdString(home.file("openings.txt")), "--draw-after", "10" };
    const CliResult straight = RunCli(QStringList { "tournament", "--dir", "A" } + match, home.path());
    ASSERT_EQ(straight.exitCode, 0) << straight.err;

    RunKilledWhen(home.path(), QStringList { "tournament", "--dir", "B" } + match, home.file("B/Brondel.trn"),
        [](const std::string& state) {
            return state.find("GamesPlayed=3") != std::string::npos && state.find("PairFirstHalf=") != std::string::npos;
        });
    const CliResult continued = RunCli({ "continue", "--dir", "B" }, home.path());
    ASSERT_EQ(continued.exitCode, 0) << continued.err;

    const std::string a = ReadBytes(home.file("A/sprt.txt"));
    EXPECT_NE(a.find("game pairs"), std::string::npos) << a;
    EXPECT_EQ(a, ReadBytes(home.file("B/sprt.txt")));
    EXPECT_EQ(GamePairsOfResults(home.file("A/results.csv"), "pbrain-test-slow").counts,
        GamePairsOfResults(home.file("B/results.csv"), "pbrain-test-slow").counts);
    EXPECT_EQ(TallyResults(home.file("A/results.csv")).at("1-2").games,
        TallyResults(home.file("B/results.csv")).at("1-2").games);
}

// Every game appended to one SGF file, and the records exported one SGF file a game: parsed
// back, their stones are the records' stones.
TEST(BrainAuthorCliTest, GamesAsSgfParseBackToTheRecordedMoves)
{
    TempDir home;
    const CliResult run
        = RunCli({ "tournament", "--brains", "pbrain-test-instant,pbrain-test-random", "--games",
                     "2", "--dir", "F", "--sgf", "all.sgf" },
            home.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const CliResult exported = RunCli({ "export", "--sgf", "--dir", "F" }, home.path());
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    EXPECT_NE(exported.out.find("exported 2 games"), std::string::npos) << exported.out;

    const std::string all = ReadBytes(home.file("all.sgf"));
    const std::size_t second = all.find("(;", 1);
    ASSERT_NE(second, std::string::npos) << all;
    const std::string appended[] = { all.substr(0, second), all.substr(second) };
    for (int game = 1; game <= 2; ++game) {
        const std::string name = "0102pbpb0" + std::to_string(game);
        std::vector<std::string> lines;
        ASSERT_TRUE(ReadTextLines(home.file("F/" + name + ".rec"), lines));
        std::string error;
        const auto fromRun = ParseSgf(appended[game - 1], error);
        ASSERT_TRUE(fromRun) << error;
        const auto fromExport = ParseSgf(ReadBytes(home.file("F/sgf/" + name + ".sgf")), error);
        ASSERT_TRUE(fromExport) << error;
        ASSERT_EQ(fromRun->moves.size() + 2, lines.size());
        ASSERT_EQ(fromExport->moves.size(), fromRun->moves.size());
        for (std::size_t i = 0; i < fromRun->moves.size(); ++i) {
            const std::string stone = std::to_string(fromRun->moves[i].x) + ","
                + std::to_string(fromRun->moves[i].y) + ",";
            EXPECT_EQ(lines[i + 2].rfind(stone, 0), 0u) << lines[i + 2] << " vs " << stone;
            EXPECT_EQ(fromExport->moves[i].x, fromRun->moves[i].x);
            EXPECT_EQ(fromExport->moves[i].y, fromRun->moves[i].y);
        }
        // Game 1 started by the first seat, game 2 by the second; the engine's brain wins both.
        const std::string black = game == 1 ? "pbrain-test-instant" : "pbrain-test-random";
        EXPECT_EQ(fromRun->black, black);
        EXPECT_EQ(fromExport->black, black);
        EXPECT_EQ(fromRun->result, game == 1 ? "B+" : "W+");
        EXPECT_EQ(fromExport->result, fromRun->result);
    }
}

} // namespace
} // namespace korvane::test
