// The records a headless tournament writes are whole whatever is drawn, and a replay of them
// gives the tournament's own tables.

#include "core/board.h"
#include "core/evaluator.h"
#include "game/game_record.h"
#include "platform/text_file.h"
#include "support/cli_process.h"
#include "support/test_support.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace korvane::test {
namespace {

// Three brains make three pairs; at GamesPerPair games each, that is the six games that the
// tournament's last line reports.
const std::vector<std::string> Brains { "pbrain-test-instant", "pbrain-korvane", "pbrain-test-lf" };
constexpr int GamesPerPair = 2;

// A record is whole when it names both brains and its stones, played out on a board, fill
// distinct cells and end the game at its last stone: a five, or a full board.
void ExpectWholeRecord(const std::string& path, const std::string& first, const std::string& second)
{
    SCOPED_TRACE(path);
    std::vector<std::string> lines;
    ASSERT_TRUE(ReadTextLines(path, lines));
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], first);
    EXPECT_EQ(lines[1], second);
    // The board is replayed from empty, so each stone is checked against the stones before it.
    Board board {};
    bool ended = false;
    for (std::size_t i = 2; i < lines.size(); ++i) {
        std::int8_t x = -1, y = -1;
        std::int32_t t = -1;
        ASSERT_TRUE(ParseMoveLine(lines[i], x, y, t)) << lines[i];
        // Exactly two commas: a move line holds x, y and a time, and nothing more.
        ASSERT_EQ(std::count(lines[i].begin(), lines[i].end(), ','), 2) << lines[i];
        ASSERT_FALSE(ended) << "a stone after the game's end: " << lines[i];
        ASSERT_TRUE(IsFreeCell(board, x, y)) << lines[i];
        EXPECT_GE(t, 0);
        const StoneMark mark = StoneMark(1 + i % 2);
        // EvaluateCell reports whether this stone ends the game; any later line then fails the
        // ended check above.
        ended = EvaluateCell(board, x, y, mark, nullptr);
        board[x][y].Mark = mark;
    }
    // A game without a five must have filled the board: two name lines plus one line per cell.
    EXPECT_TRUE(ended || lines.size() == 2 + DefaultBoardSize * DefaultBoardSize) << "the record stops early";
}

void ExpectWholeRecords(const std::string& folder)
{
    // Each pair is taken once with p below q, and its records are found through RecordFileName
    // with the pair's indices, names and game number.
    for (int p = 0; p < int(Brains.size()); ++p)
        for (int q = p + 1; q < int(Brains.size()); ++q)
            for (int game = 1; game <= GamesPerPair; ++game)
                ExpectWholeRecord(folder + "/" + RecordFileName(p, q, Brains[p], Brains[q], game),
                    Brains[p], Brains[q]);
}

class CliRecordsTest : public ::testing::Test {
protected:
    // The evaluator's pattern tables are built once for the suite, before any EvaluateCell call.
    static void SetUpTestSuite() { BuildPatternTables(); }

    // drawing is the display option that sets how the run draws; it is passed last.
    CliResult Tournament(const QString& dir, const QString& drawing)
    {
        QStringList brains;
        for (const std::string& brain : Brains)
            brains << QString::fromStdString(brain);
        return RunCli({ "tournament", "--brains", brains.join(','), "--games",
                          QString::number(GamesPerPair), "--dir", dir, drawing },
            home.path());
    }

    TempDir home;
};

TEST_F(CliRecordsTest, WithoutPaintingTheRecordsAreWholeAndTheirReplayGivesTheSameTables)
{
    const CliResult run = Tournament("Plain", "--no-paint");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(LastLine(run.out), "tournament finished: 6 games");
    ExpectWholeRecords(home.file("Plain"));

    const CliResult replay = RunCli({ "replay", "--dir", "Plain" }, home.path());
    ASSERT_EQ(replay.exitCode, 0) << replay.err;
    EXPECT_EQ(LastLine(replay.out), "tournament finished: 6 games");
    ASSERT_FALSE(FinalTables(run.out).empty()) << run.out;
    // The replay must give the live run's final tables, compared as text. The non-empty check
    // stops two empty extracts from passing as equal.
    EXPECT_EQ(FinalTables(replay.out), FinalTables(run.out));
}

TEST_F(CliRecordsTest, InLightModeTheRecordsAreWhole)
{
    const CliResult run = Tournament("Light", "--light");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(LastLine(run.out), "tournament finished: 6 games");
    ExpectWholeRecords(home.file("Light"));
}

} // namespace
} // namespace korvane::test
