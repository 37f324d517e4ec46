// Tournaments of other leagues end to end through the headless organiser: board sizes from 5
// to 32 in the state file, the records, a replay and the page; openings files played both ways.

#include "controller/board_renderer.h"
#include "core/opening_notation.h"
#include "core/text_util.h"
#include "game/game_record.h"
#include "platform/ini_file.h"
#include "platform/text_file.h"
#include "support/cli_process.h"
#include "support/test_support.h"

#include <QStringList>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace korvane::test {
namespace {

    // Brain list entries made of one program name followed by an argument; both name the same
    // linked fixture.
    const std::string FillA = "pbrain-plan fill:0";
    const std::string FillB = "pbrain-plan fill:1";

    // Each test gets a fresh TempDir as the organiser's home, shared by its helpers below.
    class LeagueCliTest : public ::testing::Test {
    protected:
        void SetUp() override
        {
            // Links the built fixture into the home folder under the name pbrain-plan that FillA
            // and FillB begin with.
            std::filesystem::create_symlink(BinDir() + "/fixture-pbrain_plan", home.file("pbrain-plan"));
        }

        void WriteBrainList(const std::vector<std::string>& brains)
        {
            // One brain per line with CRLF endings; binary mode keeps the endings unchanged on
            // every platform.
            std::ofstream list(home.file("List.cfg"), std::ios::binary);
            for (const std::string& brain : brains)
                list << brain << "\r\n";
        }

        std::vector<std::string> Lines(const std::string& name)
        {
            std::vector<std::string> lines;
            ReadTextLines(home.file(name), lines);
            return lines;
        }

        // The stones of a record, without the think times.
        std::vector<Move> RecordStones(const std::string& folder, int game)
        {
            std::vector<Move> stones;
            // The first two numbers are the brains' positions in List.cfg, here 0 and 1 for FillA
            // and FillB.
            const auto lines = Lines(folder + "/" + RecordFileName(0, 1, FillA, FillB, game));
            // The first two lines of a record are skipped, as are lines that ParseMoveLine
            // rejects; t receives the think time and is dropped.
            for (std::size_t i = 2; i < lines.size(); ++i) {
                std::int8_t x = -1, y = -1;
                std::int32_t t = 0;
                if (ParseMoveLine(lines[i], x, y, t))
                    stones.push_back(Move { x, y });
            }
            return stones;
        }

        TempDir home;
    };

    TEST_F(LeagueCliTest, BoardSizesFromFiveToThirtyTwoPlaySaveReplayAndPublish)
    {
        WriteBrainList({ FillA, FillB });
        // 5 and 32 are the ends of the accepted range; the refusal test shows that 4 and 33 fail.
        for (int size : { 5, 15, 19, 32 }) {
            SCOPED_TRACE(size);
            const QString dir = QString("Size%1").arg(size);
            const std::string folder = dir.toStdString();
            const CliResult run = RunCli({ "tournament", "--games", "2", "--dir", dir, "--board-size",
                                             QString::number(size), "--html" },
                home.path());
            ASSERT_EQ(run.exitCode, 0) << run.err;
            EXPECT_NE(run.out.find("tournament finished: 2 games"), std::string::npos) << run.out;
            const auto state = Lines(folder + "/Brondel.trn");
            // The board size must be saved in the state file as a whole line.
            EXPECT_NE(std::find(state.begin(), state.end(), "BoardSize=" + std::to_string(size)), state.end());
            // Two fill brains never make five: each game fills the whole board.
            for (int game : { 1, 2 }) {
                const std::vector<Move> stones = RecordStones(folder, game);
                // For example, 5 gives 25 stones and 32 gives 1024.
                EXPECT_EQ(int(stones.size()), size * size);
                for (const Move& stone : stones)
                    EXPECT_TRUE(stone.x >= 0 && stone.x < size && stone.y >= 0 && stone.y < size);
            }
            const CliResult replay = RunCli({ "replay", "--dir", dir }, home.path());
            ASSERT_EQ(replay.exitCode, 0) << replay.err;
            // Replay rebuilds the results from the saved folder, and its final tables must match
            // the ones the live run printed.
            EXPECT_EQ(FinalTables(replay.out), FinalTables(run.out));
            ASSERT_EQ(LastLine(run.out).rfind("page: ", 0), 0u) << run.out;
            // The last output line is "page: " followed by the page's path; substr(6) removes that
            // six-character prefix.
            const std::string page = ReadBytes(LastLine(run.out).substr(6));
            // No --rule is given, so the page must name the freestyle rule with the chosen size,
            // for example "19 x 19 freestyle".
            EXPECT_NE(page.find(StrFormat("%d x %d freestyle", size, size)), std::string::npos) << page;
        }
    }

