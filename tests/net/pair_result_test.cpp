/*
 * Tests the pair result record and the pair ledger. They cover the byte encoding of a PairResult
 * and its decoding, settling a match from the two LoseSums, adding one pair's stats to a
 * tournament player, the "i,j" pair message, and the log line. The ledger tests check that a
 * report is accepted only from the pair's holder and that a released holder's pair is dealt again.
 */
#include "net/pair_ledger.h"
#include "net/pair_result.h"

#include <cstring>
#include <gtest/gtest.h>

namespace korvane {
namespace {

// Each counter gets base plus its own offset from 1 to 11, so a test can find every field by its
// value. The two times get fractions that binary holds exactly.
PlayerStats SampleStats(int base)
{
    PlayerStats s;
    s.WinStart = base + 1;
    s.WinStartSum = base + 2;
    s.WinNotStart = base + 3;
    s.WinNotStartSum = base + 4;
    s.Lose = base + 5;
    s.LoseSum = base + 6;
    s.Tie = base + 7;
    s.MovesCount = base + 8;
    s.ErrCount = base + 9;
    s.TOCOunt = base + 10;
    s.GamesCount = base + 11;
    s.ThinkTime = 0.25 + base;
    s.MaxThink = 0.125 + base;
    return s;
}

// Reads four bytes from at as a little-endian signed integer. Byte 3 is shifted in first, so the
// bytes 01 00 00 00 give 1.
std::int32_t Int32At(const std::string& bytes, std::size_t at)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | std::uint8_t(bytes[at + i]);
    return std::int32_t(v);
}

TEST(PairResultTest, RecordIsLittleEndianWithFixedOffsetsAndItsGapsAreIgnored)
{
    PairResult result { 3, -2, SampleStats(0), SampleStats(100) };
    std::string bytes = EncodePairResult(result);
    ASSERT_EQ(bytes.size(), 136u);
    EXPECT_EQ(Int32At(bytes, 0), 3);
    EXPECT_EQ(Int32At(bytes, 4), -2);
    // Each player block is 64 bytes: eleven ints at 0..43, four unused bytes, ThinkTime at 48 and
    // MaxThink at 56. That puts the second block at 72 and the total at 8 + 2 * 64 = 136.
    for (int k = 0; k < 11; ++k) {
        EXPECT_EQ(Int32At(bytes, 8 + 4 * k), k + 1) << k;
        EXPECT_EQ(Int32At(bytes, 72 + 4 * k), 100 + k + 1) << k;
    }
    double think = 0;
    std::memcpy(&think, bytes.data() + 8 + 48, 8); // the build machine is little-endian
    EXPECT_EQ(think, 0.25);
    std::memcpy(&think, bytes.data() + 72 + 56, 8);
    EXPECT_EQ(think, 100.125);
    // Whatever a sender leaves in the gaps after GamesCount changes nothing.
    for (std::size_t gap : { 8 + 44, 72 + 44 })
        bytes.replace(gap, 4, "\xde\xad\xbe\xef");
    EXPECT_EQ(DecodePairResult(bytes), result);
    // A record one byte short must throw rather than be read past its end.
    EXPECT_THROW(DecodePairResult(bytes.substr(0, 135)), std::invalid_argument);
}

TEST(PairResultTest, MatchResultComesFromTheTwoLoseSumsAlone)
{
    struct Case {
        int lose1, lose2;
        int winStart1, lose1Match, tie1, winStart2, lose2Match, tie2;
    };
    // The side with the larger LoseSum gets Lose 1 and the other gets WinStart 1; for example, 3:1
    // gives the first player Lose 1 and the second WinStart 1. Equal sums give each side a Tie,
    // and WinNotStart ends at 0 in every case.
    for (const Case& c : { Case { 2, 2, 0, 0, 1, 0, 0, 1 }, Case { 3, 1, 0, 1, 0, 1, 0, 0 },
             Case { 0, 4, 1, 0, 0, 0, 1, 0 } }) {
        PairResult r { 0, 1, SampleStats(0), SampleStats(0) };
        r.first.LoseSum = c.lose1;
        r.second.LoseSum = c.lose2;
        SettleMatch(r);
        EXPECT_EQ(std::make_tuple(r.first.WinStart, r.first.Lose, r.first.Tie, r.first.WinNotStart),
            std::make_tuple(c.winStart1, c.lose1Match, c.tie1, 0))
            << c.lose1 << ":" << c.lose2;
        EXPECT_EQ(
            std::make_tuple(r.second.WinStart, r.second.Lose, r.second.Tie, r.second.WinNotStart),
            std::make_tuple(c.winStart2, c.lose2Match, c.tie2, 0))
            << c.lose1 << ":" << c.lose2;
        EXPECT_EQ(r.first.WinStartSum, 2); // the game counters stay as sent
    }
}

TEST(PairResultTest, AddedStatsSumAndKeepTheLongestThink)
{
    TournamentPlayer total("a");
    // Counts add, so MovesCount is 8 + 18, while MaxThink keeps the larger value, 0.125 over
    // 0.001.
    AddPairStats(total, PlayerOf(SampleStats(0)));
    PlayerStats second = SampleStats(10);
    second.MaxThink = 0.001;
    AddPairStats(total, PlayerOf(second));
    EXPECT_EQ(total.MovesCount, 8 + 18);
    EXPECT_EQ(total.GamesCount, 11 + 21);
    EXPECT_DOUBLE_EQ(total.ThinkTime, 0.25 + 10.25);
    EXPECT_DOUBLE_EQ(total.MaxThink, 0.125);
    EXPECT_EQ(total.Name, "a");
}

TEST(PairResultTest, PairMessages)
{
    EXPECT_EQ(PairMessage(0, 12), "0,12");
    EXPECT_EQ(ParsePairMessage("0,2"), std::make_pair(0, 2));
    EXPECT_EQ(ParsePairMessage("3,4"), std::make_pair(3, 4));
    // Rejected inputs are an empty string, no comma, a missing or non-numeric side, a third field
    // and another separator.
    for (const char* bad : { "", "12", "1,", ",2", "1,x", "a,2", "1,2,3", "1;2" })
        EXPECT_FALSE(ParsePairMessage(bad)) << bad;
}

TEST(PairResultTest, LogLineShowsTheCountsAndTheThinkTimeToTheMillisecond)
{
    PlayerStats s;
    s.WinStartSum = 3;
    s.WinNotStartSum = 2;
    s.LoseSum = 1;
    s.MovesCount = 57;
    // ThinkTime is held in days and printed in seconds rounded to milliseconds, so 1.23456 / 86400
    // shows as 1.235. A time of zero prints as a bare 0.
    s.ThinkTime = 1.23456 / 86400;
    EXPECT_EQ(PairResultLine("Snd", 4, s), "Snd  4  3+ 2: 1  57(1.235)");
    s.ThinkTime = 0;
    EXPECT_EQ(PairResultLine("Rcv", 12, s), "Rcv 12  3+ 2: 1  57(0)");
}

TEST(PairLedgerTest, APairIsTakenOnceFromItsHolderAndALostHoldersPairsComeBack)
{
    PairLedger ledger;
    ledger.Reset(4);
    ledger.Deal({ 0, 2 }, 1, "a");
    ledger.Deal({ 0, 3 }, 2, "b");
    // The pair was dealt to holder 1, so a report from holder 2 is refused, and a second report
    // from holder 1 is refused too.
    EXPECT_FALSE(ledger.TakeReport({ 0, 2 }, 2));
    EXPECT_TRUE(ledger.TakeReport({ 0, 2 }, 1));
    EXPECT_FALSE(ledger.TakeReport({ 0, 2 }, 1));
    EXPECT_TRUE(ledger.Unsettled());
    ledger.Release(2);
    EXPECT_FALSE(ledger.HoldsAny(2));
    // The released holder's pair {0,3} comes back first, ahead of {0,1}, which was never dealt.
    EXPECT_EQ(ledger.NextFree(), PairLedger::Work(0, 3));
    EXPECT_EQ(ledger.NextFree(), PairLedger::Work(0, 1));
    EXPECT_FALSE(ledger.Unsettled());
}

} // namespace
} // namespace korvane
