/*
 * Checks the opening book file: a four-byte count of openings, low byte first, followed by one
 * record per opening as OpeningBook::WriteOpening writes it. A one-opening book must save to exact
 * bytes and load back field by field. A missing file loads as an empty book with no error, and a
 * file in another order loads sorted. A damaged file is renamed aside as .bad, or .bad2 when that
 * name is taken, and the next save writes a fresh file. A failed save leaves the old file and no
 * other file behind.
 */
#include "book/opening_book.h"
#include "book_test_util.h"
#include "platform/text_file.h"
#include "support/test_support.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace korvane::test {
namespace {

using namespace std::string_literals;

// The expected hex of ExampleOpening's record, spelled out byte by byte so that any change in the
// record layout fails the test.
const char* const Example23
    = "0A 0A 01 06 05 01 00 00 00 00 00 00 00 01 00 00 00 05 05 00 00 00 00";

// A 10 by 10 frame with one own stone at 5,5 and no opposing stones; the next move is 6,5 with one
// win and no loss, as the first test reads back.
BookOpening ExampleOpening()
{
    return MakeOpening(10, 10, { { 5, 5 } }, {}, 6, 5, 1, 0);
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    WriteFileAtomically(path, bytes);
}

TEST(BookFile, TheSmallOpeningIsTwentyThreeBytesAndReadsBack)
{
    std::string record;
    OpeningBook::WriteOpening(record, ExampleOpening());
    EXPECT_EQ(Hex(record), Example23);

    TempDir dir;
    OpeningBook book(dir.file("b.ob1"));
    book.AddSorted(ExampleOpening());
    ASSERT_TRUE(book.SaveToFile());
    // The saved file is the count 1 in four bytes, followed by the same record.
    EXPECT_EQ(Hex(ReadBytes(book.FileName)), std::string("01 00 00 00 ") + Example23);

    OpeningBook loaded(book.FileName);
    ASSERT_TRUE(loaded.LoadFromFile());
    ASSERT_EQ(loaded.Count(), 1);
    const BookOpening& o = loaded[0];
    EXPECT_EQ(o.frame.MaxX, 10);
    EXPECT_EQ(o.frame.MaxY, 10);
    EXPECT_EQ(o.frame.MovesCount, 1);
    EXPECT_EQ(StonesOf(o.ownerStones), (std::vector<std::pair<int, int>> { { 5, 5 } }));
    EXPECT_EQ(o.opponentStones.Count(), 0);
    EXPECT_EQ(o.nextMove.X, 6);
    EXPECT_EQ(o.nextMove.Y, 5);
    EXPECT_EQ(o.nextMove.wins, 1u);
    EXPECT_EQ(o.nextMove.losses, 0u);
    // The loaded book turns into exactly the bytes of the file, so loading and then saving changes
    // nothing.
    EXPECT_EQ(BookFileBytes(loaded), ReadBytes(book.FileName));
}

TEST(BookFile, AnEmptyBookIsFourZeroBytesAndAMissingFileAnEmptyBook)
{
    TempDir dir;
    OpeningBook book(dir.file("e.ob2"));
    // A missing file fails to load but sets no error, unlike a damaged file, whose error names the
    // file.
    EXPECT_FALSE(book.LoadFromFile());
    EXPECT_EQ(book.LoadError(), "");
    ASSERT_TRUE(book.SaveToFile());
    EXPECT_EQ(Hex(ReadBytes(book.FileName)), "00 00 00 00");
    EXPECT_TRUE(book.LoadFromFile());
    EXPECT_EQ(book.Count(), 0);
}

TEST(BookFile, AFileInAnotherOrderLoadsInBookOrder)
{
    // Fewer stones sort after more; within a count, the next move descending.
    const BookOpening small = MakeOpening(11, 10, { { 5, 5 } }, {}, 6, 5, 1, 0);
    const BookOpening large = MakeOpening(11, 11, { { 5, 5 } }, { { 6, 6 } }, 7, 7, 0, 3);
    const BookOpening other = MakeOpening(11, 10, { { 5, 5 } }, {}, 4, 5, 2, 0);
    std::string bytes = "\x03\x00\x00\x00"s;
    for (const BookOpening* o : { &other, &small, &large })
        OpeningBook::WriteOpening(bytes, *o);
    TempDir dir;
    WriteBytes(dir.file("o.ob1"), bytes);
    OpeningBook book(dir.file("o.ob1"));
    ASSERT_TRUE(book.LoadFromFile());
    ASSERT_EQ(book.Count(), 3);
    // large holds two stones, so it comes first even though it was written last; small comes
    // before other because its next move's X, 6, is above 4.
    EXPECT_EQ(book[0].frame.MovesCount, 2);
    EXPECT_EQ(book[1].nextMove.X, 6);
    EXPECT_EQ(book[2].nextMove.X, 4);
}

// A label for SCOPED_TRACE and the whole content written to the book file.
struct DamagedCase {
    const char* what;
    std::string bytes;
};

std::string ExampleFile()
{
    // The count 1 and then the example record: the same bytes SaveToFile wrote in the first test.
    return "\x01\x00\x00\x00"s + [] {
        std::string r;
        OpeningBook::WriteOpening(r, ExampleOpening());
        return r;
    }();
}

std::vector<DamagedCase> DamagedFiles()
{
    const std::string good = ExampleFile();
    std::string manyStones = good;
    // Each offset adds 4 to skip the file's count, so it indexes into the record.
    manyStones[4 + 13] = char(129); // 129 own stones
    std::string negative = good;
    negative[4 + 13 + 3] = char(0x80); // a negative own count
    std::string offFrame = good;
    offFrame[4 + 17] = 11; // a stone at 11,5 in a frame of 10
    std::string belowFrame = good;
    belowFrame[4 + 18] = char(-1);
    std::string tooMany = good;
    tooMany[0] = 2; // two announced, one there
    std::string huge = good;
    // With byte 0 still 1, the count reads 0x7F000001, which is 2130706433.
    huge[3] = 0x7F; // two thousand million announced
    return {
        { "cut inside the count", good.substr(0, 3) },
        { "cut inside an opening", good.substr(0, 20) },
        { "cut inside the stones", good.substr(0, good.size() - 5) },
        { "more openings announced than there are", tooMany },
        { "an absurd opening count", huge },
        { "a negative opening count", "\xFF\xFF\xFF\xFF"s },
        { "more than 128 stones", manyStones },
        { "a negative stone count", negative },
        { "a stone right of its frame", offFrame },
        { "a stone above its frame", belowFrame },
        { "bytes after the last opening", good + "\x00"s },
    };
}

TEST(BookFile, ADamagedFileIsSetAsideWholeAndNeverOverwritten)
{
    for (const DamagedCase& c : DamagedFiles()) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir.file("d.ob1");
        WriteBytes(path, c.bytes);
        OpeningBook book(path);
        EXPECT_FALSE(book.LoadFromFile());
        EXPECT_EQ(book.Count(), 0);
        EXPECT_NE(book.LoadError().find(path), std::string::npos) << book.LoadError();
        EXPECT_NE(book.LoadError().find("d.ob1.bad"), std::string::npos) << book.LoadError();
        EXPECT_EQ(ReadBytes(path + ".bad"), c.bytes);
        // The next save writes a fresh book beside the one set aside.
        book.AddSorted(ExampleOpening());
        EXPECT_TRUE(book.SaveToFile());
        EXPECT_EQ(ReadBytes(path), ExampleFile());
        EXPECT_EQ(ReadBytes(path + ".bad"), c.bytes);
    }
}

