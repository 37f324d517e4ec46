#include "book/book_merge.h"
#include "book/source_export.h"
#include "platform/clock.h"
#include "platform/text_file.h"
#include "support/fuzz_mutator.h"
#include "support/test_support.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <random>

namespace korvane::test {
namespace {

constexpr int BookFuzzRounds = 4000;

std::string Golden(const char* name)
{
    return ReadBytes(std::string(KORVANE_BOOK_GOLDEN_DIR) + "/" + name);
}

// A book that loaded is sound: in order, stones in their frames, and it saves to what it read.
void ExpectSound(OpeningBook& book, const std::string& bytes)
{
    for (int i = 1; i < book.Count(); ++i)
        ASSERT_LE(BookOrder(book[i - 1], book[i]), 0);
    for (const BookOpening& o : book)
        for (const SideStones* side : { &o.ownerStones, &o.opponentStones })
            for (const StoneCoord& c : *side)
                ASSERT_TRUE(c.X >= 0 && c.Y >= 0 && c.X <= o.frame.MaxX && c.Y <= o.frame.MaxY);
    ASSERT_EQ(BookFileBytes(book).size(), bytes.size());
    // The operations of the panel run on whatever a sound file holds.
    OpeningBook copy;
    for (const BookOpening& o : book)
        AddOrMerge(copy, o, MergeMode::KeepBetter);
    AdjustAll(copy, AdjustKindSecond, 8);
    BookSourceText(copy, "x.pas");
}

TEST(BookFuzz, MutatedFilesLoadWholeOrAreSetAsideWhole)
{
    const std::string seeds[] = { Golden("tournament.ob1"), Golden("tournament.ob2") };
    ASSERT_FALSE(seeds[0].empty());
    std::mt19937 random(20240615);
    TempDir dir;
    const std::string path = dir.file("f.ob1");
    const double start = HPNow();
    int loaded = 0;
    for (int round = 0; round < BookFuzzRounds; ++round) {
        ASSERT_LT((HPNow() - start) * 86400.0, FuzzGuardSeconds) << "round " << round;
        std::string bytes = seeds[round % 2];
        bytes = Mutate(bytes, random);
        ASSERT_TRUE(OverwriteFile(path, bytes));
        OpeningBook book(path);
        if (book.LoadFromFile()) {
            ++loaded;
            ExpectSound(book, bytes);
            continue;
        }
        SCOPED_TRACE(round);
        ASSERT_EQ(book.Count(), 0);
        ASSERT_FALSE(book.LoadError().empty());
        ASSERT_FALSE(FileExists(path));
        ASSERT_EQ(ReadBytes(path + ".bad"), bytes);
        std::filesystem::remove(path + ".bad");
    }
    // Both outcomes were met many times: the mutations reach past the checks and into them.
    EXPECT_GT(loaded, BookFuzzRounds / 20);
    EXPECT_LT(loaded, BookFuzzRounds - BookFuzzRounds / 20);
}

} // namespace
} // namespace korvane::test
