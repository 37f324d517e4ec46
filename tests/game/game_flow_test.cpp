/*
 * Checks the course of a game on the model: a forced opening placed for both sides, the protocol
 * files written as pipe brains move, and what a brain is told of the opening. It also covers
 * swapped marks, pausing and stopping. Play waits for a game's end, while Start returns at once
 * and the test then polls the recorder with WaitUntil and PumpEvents. ToldRecordTest links a
 * scripted fixture brain into the home folder and reads back the lines it received.
 */
#include "game/game_model_test.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace korvane::test {
namespace {

using Kind = GameOutcome::Kind;

using GameFlowTest = GameModelTest;

Move At(const PlacedStone& stone)
{
    // Drops the side and other fields so that a stone compares with an expected Move.
    return Move { stone.x, stone.y };
}

TEST_F(GameFlowTest, ForcedOpeningIsPlacedForBothSidesThenTheBrainsPlayOn)
{
    settings.tellPipeBrainsTheRecord = true;
    for (int startingSide : { 1, 2 }) {
        SCOPED_TRACE(startingSide);
        const std::size_t before = recorder.stones.size();
        GameStart start = Between("pbrain-test-instant", "pbrain-test-instant", startingSide);
        // Opening stones alternate from the starting side. 10,10 and 9,12 are that side's, and
        // 11,11 is the other's. The record writes 09 as 9.
        start.opening = "[10,10][11,11][09,12]";
        ASSERT_TRUE(Play(start));
        const std::vector<PlacedStone> stones(
            recorder.stones.begin() + long(before), recorder.stones.end());
        ASSERT_GT(stones.size(), 3u) << "the brains played on after the opening";
        // 3 minus a side gives the other side: 1 goes to 2, and 2 goes to 1.
        const int other = 3 - startingSide;
        EXPECT_EQ(At(stones[0]), (Move { 10, 10 }));
        EXPECT_EQ(stones[0].side, startingSide);
        EXPECT_EQ(At(stones[1]), (Move { 11, 11 }));
        EXPECT_EQ(stones[1].side, other);
        EXPECT_EQ(At(stones[2]), (Move { 9, 12 }));
        EXPECT_EQ(stones[2].side, startingSide);
        EXPECT_EQ(game->board[10][10].Mark, game->MarkOfSide(startingSide));
        EXPECT_EQ(game->board[11][11].Mark, game->MarkOfSide(other));
        // Told the opening's stones, neither brain answers one of them.
        EXPECT_EQ(Outcome().kind, Kind::Five) << Outcome().errorText;
        const auto lines = game->Record().Lines();
        ASSERT_GT(lines.size(), 5u);
        EXPECT_EQ(lines[2].rfind("10,10,", 0), 0u) << lines[2];
        EXPECT_EQ(lines[3].rfind("11,11,", 0), 0u) << lines[3];
        EXPECT_EQ(lines[4].rfind("9,12,", 0), 0u) << lines[4];
    }
}

// The file protocol's files follow a game of pipe brains in the home folder; in a folder of the
// run's own, which only file brains read, its moves leave them alone.
TEST_F(GameFlowTest, PipeBrainsMovesWriteTheProtocolFilesOnlyWhereOthersMayReadThem)
{
    const std::string runFolder = home.file("run");
    // The first pass leaves protocolDir empty and the second gives the run folder. Both read the
    // file from settings.ProtocolDir().
    for (const std::string& protocolDir : { std::string(), runFolder }) {
        SCOPED_TRACE(protocolDir);
        settings.protocolDir = protocolDir;
        ASSERT_TRUE(Play(Between("pbrain-test-instant", "pbrain-test-instant", 1)));
        ASSERT_EQ(Outcome().kind, Kind::Five) << Outcome().errorText;
        const std::string board = ReadBytes(JoinPath(settings.ProtocolDir(), "Plocha.dat"));
        // An x in Plocha.dat marks a written stone; one is expected only in the first pass.
        const bool stonesWritten = board.find('x') != std::string::npos;
        EXPECT_EQ(stonesWritten, protocolDir.empty()) << board;
    }
}

// A pipe brain that writes what it hears into received.txt and answers from script.txt, both in
// the home folder.
class ToldRecordTest : public GameFlowTest {
protected:
    void SetUp() override
    {
        GameFlowTest::SetUp();
        // Links the fixture binary into the home folder as pbrain-scripted, the name the tests
        // pass to Between.
        std::filesystem::create_symlink(
            BinDir() + "/fixture-scripted_brain", home.file("pbrain-scripted"));
        // Two script lines, each ending in the written characters \r\n and then a real newline.
        std::ofstream(home.file("script.txt"), std::ios::binary) << "OK\\r\\n\n5,5\\r\\n\n";
    }

    // The lines the scripted brain received, without their line ends.
    std::vector<std::string> Received()
    {
        std::vector<std::string> lines;
        std::ifstream file(home.file("received.txt"), std::ios::binary);
        for (std::string line; std::getline(file, line);) {
            // Drops a trailing carriage return so that CRLF lines compare equal to plain strings.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            lines.push_back(line);
        }
        return lines;
    }

