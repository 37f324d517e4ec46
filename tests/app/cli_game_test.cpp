/*
 * Runs the korvane-cli program as a child process through RunCli, each test in its own TempDir
 * home, and checks its exit code, standard output and standard error. The tests cover single
 * games, tournaments, a termination signal and start-up from saved settings. Game tests read the
 * printed stone lines "  n. m [x,y]" and the closing "result:" line. PrintedStones and
 * OpeningStones turn printed moves and an opening string into Move lists, so a game can be
 * compared with the opening it was given. The tournament test chains tournament, load, replay and
 * continue on one folder, so each step relies on the files the step before left.
 */
#include "core/board.h"
#include "platform/text_file.h"
#include "support/cli_process.h"
#include "support/model_fixture.h"
#include "support/test_support.h"
#include "tournament/tournament_types.h"

#include <QProcess>
#include <QStringList>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>

namespace korvane::test {
namespace {

TEST(CliGameTest, PlaysAFullGameAndReportsTheResult)
{
    TempDir home;
    // The home folder passed here is where the checks below look for Brondel.cfg and
    // Test/Brondel.trn.
    CliResult run = RunCli({ "game", "pbrain-korvane", "pbrain-test-instant" }, home.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // rfind(..., 0) == 0 is a prefix check: the first printed stone must be move 1 with mark x.
    EXPECT_EQ(run.out.rfind("  1. x [", 0), 0u) << run.out;
    const std::string result = LastLine(run.out);
    // Only the prefix is fixed, because the move count depends on how the game went.
    EXPECT_EQ(result.rfind("result: five winner=1 moves=", 0), 0u) << result;
    EXPECT_NE(run.err.find("** GAME 1 START"), std::string::npos);
    // A plain game must leave neither settings nor tournament state; Test is the folder that a
    // tournament without --dir uses in the signal test below.
    EXPECT_FALSE(std::filesystem::exists(home.file("Brondel.cfg")))
        << "settings are written only when asked";
    EXPECT_FALSE(std::filesystem::exists(home.file("Test/Brondel.trn")))
        << "no tournament state for one game";
}

TEST(CliGameTest, HangingBrainLosesOnTimeAndNoBrainIsLeft)
{
    TempDir home;
    // The hanging brain never answers, so with a one-second limit side 2 loses on its first move,
    // and side 1 wins with one move played.
    CliResult run = RunCli(
        { "game", "pbrain-test-instant", "pbrain-test-hang", "--move-timeout", "1" }, home.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(LastLine(run.out), "result: timeout winner=1 moves=1");
    EXPECT_NE(run.err.find("TIMEOUT"), std::string::npos);
    // Zero means no brain outlived the game, including the one that never answered.
    EXPECT_EQ(ProcessesIn(home.path()), 0);
}

TEST(CliGameTest, WrongGameInputIsRefusedBeforeAnythingStarts)
{
    TempDir home;
    // Each list breaks one rule of the game or tournament arguments, for example --starts 3 names
    // a side that does not exist. Every run must fail with exit code 2 and a message prefixed by
    // the program name.
    for (const QStringList& args :
        { QStringList { "game", "pbrain-nonexistent", "pbrain-test-instant" },
            QStringList { "game", "pbrain-test-instant" },
            QStringList { "game", "a", "b", "--starts", "3" },
            QStringList { "game", "HOMO-me", "pbrain-test-instant" },
            QStringList { "game", "pbrain-test-instant", "pbrain-test-instant", "--opening", "12" },
            QStringList { "tournament", "--games", "0" },
            QStringList { "tournament", "--memory", "2000" },
            QStringList { "tournament", "--brains", "pbrain-test-instant" } }) {
        CliResult run = RunCli(args, home.path());
        EXPECT_EQ(run.exitCode, 2) << args.join(' ').toStdString() << "\n" << run.err;
        EXPECT_NE(run.err.find("korvane-cli: "), std::string::npos);
    }
    // Refusal must come before anything starts: the shared home is still empty after all eight
    // runs.
    EXPECT_TRUE(std::filesystem::is_empty(home.path())) << "nothing was written";
}

TEST(CliGameTest, ABrainThatIsThereButCannotRunIsNamedWithWhatIsWrong)
{
    TempDir home;
    // Both brain files exist but cannot be run: one is a directory, the other a shell script
    // written without the execute bit; the braces close the file before the CLI runs.
    std::filesystem::create_directories(home.file("pbrain-folder"));
    { std::ofstream(home.file("pbrain-text")) << "#!/bin/sh\n"; }
    for (const auto& [brain, why] : { std::pair { "pbrain-folder", "is a folder, not a program" },
             std::pair { "pbrain-text", "cannot run: it has no execute bit and is not a Windows program" } }) {
        CliResult run = RunCli({ "game", brain, "pbrain-test-instant" }, home.path());
        EXPECT_EQ(run.exitCode, 2) << run.err;
        // The message must hold the brain name, its full path inside the home folder and the
        // specific reason.
        EXPECT_NE(run.err.find(std::string("unknown brain file '") + brain + "': " + home.file(brain) + " " + why),
            std::string::npos) << run.err;
    }
}

// The stones a game printed, from its "  n. m [x,y]" lines, in order.
std::vector<Move> PrintedStones(const std::string& out)
{
    std::vector<Move> stones;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        // The values are reset for each line; a line that does not fill all four fields, such as
        // the result line, is skipped.
        int number = 0, x = -1, y = -1;
        char mark = 0;
        // The leading space in the format skips indentation, and %d skips blanks too, so a printed
        // "[ 9, 9]" reads as 9,9. The number and the mark are parsed only to anchor the pattern.
        if (std::sscanf(line.c_str(), " %d. %c [%d,%d]", &number, &mark, &x, &y) == 4)
            stones.push_back({ x, y });
    }
    return stones;
}

// "[10,10][09,10]…" as cells.
std::vector<Move> OpeningStones(const std::string& opening)
{
    std::vector<Move> stones;
    // Each cell is the seven characters "[xx,yy]", with x at offsets 1-2 and y at 4-5. So
    // "[10,10][09,10]" yields (10,10) then (9,10); a trailing partial group is ignored.
    for (std::size_t at = 0; at + 7 <= opening.size(); at += 7)
        stones.push_back(
            { std::stoi(opening.substr(at + 1, 2)), std::stoi(opening.substr(at + 4, 2)) });
    return stones;
}

TEST(CliGameTest, PipeBrainsAreToldTheOpeningsStonesAndPlayOnLegally)
{
    // Every fixed opening takes the centre, where a brain that was told an empty board moves
    // first. Either side may be the first to move after the opening, so both orders are played.
    const int opening = 3;
    // The checks below need opening 3 of the default list to hold five stones.
    const std::vector<Move> forced = OpeningStones(DefaultOpenings().at(opening));
    ASSERT_EQ(forced.size(), 5u);
    for (const QStringList& brains : { QStringList { "pbrain-test-random", "pbrain-korvane" },
             QStringList { "pbrain-korvane", "pbrain-test-random" } }) {
        SCOPED_TRACE(brains.join(' ').toStdString());
        TempDir home;
        // The ten-second move limit gives the real brain room to play, so the game should end by a
        // five or a tie.
        CliResult run = RunCli(QStringList { "game" } + brains
                + QStringList { "--opening", QString::number(opening), "--move-timeout", "10" },
            home.path());
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::string result = LastLine(run.out);
        // Only a five or a tie is accepted; a game cut short any other way fails here.
        EXPECT_TRUE(result.rfind("result: five ", 0) == 0 || result.rfind("result: tie ", 0) == 0)
            << result << "\n"
            << run.err;
        const std::vector<Move> stones = PrintedStones(run.out);
        // Having more stones than the opening shows that both brains played on after being told
        // it.
        ASSERT_GT(stones.size(), forced.size());
        // The first five printed stones must be the opening's cells, in order.
        EXPECT_EQ(std::vector<Move>(stones.begin(), stones.begin() + 5), forced);
        // The move count in the result must equal the number of printed stones, opening included.
        EXPECT_NE(result.find(" moves=" + std::to_string(stones.size())), std::string::npos)
            << result;
        // Every cell goes into a set, and insert's second is false for a repeat, which catches a
        // stone placed on a taken cell.
        std::set<std::pair<int, int>> cells;
        for (const Move& stone : stones)
            EXPECT_TRUE(cells.insert({ stone.x, stone.y }).second)
                << "a stone on a taken cell: " << stone.x << "," << stone.y;
    }
}

TEST(CliGameTest, GameOptionsReachTheGame)
{
    TempDir home;
    CliResult run = RunCli({ "game", "pbrain-test-instant", "pbrain-test-instant", "--opening", "2",
                               "--starts", "2", "--swap-marks" },
        home.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Side 2 starts; with swapped marks it plays "x".
    EXPECT_EQ(run.out.rfind("  1. x [10,10]\n  2. o [ 9, 9]\n", 0), 0u) << run.out;
}

} // namespace
} // namespace korvane::test

namespace korvane::test {
namespace {

TEST(CliTournamentTest, TournamentThenLoadReplayAndContinueOfTheFinishedFolder)
{
    TempDir home;
    // Three brains are listed with a blank line between them; the blank is skipped. That gives
    // three pairs, and at two games each, six games.
    WriteTextLines(home.file("List.cfg"),
        { "pbrain-test-instant", "", "pbrain-test-suggest", "pbrain-test-lf" });
    CliResult run = RunCli({ "tournament", "--games", "2", "--dir", "T" }, home.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(LastLine(run.out), "tournament finished: 6 games");
    // The last progress line numbers the sixth game, which pairs the second brain with the third.
    EXPECT_NE(run.out.find("[6/6] pbrain-test-suggest x pbrain-test-lf"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("ranking:\n   brain"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("errors+time-outs"), std::string::npos);
    // The state and a record file are kept under T, while settings stay unwritten without
    // --save-settings.
    EXPECT_TRUE(std::filesystem::exists(home.file("T/Brondel.trn")));
    EXPECT_TRUE(std::filesystem::exists(home.file("T/0203pbpb02.rec")));
    EXPECT_FALSE(std::filesystem::exists(home.file("Brondel.cfg")));

    // load, replay and continue each read the finished folder back.
    CliResult load = RunCli({ "load", "--dir", "T" }, home.path());
    EXPECT_EQ(load.exitCode, 0) << load.err;
    EXPECT_NE(load.out.find("cross table:"), std::string::npos);

    CliResult replay = RunCli({ "replay", "--dir", "T" }, home.path());
    EXPECT_EQ(replay.exitCode, 0) << replay.err;
    EXPECT_EQ(LastLine(replay.out), "tournament finished: 6 games");

    CliResult again = RunCli({ "continue", "--dir", "T", "--save-settings" }, home.path());
    EXPECT_EQ(again.exitCode, 0) << again.err;
    // Continuing a finished tournament plays nothing, but --save-settings still writes
    // Brondel.cfg.
    EXPECT_NE(again.err.find("finished already"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(home.file("Brondel.cfg"))) << "written when asked";

    // Continuing a folder that does not exist fails with code 2 and must not create that folder.
    CliResult missing = RunCli({ "continue", "--dir", "Nothing" }, home.path());
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_FALSE(std::filesystem::exists(home.file("Nothing")));
}

} // namespace
} // namespace korvane::test

namespace korvane::test {
namespace {

TEST(CliSignalTest, TerminationStopsTheBrainsAndKeepsTheSavedState)
{
    TempDir home;
    QProcess process;
    auto environment = QProcessEnvironment::systemEnvironment();
    // The built binaries come first on PATH, so the CLI finds the test brains by name.
    environment.insert("PATH", QString::fromStdString(BinDir()) + ":" + environment.value("PATH"));
    environment.insert("KORVANE_TEST_DELAY_MS", "50");
    process.setProcessEnvironment(environment);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QString::fromStdString(BinDir() + "/korvane-cli"),
        { "tournament", "--brains", "pbrain-test-slow,pbrain-test-slow", "--games", "50", "--home",
            QString::fromStdString(home.path()) });
    // The state file appearing shows that the tournament has started and saved. Half a second of
    // event pumping then lets games get under way before the signal is sent.
    ASSERT_TRUE(
        WaitUntil([&] { return std::filesystem::exists(home.file("Test/Brondel.trn")); }, 20000));
    PumpEvents(500);
    process.terminate();
    ASSERT_TRUE(process.waitForFinished(10000));
    // After termination, the CLI must exit with 130, leave no brain running, and keep a state file
    // that load still accepts.
    EXPECT_EQ(process.exitCode(), 130);
    EXPECT_EQ(ProcessesIn(home.path()), 0);
    CliResult load = RunCli({ "load" }, home.path());
    EXPECT_EQ(load.exitCode, 0) << load.err;
}

} // namespace
} // namespace korvane::test

namespace korvane::test {
namespace {

TEST(CliStartUpTest, WithRestartSetAPlainStartContinuesTheSavedTournament)
{
    TempDir home;
    // With Restart=1, a run with no arguments continues the tournament in Saved. When no state is
    // there, it reports this and still exits with 0.
    WriteTextLines(home.file("Brondel.cfg"), { "[General]", "Restart=1", "TournamentDir=Saved" });
    CliResult nothing = RunCli({}, home.path());
    EXPECT_EQ(nothing.exitCode, 0);
    EXPECT_NE(nothing.err.find("no saved tournament"), std::string::npos) << nothing.err;

    // A tournament stopped after its start: its state file holds the first pair before any game.
    EnsureDirectory(home.file("Saved"));
    // Three players at two games per pair make six games, all of which the restarted run plays.
    WriteTextLines(home.file("Saved/Brondel.trn"),
        { "[General]", "PCnt=3", "GCnt=2", "GamesPlayed=0", "GameFinished=1", "TournamentFinished=0", "[Hráč 1]",
            "Name=pbrain-test-instant", "[Hráč 2]", "Name=pbrain-test-lf", "[Hráč 3]", "Name=pbrain-test-crlf" });
    CliResult restarted = RunCli({}, home.path());
    EXPECT_EQ(restarted.exitCode, 0) << restarted.err;
    EXPECT_EQ(LastLine(restarted.out), "tournament finished: 6 games") << restarted.out;
    // A third plain run finds the tournament finished and plays nothing.
    CliResult again = RunCli({}, home.path());
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_NE(again.err.find("finished already"), std::string::npos) << again.err;
}

} // namespace
} // namespace korvane::test
