/*
 * Turns game records into SGF and back. MakeSgfGame and SgfGameOfRecord build an SgfGame from a
 * GameRecord, SgfText writes it out, and ParseSgf reads it back or fails with a reason. The tests
 * check the header, the escaping of names, the coordinates, the time comment on each move and
 * which seat plays black.
 */
#include "game/sgf.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

GameRecord RecordOf(std::vector<RecordedMove> moves)
{
    GameRecord record;
    // The names end in ']' and '\\' so that escaping is exercised, and both must come back
    // unchanged.
    record.SetNames("pbrain-a]", "pbrain-b\\");
    for (const RecordedMove& m : moves)
        record.Add(m.x, m.y, m.timeMs);
    return record;
}

TEST(Sgf, AGameReadsBackWithItsSidesOpeningMovesAndTimes)
{
    const GameRecord record
        = RecordOf({ { 9, 9, 0 }, { 10, 10, 0 }, { 0, 19, 12 }, { 19, 0, 345 }, { 5, 7, 1 } });
    GameOutcome outcome;
    outcome.kind = GameOutcome::Kind::Timeout;
    outcome.winner = 1;
    // The second seat started: it is black; the first seat won on time as white.
    const SgfGame game = MakeSgfGame(record, 2, 2, outcome);
    const std::string text = SgfText(game);
    // rfind with position 0 matches only at the start of the text. Inside values, ']' and '\\' get
    // a backslash in front, as PB and PW show.
    EXPECT_EQ(text.rfind("(;GM[4]FF[4]CA[UTF-8]AP[Korvane]SZ[20]PB[pbrain-b\\\\]PW[pbrain-a\\]]RE["
                         "W+T]RU[freestyle]",
                  0),
        0u)
        << text;
    // Coordinates are letters counted from 'a', x first: (9,9) is jj and (0,19) is at. The first
    // two moves are marked as the opening instead of carrying a time.
    EXPECT_NE(
        text.find(";B[jj]C[opening];W[kk]C[opening];B[at]C[12 ms];W[ta]C[345 ms];B[fh]C[1 ms]"),
        std::string::npos)
        << text;
    std::string error;
    const auto back = ParseSgf(text, error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->black, "pbrain-b\\");
    EXPECT_EQ(back->white, "pbrain-a]");
    EXPECT_EQ(back->result, "W+T");
    EXPECT_EQ(back->rule, "freestyle");
    EXPECT_EQ(back->openingStones, 2);
    ASSERT_EQ(back->moves.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(back->moves[i].x, record.Moves()[i].x);
        EXPECT_EQ(back->moves[i].y, record.Moves()[i].y);
        EXPECT_EQ(back->moves[i].timeMs, record.Moves()[i].timeMs);
    }
}

TEST(Sgf, AGameFromItsRecordAloneFindsItsFiveOrDraw)
{
    std::vector<RecordedMove> moves;
    for (int i = 0; i < 5; ++i) {
        // Black, who moves first, fills row 3 from x = 3 to 7, while white's four stones on row 10
        // fall between them. Black's fifth stone is therefore the ninth and last move.
        moves.push_back({ 3 + i, 3, 0 }); // black's diagonal-free row
        if (i < 4)
            moves.push_back({ 3 + i, 10, 0 });
    }
    // Game 2 of a match: the second seat started and made the five.
    SgfGame game = SgfGameOfRecord(RecordOf(moves), 2);
    EXPECT_EQ(game.black, "pbrain-b\\");
    EXPECT_EQ(game.result, "B+");
    // Dropping the last move leaves four in a row, so there is no five and the result is empty.
    // With seat 1 starting, black is pbrain-a].
    moves.pop_back();
    game = SgfGameOfRecord(RecordOf(moves), 1);
    EXPECT_EQ(game.black, "pbrain-a]");
    EXPECT_EQ(game.result, "");
}

TEST(Sgf, WhatIsNoGameIsRefusedWithItsReason)
{
    // Each case breaks one rule; for example, "pp" is x = 15, which is off a 15-wide board whose
    // columns run 0 to 14.
    const std::pair<const char*, const char*> cases[] = {
        { "GM[4]", "does not start with '('" },
        { "(;GM[4]SZ[20];B[jj];B[kk])", "out of turn" },
        { "(;GM[4]SZ[15];B[pp])", "not on the board" },
        { "(;GM[4]SZ[20];B[jj]", "not closed" },
        { "(;GM[4]PB[open", "unclosed value" },
        { "(;GM[4]SZ[99])", "board size" },
    };
    for (const auto& [text, reason] : cases) {
        std::string error;
        EXPECT_FALSE(ParseSgf(text, error)) << text;
        EXPECT_NE(error.find(reason), std::string::npos) << text << ": " << error;
    }
}

} // namespace
} // namespace korvane