    bool Received(const std::string& line)
    {
        const auto lines = Received();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

TEST_F(ToldRecordTest, BrainToldTheRecordGetsTheOpeningsStones)
{
    settings.tellPipeBrainsTheRecord = true;
    GameStart start = Between("pbrain-test-instant", "pbrain-scripted");
    start.opening = "[10,10][11,11][12,12]";
    Start(start);
    // Its scripted answer, then the other brain's answer to the whole position.
    ASSERT_TRUE(WaitUntil([&] { return recorder.stones.size() >= 5; }, 10000));
    game->Stop();
    const auto lines = Received();
    // If BOARD is absent, both searches return end and the assertion below fails.
    const auto board = std::find(lines.begin(), lines.end(), "BOARD");
    const auto done = std::find(board, lines.end(), "DONE");
    ASSERT_NE(done, lines.end());
    EXPECT_EQ(std::vector<std::string>(board, done + 1),
        (std::vector<std::string> { "BOARD", "10,10,2", "11,11,1", "12,12,2", "DONE" }));
    EXPECT_EQ(At(recorder.stones[3]), (Move { 5, 5 }));
    // The streamed front() is evaluated only when the expectation fails, that is, only when errors
    // is not empty.
    EXPECT_TRUE(recorder.errors.empty()) << recorder.errors.front();
}

TEST_F(ToldRecordTest, BrainNotToldTheRecordHearsOnlyTheLastStone)
{
    settings.tellPipeBrainsTheRecord = false;
    GameStart start = Between("pbrain-test-instant", "pbrain-scripted");
    start.opening = "[10,10][11,11][12,12]";
    Start(start);
    // Four stones: the three of the opening and the scripted answer.
    ASSERT_TRUE(WaitUntil([&] { return recorder.stones.size() >= 4; }, 10000));
    game->Stop();
    EXPECT_TRUE(Received("TURN 12,12"));
    EXPECT_FALSE(Received("BOARD"));
}

TEST_F(GameFlowTest, SwappedMarksGiveTheFirstSideTheCircles)
{
    settings.swapMarks = true;
    ASSERT_TRUE(Play(Between(Plan("3,10;4,10;5,10;6,10;7,10"), Plan("3,12;4,12;5,12;6,12;8,12"))));
    EXPECT_EQ(game->MarkOfSide(1), 2);
    EXPECT_EQ(game->MarkOfSide(2), 1);
    EXPECT_EQ(game->board[3][10].Mark, 2);
    EXPECT_EQ(game->board[3][12].Mark, 1);
    // The first stone belongs to side 1, which now carries mark 2.
    EXPECT_EQ(recorder.stones.front().mark, 2);
    EXPECT_EQ(Outcome().kind, Kind::Five);
    EXPECT_EQ(Outcome().winner, 1) << "the marks change, not the sides";
}

TEST_F(GameFlowTest, PauseHoldsTheNextMoveUntilContinue)
{
    // The slow brains wait this long on each think.
    ScopedEnv delay("KORVANE_TEST_DELAY_MS", "200");
    Start(Between("pbrain-test-slow", "pbrain-test-slow"));
    ASSERT_TRUE(WaitUntil([&] { return game->PlayerOf(1) && game->PlayerOf(1)->IsBusy(); }, 5000));
    game->SetPaused(true);
    ASSERT_TRUE(WaitUntil([&] { return recorder.pauses == 1; }, 5000))
        << "the move in progress finishes";
    EXPECT_TRUE(game->PausedAfterMove());
    const std::size_t stones = recorder.stones.size();
    EXPECT_GE(stones, 1u);
    // 600 ms is three of the slow brain's delays, time enough for a move if one were asked.
    PumpEvents(600);
    EXPECT_EQ(recorder.stones.size(), stones) << "the next side is not asked while paused";

    // Plays one move and then pauses again.
    game->ContinueAfterPause();
    ASSERT_TRUE(WaitUntil([&] { return recorder.pauses == 2; }, 5000))
        << "still paused after one move";
    EXPECT_EQ(recorder.stones.size(), stones + 1);

    game->SetPaused(false);
    EXPECT_FALSE(game->PausedAfterMove());
    EXPECT_TRUE(WaitUntil([&] { return recorder.stones.size() >= stones + 3; }, 5000));
    // Unpausing adds no further pause, so the count stays at 2.
    EXPECT_EQ(recorder.pauses, 2);
    game->Stop();
}

TEST_F(GameFlowTest, StopEndsTheGameWithoutAnotherStoneOrOutcome)
{
    Start(Between("pbrain-test-slow", "pbrain-test-hang"));
    ASSERT_TRUE(WaitUntil([&] { return game->PlayerOf(1) && game->PlayerOf(1)->IsBusy(); }, 5000));
    // Two processes run in the home folder, so both brains started before the stop.
    ASSERT_TRUE(WaitUntil([&] { return ProcessesIn(home.path()) == 2; }, 5000))
        << "both brains run";
    game->Stop();
    EXPECT_FALSE(game->Running());
    EXPECT_EQ(game->PlayerOf(1), nullptr);
    EXPECT_EQ(game->PlayerOf(2), nullptr);
    // The slow brain would have answered within this wait.
    PumpEvents(800);
    EXPECT_TRUE(recorder.stones.empty());
    EXPECT_TRUE(recorder.outcomes.empty());
    EXPECT_TRUE(WaitUntil([&] { return ProcessesIn(home.path()) == 0; }, 3000))
        << "a brain was left running";
}

} // namespace
} // namespace korvane::test
