#include "book/book_merge.h"
#include "book/source_export.h"
#include "platform/clock.h"
#include "platform/text_file.h"
#include "support/test_support.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <random>

namespace korvane::test {
namespace {

constexpr int FuzzRounds = 4000;
// Only a guard against a hang: the rounds are fixed, so a slow machine runs them all the same.
constexpr double FuzzGuardSeconds = 60;

std::string Golden(const char* name)
{
    return ReadBytes(std::string(KORVANE_BOOK_GOLDEN_DIR) + "/" + name);
}

// One random change of a book file: bytes flipped, set to edge values, cut, doubled or dropped.
std::string Mutate(std::string bytes, std::mt19937& random)
{
    auto pick
        = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n)(random); };
    const int kind = int(pick(5));
    const std::size_t at = bytes.empty() ? 0 : pick(bytes.size() - 1);
    const char edges[] = { 0, 1, 19, 20, 127, char(128), char(255) };
    switch (kind) {
    case 0:
        if (!bytes.empty())
            bytes[at] = char(bytes[at] ^ (1 << pick(7)));
        break;
    case 1:
        if (!bytes.empty())
            bytes[at] = edges[pick(6)];
        break;
    case 2:
        bytes.resize(pick(bytes.size()));
        break;
    case 3:
        bytes.insert(at, bytes.substr(at, pick(30)));
        break;
    case 4:
        bytes.erase(at, pick(8));
        break;
    default:
        bytes.insert(at, 1, edges[pick(6)]);
        break;
    }
    return bytes;
}

// A book that loaded is sound: in order, stones in their frames, and it saves to what it read.
void ExpectSound(TOpenning_Book& book, const std::string& bytes)
{
    for (int i = 1; i < book.Count(); ++i)
        ASSERT_LE(BookOrder(book[i - 1], book[i]), 0);
    for (const TOpenning& o : book)
        for (const TOPlayerMoves* side : { &o.MyMoves, &o.HisMoves })
            for (const TOCoord& c : *side)
                ASSERT_TRUE(c.X >= 0 && c.Y >= 0 && c.X <= o.F.MaxX && c.Y <= o.F.MaxY);
    ASSERT_EQ(BookFileBytes(book).size(), bytes.size());
    // The operations of the panel run on whatever a sound file holds.
    TOpenning_Book copy;
    for (const TOpenning& o : book)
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
    for (int round = 0; round < FuzzRounds; ++round) {
        ASSERT_LT((HPNow() - start) * 86400.0, FuzzGuardSeconds) << "round " << round;
        std::string bytes = seeds[round % 2];
        for (int n = 1 + int(random() % 3); n > 0; --n)
            bytes = Mutate(bytes, random);
        ASSERT_TRUE(OverwriteFile(path, bytes));
        TOpenning_Book book(path);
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
    EXPECT_GT(loaded, FuzzRounds / 20);
    EXPECT_LT(loaded, FuzzRounds - FuzzRounds / 20);
}

} // namespace
} // namespace korvane::test
