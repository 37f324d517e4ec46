/*
 * Exercises the opening-book geometry and merge rules. Symmetry maps one point under each of eight
 * transforms, and Normalize shifts an opening so its lowest stones sit five cells in from the
 * frame. Transform applies a symmetry and frames the stones anew, and AddOrMerge folds mirror
 * images and repeated next moves into one entry. Adjust, AdjustAll, Shrink and CleanBook are then
 * traced on small books built with MakeOpening and WithStones.
 */
#include "book/book_merge.h"
#include "book_test_util.h"
#include "platform/text_file.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <limits>

namespace korvane::test {
namespace {

using Points = std::vector<std::pair<int, int>>;

TEST(Symmetry, EachOfTheEightMapsAPointOfAnOblongFrame)
{
    // W = 4, H = 6: a frame that is not square shows any swap of the two extents.
    const std::pair<int, int> expected[9]
        = { {}, { 1, 2 }, { 3, 2 }, { 4, 1 }, { 4, 3 }, { 3, 4 }, { 1, 4 }, { 2, 3 }, { 2, 1 } };
    for (int k = 1; k <= 8; ++k) {
        const StoneCoord p = Symmetry(k, { 1, 2 }, 4, 6);
        EXPECT_EQ(std::make_pair(int(p.X), int(p.Y)), expected[k]) << "symmetry " << k;
    }
}

TEST(Normalize, FramesTheStonesFiveWideAndCutAtTheBoardsEdges)
{
    // Stones span x 10..12 and y 10..11, so the shift is 10 - 5 = 5 on both axes. (10, 10) becomes
    // (5, 5) and the next move (13, 12) becomes (8, 7). The frame ends five past the highest
    // shifted stone: 7 + 5 = 12 and 6 + 5 = 11.
    BookOpening middle = MakeOpening(0, 0, { { 10, 10 }, { 12, 11 } }, { { 11, 10 } }, 13, 12);
    Normalize(middle);
    EXPECT_EQ(middle.frame.MinX, 5);
    EXPECT_EQ(middle.frame.MinY, 5);
    EXPECT_EQ(middle.frame.MaxX, 12);
    EXPECT_EQ(middle.frame.MaxY, 11);
    EXPECT_EQ(middle.frame.MovesCount, 3);
    EXPECT_EQ(StonesOf(middle.ownerStones), (Points { { 7, 6 }, { 5, 5 } }));
    EXPECT_EQ(StonesOf(middle.opponentStones), (Points { { 6, 5 } }));
    EXPECT_EQ(std::make_pair(int(middle.nextMove.X), int(middle.nextMove.Y)), std::make_pair(8, 7));

    // On x the shift is 18 - 5 = 13. On y, 1 - 5 would fall below zero, so MinY stays 0 and the
    // stone keeps y = 1. MaxX stops at 6, one column past the shifted stone at x = 5, instead of
    // reaching 5 + 5.
    BookOpening corner = MakeOpening(0, 0, { { 18, 1 } }, {}, 17, 2);
    Normalize(corner);
    EXPECT_EQ(corner.frame.MinX, 13);
    EXPECT_EQ(corner.frame.MinY, 0);
    EXPECT_EQ(corner.frame.MaxX, 6);
    EXPECT_EQ(corner.frame.MaxY, 6);
    EXPECT_EQ(StonesOf(corner.ownerStones), (Points { { 5, 1 } }));
}

TEST(Transform, MapsStonesAndNextMoveThenFramesAnew)
{
    BookOpening o = MakeOpening(0, 0, { { 10, 10 }, { 12, 11 } }, { { 11, 10 } }, 13, 12);
    Normalize(o);
    Transform(o, 3); // (H - y, x) with H = 11
    EXPECT_EQ(o.symmetry, 3);
    // With MaxY = 11 the owner stone (7, 6) goes to (11 - 6, 7) = (5, 7) and the next move (8, 7)
    // goes to (4, 8). The frame's extents swap, giving MaxX 11 and MaxY 12.
    EXPECT_EQ(StonesOf(o.ownerStones), (Points { { 6, 5 }, { 5, 7 } }));
    EXPECT_EQ(StonesOf(o.opponentStones), (Points { { 6, 6 } }));
    EXPECT_EQ(std::make_pair(int(o.nextMove.X), int(o.nextMove.Y)), std::make_pair(4, 8));
    EXPECT_EQ(o.frame.MaxX, 11);
    EXPECT_EQ(o.frame.MaxY, 12);
    EXPECT_EQ(Clone(o).symmetry, 1);
}

// A position near the centre and its image under symmetry k of the whole board.
BookOpening BoardImage(int k)
{
    // Symmetry k of a 19 by 19 frame gives a congruent copy of the same four points for every k,
    // each with one win on its next move.
    auto map = [k](int x, int y) {
        const StoneCoord p = Symmetry(k, { std::int8_t(x), std::int8_t(y) }, 19, 19);
        return std::make_pair(int(p.X), int(p.Y));
    };
    const auto [a, b] = map(9, 9);
    const auto [c, d] = map(10, 11);
    const auto [e, f] = map(11, 10);
    const auto [g, h] = map(12, 12);
    return MakeOpening(0, 0, { { a, b }, { c, d } }, { { e, f } }, g, h, 1, 0);
}

TEST(AddOrMerge, EveryMirrorImageMergesIntoTheEntryFirstStored)
{
    OpeningBook book;
    // Each later image must be recognised through a symmetry and merged, adding its one win. The
    // count therefore stays 1 and wins reach 8, while the stones and symmetry 1 of the first entry
    // are kept.
    AddOrMerge(book, BoardImage(1), MergeMode::Accumulate);
    ASSERT_EQ(book.Count(), 1);
    const Points firstStones = StonesOf(book[0].ownerStones);
    for (int k = 2; k <= 8; ++k)
        AddOrMerge(book, BoardImage(k), MergeMode::Accumulate);
    ASSERT_EQ(book.Count(), 1);
    EXPECT_EQ(book[0].nextMove.wins, 8u);
    EXPECT_EQ(StonesOf(book[0].ownerStones), firstStones);
    EXPECT_EQ(book[0].symmetry, 1);
}

TEST(AddOrMerge, SameStonesWithAnotherNextMoveAreAnotherEntry)
{
    OpeningBook book;
    // The first two calls share stones and next move (11, 9), so 1:0 and 0:3 add up to 1:3. The
    // third has next move (7, 12) and so opens a second entry.
    AddOrMerge(
        book, MakeOpening(0, 0, { { 9, 9 } }, { { 10, 10 } }, 11, 9, 1, 0), MergeMode::Accumulate);
    AddOrMerge(
        book, MakeOpening(0, 0, { { 9, 9 } }, { { 10, 10 } }, 11, 9, 0, 3), MergeMode::Accumulate);
    AddOrMerge(
        book, MakeOpening(0, 0, { { 9, 9 } }, { { 10, 10 } }, 7, 12, 0, 3), MergeMode::Accumulate);
    ASSERT_EQ(book.Count(), 2);
    // The order of the two entries is not fixed here, so the merged one is picked as the entry
    // that is not the plain 0:3.
    const BookOpening& merged
        = book[book[0].nextMove.losses == 3 && book[0].nextMove.wins == 0 ? 1 : 0];
    EXPECT_EQ(merged.nextMove.wins, 1u);
    EXPECT_EQ(merged.nextMove.losses, 3u);
}

TEST(AddOrMerge, KeepBetterTakesTheBetterRatioAndANewWinWeighsTwenty)
{
    OpeningBook book;
    // A first entry with 3 wins is stored with 20 wins. A later 30:0 replaces it, and a 1:0 leaves
    // the 30 in place.
    AddOrMerge(book, MakeOpening(0, 0, { { 9, 9 } }, {}, 10, 9, 3, 0), MergeMode::KeepBetter);
    ASSERT_EQ(book.Count(), 1);
    EXPECT_EQ(book[0].nextMove.wins, 20u);
    AddOrMerge(book, MakeOpening(0, 0, { { 9, 9 } }, {}, 10, 9, 30, 0), MergeMode::KeepBetter);
    EXPECT_EQ(book[0].nextMove.wins, 30u);
    AddOrMerge(book, MakeOpening(0, 0, { { 9, 9 } }, {}, 10, 9, 1, 0), MergeMode::KeepBetter);
    EXPECT_EQ(book[0].nextMove.wins, 30u);
}

TEST(AddOrMerge, CountersStopAtTheirLargestValueInsteadOfWrapping)
{
    const std::uint32_t most = std::numeric_limits<std::uint32_t>::max();
    OpeningBook book;
    book.AddSorted(MakeOpening(12, 12, { { 5, 5 } }, {}, 6, 5, most - 1, most));
    AddOrMerge(book, MakeOpening(12, 12, { { 5, 5 } }, {}, 6, 5, 1, 3), MergeMode::Accumulate);
    // The first merge gives wins most - 1 + 1 = most, and losses most + 3 stop at most. This
    // second merge would pass the maximum on both counters and must leave them there.
    AddOrMerge(book, MakeOpening(12, 12, { { 5, 5 } }, {}, 6, 5, 1, 3), MergeMode::Accumulate);
    EXPECT_EQ(book[0].nextMove.wins, most);
    EXPECT_EQ(book[0].nextMove.losses, most);
    // Counters whose sum wraps round to 0 are still games played: the entry stays.
    book[0].nextMove.losses = 1;
    AdjustAll(book, AdjustKindSecond, 0);
    EXPECT_EQ(book.Count(), 1);
}

// One Adjust run: the kind, the starting wins v and losses l, the stone count and level passed in,
// and the expected wins and losses.
struct AdjustCase {
    int kind;
    std::uint32_t v, l;
    int stones, level;
    std::uint32_t wantV, wantL;
};

BookOpening WithStones(int stones, std::uint32_t v, std::uint32_t l)
{
    BookOpening o;
    // Even i goes to the owner and odd i to the opponent, all on the diagonal (i, i).
    for (int i = 0; i < stones; ++i)
        (i % 2 ? o.opponentStones : o.ownerStones).Add({ std::int8_t(i), std::int8_t(i) });
    o.frame.MovesCount = std::int8_t(stones);
    o.nextMove.wins = v;
    o.nextMove.losses = l;
    return o;
}

TEST(Adjust, KindsThreeAndFour)
{
    const AdjustCase cases[] = {
        { 3, 8, 1, 4, 8, 4, 0 }, // r = 4.5 rounds to even
        { 3, 6, 1, 4, 8, 4, 0 }, // r = 3.5 rounds to even
        { 3, 2, 0, 4, 8, 3, 0 }, // r = 3 is kept
        { 3, 1, 0, 4, 8, 0, 0 }, // r = 2 is too little
        { 3, 0, 5, 4, 8, 0, 0 },
        { 3, 100, 0, 4, 8, 20, 0 },
        { 3, 1, 0, 8, 8, 1, 0 }, // as many stones as the level: untouched
        { 4, 1, 100, 4, 8, 0, 0 }, // r = 2/101 < 1/30
        { 4, 1, 59, 4, 8, 1, 29 }, // r = 1/30 exactly stays; L >= V halves
        { 4, 0, 3, 4, 8, 0, 0 },
        { 4, 10, 7, 4, 8, 10, 1 }, // L < V quarters
        { 4, 5, 9, 4, 8, 5, 4 },
        { 4, 5, 9, 9, 8, 5, 9 },
    };
    // Adjust acts only when the stone count is below the level. Rows with 8 or 9 stones at level 8
    // come back unchanged.
    for (const AdjustCase& c : cases) {
        BookOpening o = WithStones(c.stones, c.v, c.l);
        Adjust(o, c.kind, c.level);
        EXPECT_EQ(o.nextMove.wins, c.wantV) << "kind " << c.kind << " " << c.v << ":" << c.l;
        EXPECT_EQ(o.nextMove.losses, c.wantL) << "kind " << c.kind << " " << c.v << ":" << c.l;
    }
}

TEST(Adjust, AdjustAllDeletesEntriesLeftWithoutGamesAtAnyStoneCount)
{
    OpeningBook book;
    // At level 8 only the 2- and 3-stone entries are adjusted. Every entry left at 0:0 is then
    // deleted, which includes the untouched 9-stone entry that started empty.
    book.AddSorted(WithStones(2, 1, 0)); // pruned to nothing
    book.AddSorted(WithStones(3, 9, 1)); // kept as 5:0
    book.AddSorted(WithStones(9, 0, 0)); // too many stones to adjust, but empty
    book.AddSorted(WithStones(10, 1, 0)); // too many stones: untouched
    AdjustAll(book, AdjustKindStarter, 8);
    ASSERT_EQ(book.Count(), 2);
    EXPECT_EQ(book[0].frame.MovesCount, 10);
    EXPECT_EQ(book[0].nextMove.wins, 1u);
    EXPECT_EQ(book[1].frame.MovesCount, 3);
    EXPECT_EQ(book[1].nextMove.wins, 5u);
}

TEST(Shrink, WritesACopyWithImagesMergedAndWinsAsTwenty)
{
    TempDir dir;
    OpeningBook book(dir.file("s.ob1"));
    // Two entries that are mirror images of each other, stored apart, and one other.
    book.AddSorted(MakeOpening(11, 10, { { 5, 5 } }, { { 6, 5 } }, 5, 6, 0, 3));
    // This is the mirror image of the entry above across x in a frame 11 wide: x goes to 11 - x,
    // so (5, 5) and (6, 5) swap and the next move (5, 6) goes to (6, 6).
    book.AddSorted(MakeOpening(11, 10, { { 6, 5 } }, { { 5, 5 } }, 6, 6, 1, 0));
    book.AddSorted(MakeOpening(10, 10, { { 5, 5 } }, {}, 4, 4, 5, 2));
    // Shrink leaves the book in memory as it was and writes the merged copy to the file name with
    // ".1" appended.
    ASSERT_TRUE(Shrink(book));
    EXPECT_EQ(book.Count(), 3);
    EXPECT_EQ(book[2].nextMove.wins, 5u);
    OpeningBook shrunk(book.FileName + ".1");
    ASSERT_TRUE(shrunk.LoadFromFile());
    ASSERT_EQ(shrunk.Count(), 2);
    // The image pair comes out as a single 1:0 entry. The 5:2 entry has its wins set to 20 and
    // keeps its 2 losses.
    EXPECT_EQ(shrunk[0].nextMove.wins, 1u);
    EXPECT_EQ(shrunk[0].nextMove.losses, 0u);
    EXPECT_EQ(shrunk[1].nextMove.wins, 20u);
    EXPECT_EQ(shrunk[1].nextMove.losses, 2u);
}

TEST(Clean, DeletesShortEntriesThatLostOnce)
{
    OpeningBook book;
    book.AddSorted(WithStones(2, 9, 1));
    book.AddSorted(WithStones(3, 9, 0));
    book.AddSorted(WithStones(8, 0, 4));
    // At level 8 the 2-stone entry with a loss is deleted. The 3-stone entry with no losses stays,
    // and so does the 8-stone entry, which is not below the level.
    CleanBook(book, 8);
    ASSERT_EQ(book.Count(), 2);
    EXPECT_EQ(book[0].frame.MovesCount, 8);
    EXPECT_EQ(book[1].frame.MovesCount, 3);
}

} // namespace
} // namespace korvane::test