TEST(BookFile, ASecondDamagedFileDoesNotReplaceTheFirstSetAside)
{
    TempDir dir;
    const std::string path = dir.file("d.ob2");
    WriteBytes(path, "\x05"s);
    OpeningBook book(path);
    EXPECT_FALSE(book.LoadFromFile());
    WriteBytes(path, "\x06\x00"s);
    EXPECT_FALSE(book.LoadFromFile());
    EXPECT_EQ(ReadBytes(path + ".bad"), "\x05"s);
    // The second damaged file gets the next free name, .bad2, and .bad keeps the first file's
    // bytes.
    EXPECT_EQ(ReadBytes(path + ".bad2"), "\x06\x00"s);
}

TEST(BookFile, AFailedSaveLeavesTheOldFileAndNoTemporaryOne)
{
    TempDir dir;
    OpeningBook missingFolder(dir.file("nowhere/x.ob1"));
    EXPECT_FALSE(missingFolder.SaveToFile());
    // The failed save does not create the missing folder.
    EXPECT_FALSE(std::filesystem::exists(dir.file("nowhere")));

    // A list too long for the file's signed count is refused before anything is written.
    const std::string path = dir.file("long.ob1");
    WriteBytes(path, ExampleFile());
    OpeningBook book(path);
    ASSERT_TRUE(book.LoadFromFile());
    // The loop runs MaxStonesPerSide + 1 times, putting the opposing side one stone past the
    // limit.
    for (int i = 0; i <= MaxStonesPerSide; ++i)
        book[0].opponentStones.Add({ 1, 1 });
    EXPECT_FALSE(book.SaveToFile());
    EXPECT_EQ(ReadBytes(path), ExampleFile());
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path()))
        ++files;
    // Only long.ob1 is left in the folder, so the refused save left no temporary file.
    EXPECT_EQ(files, 1);
}

} // namespace
} // namespace korvane::test
