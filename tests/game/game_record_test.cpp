/*
 * Checks the game record and the counts in the outcome. ParseLine reads a record move line of x, y
 * and time into RecordLine. For a line it cannot read, RecordLine keeps -1 in every field. The
 * tests compare these values with the stones the recorder saw.
 */
#include "game/game_model_test.h"
#include "platform/clock.h"

#include <algorithm>
#include <array>

namespace korvane::test {
namespace {

using GameRecordTest = GameModelTest;

struct RecordLine {
    int x = -1;
    int y = -1;
    int t = -1;
};

RecordLine ParseLine(const std::string& line)
{
    std::int8_t x = -1, y = -1;
    std::int32_t t = -1;
    // A line with fewer than two commas, such as a brain name line, is left unparsed; otherwise
    // ParseMoveLine fills x, y and t.
    if (line.find(',') == line.rfind(',') || !ParseMoveLine(line, x, y, t))
        return {};
    return { x, y, t };
}

TEST_F(GameRecordTest, RecordHoldsTheNamesAndEveryMoveWhetherPaintedOrNot)
{
    const std::string first = Plan("3,10;4,10;5,10;6,10;7,10");
    const std::string second = Plan("3,12;4,12;5,12;6,12;8,12");
    const std::vector<Move> moves { { 3, 10 }, { 3, 12 }, { 4, 10 }, { 4, 12 }, { 5, 10 },
        { 5, 12 }, { 6, 10 }, { 6, 12 }, { 7, 10 } };
    // Three passes: painted, not painted, and not painted in light mode.
    for (auto [paint, light] : { std::pair { true, false }, { false, false }, { false, true } }) {
        SCOPED_TRACE(std::string(paint ? "painted" : "not painted") + (light ? ", light" : ""));
        settings.paint = paint;
        settings.light = light;
        // Drains the earlier log lines so that only this game's lines are checked below.
        log.TakeQueued();
        const std::size_t before = recorder.stones.size();
        ASSERT_TRUE(Play(Between(first, second)));
        const auto lines = game->Record().Lines();
        // Two name lines come first, then the nine moves of the two plans: five from the first
        // side and four from the second.
        ASSERT_EQ(lines.size(), moves.size() + 2);
        EXPECT_EQ(lines[0], first);
        EXPECT_EQ(lines[1], second);
        for (std::size_t i = 0; i < moves.size(); ++i) {
            const RecordLine line = ParseLine(lines[i + 2]);
            EXPECT_EQ(line.x, moves[i].x) << lines[i + 2];
            EXPECT_EQ(line.y, moves[i].y) << lines[i + 2];
            // The time in each move line must equal the stone's timeMs.
            EXPECT_EQ(line.t, recorder.stones[before + i].timeMs) << lines[i + 2];
            EXPECT_GE(line.t, 0);
        }
        const auto logged = log.TakeQueued();
        const bool gameLines = std::any_of(logged.begin(), logged.end(),
            [](const std::string& l) { return l.rfind("** GAME 1 START ", 0) == 0; });
        EXPECT_EQ(gameLines, !light) << "light mode logs no game lines";
    }
}

TEST_F(GameRecordTest, OutcomeCountsEachSidesMovesAndThinkTimes)
{
    ScopedEnv delay("KORVANE_TEST_DELAY_MS", "300");
    ASSERT_TRUE(Play(Between("pbrain-test-instant", "pbrain-test-slow"), 60000));
    const GameOutcome& outcome = Outcome();
    ASSERT_EQ(outcome.kind, GameOutcome::Kind::Five) << outcome.errorText;
    // Indexed by side. Slot 0 stays 0, and at() throws on any side outside 0 to 2.
    std::array<int, 3> stones {};
    for (const PlacedStone& stone : recorder.stones)
        ++stones.at(stone.side);
    EXPECT_EQ(outcome.sides[1].moves, stones[1]);
    EXPECT_EQ(outcome.sides[2].moves, stones[2]);
    EXPECT_EQ(stones[1] + stones[2], outcome.moves);
    for (int side : { 1, 2 }) {
        EXPECT_GT(outcome.sides[side].maxThink, 0) << side;
        EXPECT_LE(outcome.sides[side].maxThink, outcome.sides[side].thinkTime) << side;
    }
    EXPECT_NEAR(
        outcome.totalThinkTime, outcome.sides[1].thinkTime + outcome.sides[2].thinkTime, 1e-9);
    // Every think of the slow brain lasts its pause at least.
    EXPECT_GE(outcome.sides[2].maxThink * MsPerDay, 300);
    EXPECT_GE(outcome.sides[2].thinkTime * MsPerDay, 300.0 * stones[2]);
    const auto lines = game->Record().Lines();
    // Record index 2 holds side 1's first move, so from index 3 every second line is a move by
    // slow side 2.
    for (std::size_t i = 3; i < lines.size(); i += 2)
        EXPECT_GE(ParseLine(lines[i]).t, 300) << lines[i];
}

} // namespace
} // namespace korvane::test