    // A saved tournament before its first game; its board and rule in the state file and the
    // rules file when they are not 20 x 20 freestyle, as the organiser writes them.
    void WriteFreshTournament(const TempDir& home, const std::string& folder, const std::string& leagueKeys)
    {
        EnsureDirectory(home.file(folder));
        // Zero games played, the last game marked finished and the tournament not finished: the
        // state of a saved tournament before its first game. leagueKeys goes into both files.
        WriteFileAtomically(home.file(folder + "/Brondel.trn"),
            "[General]\r\nPCnt=2\r\nGCnt=2\r\nGamesPlayed=0\r\nGameFinished=1\r\nTournamentFinished=0\r\n"
                + leagueKeys + "[Hr\xE1\xE8 1]\r\nName=" + FillA + "\r\n[Hr\xE1\xE8 2]\r\nName=" + FillB + "\r\n");
        // With an empty leagueKeys, neither file names a board or rule; the Older case expects
        // such a tournament to play on 20.
        WriteFileAtomically(home.file(folder + "/Rules.cfg"),
            "[Rules]\r\nMoveTimeout=30\r\nTolerance=1000\r\nGameTimeout=off\r\nMemory=off\r\nGames=2\r\n"
                + leagueKeys);
    }

    TEST_F(LeagueCliTest, AContinuePlaysOnTheBoardAndRuleTheTournamentStartedWith)
    {
        // The organiser's own league for new tournaments is another one: a continue ignores it.
        std::ofstream(home.file("Brondel.cfg"), std::ios::binary) << "[General]\r\nBoardSize=17\r\nRule=renju\r\n";
        // Each case gives a folder, the keys written into both files, and the board size the
        // continue must keep.
        const struct {
            std::string folder, keys;
            int size;
        } cases[] = {
            { "Kept5", "BoardSize=5\r\nRule=freestyle\r\n", 5 },
            { "Kept15", "BoardSize=15\r\nRule=standard\r\n", 15 },
            { "Kept19", "BoardSize=19\r\nRule=standard\r\n", 19 },
            { "Kept32", "BoardSize=32\r\nRule=freestyle\r\n", 32 },
            // A tournament saved before boards could change size.
            { "Older", "", 20 },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.folder);
            WriteFreshTournament(home, c.folder, c.keys);
            const QString dir = QString::fromStdString(c.folder);
            // Even with --change-rules, a continue that asks for another size is refused with
            // status 2 and a message naming both sizes.
            const CliResult other = RunCli({ "continue", "--dir", dir, "--board-size", "17", "--change-rules" }, home.path());
            EXPECT_EQ(other.exitCode, 2);
            EXPECT_NE(other.err.find(StrFormat("--board-size asks for a board size of 17, but the tournament keeps %d", c.size)),
                std::string::npos)
                << other.err;
            EXPECT_NE(other.err.find("board size and rule stay those it started with"), std::string::npos);
            // A plain continue must then play both games, each filling the kept board.
            const CliResult run = RunCli({ "continue", "--dir", dir }, home.path());
            ASSERT_EQ(run.exitCode, 0) << run.err;
            for (int game : { 1, 2 })
                EXPECT_EQ(int(RecordStones(c.folder, game).size()), c.size * c.size);
            // Neither the refused run nor the home folder's BoardSize=17 may write 17 into the
            // tournament's rules file.
            EXPECT_EQ(ReadBytes(home.file(c.folder + "/Rules.cfg")).find("BoardSize=17"), std::string::npos);
        }
        // The two files of a tournament that disagree on its board stop it before any game.
        WriteFreshTournament(home, "Torn", "");
        // Only Rules.cfg names a league here, while the state file has none, so the two files
        // disagree.
        WriteFileAtomically(home.file("Torn/Rules.cfg"), "[Rules]\r\nBoardSize=15\r\nRule=standard\r\n");
        const CliResult torn = RunCli({ "continue", "--dir", "Torn" }, home.path());
        EXPECT_NE(torn.exitCode, 0);
        EXPECT_NE(torn.err.find("Rules.cfg keeps 15 x 15 standard, but the state file 20 x 20 freestyle"), std::string::npos)
            << torn.err;
        // No record of game 1 exists, which shows that no game began.
        EXPECT_FALSE(std::filesystem::exists(home.file("Torn/" + RecordFileName(0, 1, FillA, FillB, 1))));
    }

    TEST_F(LeagueCliTest, ABrainThatRefusesTheBoardLosesItsGamesAtTheStartAndTheOthersPlayOn)
    {
        // The engine's test brains play only on 20 x 20 and say so to any other START.
        WriteBrainList({ FillA, FillB, "pbrain-test-instant" });
        // Three brains make three pairs of two games. pbrain-test-instant is in two of those
        // pairs, so it refuses four times, and each refusal is counted below.
        const CliResult run = RunCli(
            { "tournament", "--games", "2", "--dir", "T", "--board-size", "15", "--rule", "standard" }, home.path());
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::string reason = "Brain error at start: \"ERROR only a board of size 20 is supported\"";
        const std::string refusal = "(error: pbrain-test-instant " + reason + ")";
        std::size_t refusals = 0;
        // Counts every occurrence, searching again from one character past each match.
        for (std::size_t at = run.out.find(refusal); at != std::string::npos; at = run.out.find(refusal, at + 1))
            ++refusals;
        // The four refusals are the four games of pbrain-test-instant.
        EXPECT_EQ(refusals, 4u) << run.out;
        EXPECT_NE(ReadBytes(home.file("T/Brondel.err")).find(" error: " + reason + ")"), std::string::npos);
        // The two fill brains play their match on the whole 15 x 15 board.
        for (int game : { 1, 2 })
            EXPECT_EQ(RecordStones("T", game).size(), 225u);
        IniFile state(home.file("T/Brondel.trn"));
        ASSERT_TRUE(state.Load());
        // pbrain-test-instant is third in the list, so its counters are under player 3.
        EXPECT_EQ(state.ReadInteger("Hráč 3", "ErrCount", -1), 4);
        // The dialogue beside FillA's first game against pbrain-test-instant must show the START
        // with the chosen size and the rule value sent for --rule standard.
        const std::string dialogue = ReadBytes(home.file("T/" + RecordFileName(0, 2, FillA, "pbrain-test-instant", 1) + ".log"));
        EXPECT_NE(dialogue.find(" > START 15"), std::string::npos) << dialogue;
        EXPECT_NE(dialogue.find(" > INFO rule 1"), std::string::npos) << dialogue;
        // The picture of the board beside each error is of the 15 x 15 board (a PNG's width and
        // height stand big-endian in its header).
        int pictures = 0;
        for (const auto& entry : std::filesystem::directory_iterator(home.file("T"))) {
            if (entry.path().extension() != ".png")
                continue;
            ++pictures;
            const std::string png = ReadBytes(entry.path().string());
            ASSERT_GE(png.size(), 24u);
            // Reads four bytes starting at the given position as one unsigned big-endian number.
            const auto bigEndian = [&png](int at) {
                return (std::uint8_t(png[at]) << 24) | (std::uint8_t(png[at + 1]) << 16)
                    | (std::uint8_t(png[at + 2]) << 8) | std::uint8_t(png[at + 3]);
            };
            // In a PNG, the width is at byte 16 and the height at byte 20, after the 8-byte
            // signature and the header chunk's length and type.
            EXPECT_EQ(bigEndian(16), BoardPixelWidthFor(15));
            EXPECT_EQ(bigEndian(20), BoardPixelHeightFor(15));
        }
        // One picture for each of the four refusals.
        EXPECT_EQ(pictures, 4);
    }

    TEST_F(LeagueCliTest, WrongLeaguesAndFileBrainsAreRefusedBeforeAnythingStarts)
    {
        // filetest-instant makes List.cfg hold a file brain, which only the last case is about.
        WriteBrainList({ FillA, "filetest-instant" });
        struct Case {
            QStringList args;
            const char* message;
        };
        // 33 and 4 lie just outside the accepted range, caro is not a known rule, and 15 x 15
        // renju is refused only because of the file brain.
        const std::vector<Case> cases {
            { { "tournament", "--board-size", "33" }, "bad value for --board-size" },
            { { "tournament", "--board-size", "4" }, "bad value for --board-size" },
            { { "tournament", "--rule", "caro" }, "bad value for --rule" },
            { { "tournament", "--rule", "renju", "--board-size", "15" },
                "'filetest-instant' is a file brain: file brains play only 20 x 20 freestyle, not 15 x 15 renju" },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.message);
            const CliResult run = RunCli(c.args + QStringList { "--dir", "Refused" }, home.path());
            EXPECT_EQ(run.exitCode, 2);
            EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
            // No state file means the organiser refused before saving anything.
            EXPECT_FALSE(std::filesystem::exists(home.file("Refused/Brondel.trn")));
        }
    }

    TEST_F(LeagueCliTest, EachOpeningIsPlayedByThePairFromBothSides)
    {
        WriteBrainList({ FillA, FillB });
        // The first line gives stones as offsets from the centre: on a 15 x 15 board, 0,0 becomes
        // 7,7, 1,-1 becomes 8,6 and 2,1 becomes 9,8. The bracket line gives points as they stand,
        // and the blank line counts as no opening.
        std::ofstream(home.file("openings.txt"), std::ios::binary) << "0,0, 1,-1, 2,1\r\n\r\n[3,3][4,4][3,5]\r\n";
        const CliResult run = RunCli({ "tournament", "--games", "4", "--dir", "Paired", "--board-size", "15",
                                         "--rule", "renju", "--openings", home.file("openings.txt").c_str() },
            home.path());
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE(run.out.find("[opening 2]"), std::string::npos) << run.out;
        const std::vector<std::vector<Move>> openings { { { 7, 7 }, { 8, 6 }, { 9, 8 } }, { { 3, 3 }, { 4, 4 }, { 3, 5 } } };
        for (int game = 1; game <= 4; ++game) {
            SCOPED_TRACE(game);
            const std::vector<Move> stones = RecordStones("Paired", game);
            ASSERT_GE(stones.size(), 3u);
            // Openings are taken in order, one per pair of games: games 1 and 2 get opening 0, and
            // games 3 and 4 get opening 1.
            EXPECT_EQ(std::vector<Move>(stones.begin(), stones.begin() + 3), openings[(game - 1) / 2]);
        }
        const auto saved = Lines("Paired/Openings.txt");
        // The copy kept in the tournament folder holds the two openings without the blank line.
        EXPECT_EQ(saved.size(), 2u);
        const auto state = Lines("Paired/Brondel.trn");
        EXPECT_NE(std::find(state.begin(), state.end(), "OpeningsOrder=sequential"), state.end());
        EXPECT_NE(std::find(state.begin(), state.end(), "Rule=renju"), state.end());
    }

    TEST_F(LeagueCliTest, TheSameSeedPlaysTheSameOpeningsInTheSameOrder)
    {
        WriteBrainList({ FillA, FillB });
        std::ofstream openings(home.file("openings.txt"), std::ios::binary);
        // Six openings of two stones each, one per game of the run below.
        for (int i = 0; i < 6; ++i)
            openings << StrFormat("h8 i%d\n", i + 1);
        openings.close();
        std::vector<std::vector<Move>> firsts[2];
        for (int run = 0; run < 2; ++run) {
            const QString dir = QString("Seeded%1").arg(run);
            const CliResult result = RunCli({ "tournament", "--games", "6", "--dir", dir, "--board-size", "15",
                                                "--openings", home.file("openings.txt").c_str(), "--openings-order",
                                                "random", "--seed", "7", "--openings-symmetry" },
                home.path());
            ASSERT_EQ(result.exitCode, 0) << result.err;
            for (int game = 1; game <= 6; ++game) {
                const std::vector<Move> stones = RecordStones(dir.toStdString(), game);
                // Keeps each game's first two stones, which are the opening after any symmetry was
                // applied.
                firsts[run].emplace_back(stones.begin(), stones.begin() + 2);
            }
        }
        // With seed 7, both runs must choose the same openings, in the same order and with the
        // same symmetry.
        EXPECT_EQ(firsts[0], firsts[1]);
        // Indices are zero-based here: games 1 and 2 are indices 0 and 1, and so on.
        for (int game = 0; game < 6; game += 2)
            EXPECT_EQ(firsts[0][game], firsts[0][game + 1]) << "games 2k-1 and 2k share their opening";
    }

    TEST_F(LeagueCliTest, ABadOpeningsLineIsRefusedWithItsNumber)
    {
        WriteBrainList({ FillA, FillB });
        std::ofstream(home.file("openings.txt"), std::ios::binary) << "0,0, 1,1\n[7,7][7,7]\n";
        const CliResult run = RunCli({ "tournament", "--dir", "Bad", "--board-size", "15", "--openings",
                                         home.file("openings.txt").c_str() },
            home.path());
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find("openings.txt line 2: stone 2 [7,7] repeats a point"), std::string::npos) << run.err;
        // A bad openings file stops the tournament before a state file is written.
        EXPECT_FALSE(std::filesystem::exists(home.file("Bad/Brondel.trn")));
    }

} // namespace
} // namespace korvane::test
