#include "book/opening_books.h"
#include "book_test_util.h"
#include "platform/text_file.h"
#include "support/test_support.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace korvane::test {
namespace {

using Moves = std::vector<std::pair<int, int>>;

// The owner builds a five on row 5 with its 7th stone; the other side plays along row 19.
const Moves OwnerStones { { 5, 5 }, { 7, 5 }, { 9, 5 }, { 11, 5 }, { 13, 5 }, { 6, 5 }, { 8, 5 } };
const Moves OtherStones { { 0, 19 }, { 2, 19 }, { 4, 19 }, { 6, 19 }, { 8, 19 }, { 10, 19 },
    { 12, 19 } };

// The game's moves in playing order, cut after count moves.
Moves Game(bool ownerStarts, std::size_t count)
{
    Moves moves;
    for (std::size_t i = 0; moves.size() < count; ++i) {
        const Moves& first = ownerStarts ? OwnerStones : OtherStones;
        const Moves& second = ownerStarts ? OtherStones : OwnerStones;
        moves.push_back(first.at(i));
        if (moves.size() < count)
            moves.push_back(second.at(i));
    }
    return moves;
}

class BookLearning : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directory(home.file("owner")); }

    LearnReport Learn(bool ownerStarts, std::size_t moves, bool ownerWon, int played = 0)
    {
        return books.AddGameToBook(
            RecordLines(Game(ownerStarts, moves)), ownerStarts, ownerWon, played, settings);
    }

    std::vector<std::uint32_t> Counters(const OpeningBook& book, bool victory)
    {
        std::vector<std::uint32_t> values;
        // Deeper positions hold more stones and come first: read from the last entry.
        for (int i = book.Count() - 1; i >= 0; --i)
            values.push_back(victory ? book[i].nextMove.wins : book[i].nextMove.losses);
        return values;
    }

    TempDir home;
    OpeningBooks books { home.path(), "owner" };
    BookSettings settings;
};

TEST_F(BookLearning, AWinIsLearntAsSixPositionsAndSaved)
{
    const LearnReport report = Learn(true, 13, true);
    EXPECT_EQ(report.count1, 6);
    EXPECT_EQ(report.count2, 0);
    EXPECT_EQ(Counters(books.Book1, true), (std::vector<std::uint32_t> { 1, 20, 20, 20, 20, 20 }));
    EXPECT_EQ(Counters(books.Book1, false), (std::vector<std::uint32_t> { 0, 0, 0, 0, 0, 0 }));
    // The first position: one stone each, the owner's second stone as the next move.
    const BookOpening& first = books.Book1[5];
    EXPECT_EQ(StonesOf(first.ownerStones), (Moves { { 5, 5 } }));
    EXPECT_EQ(StonesOf(first.opponentStones), (Moves { { 0, 19 } }));
    EXPECT_EQ(std::make_pair(int(first.nextMove.X), int(first.nextMove.Y)), std::make_pair(7, 5));
    EXPECT_EQ(ReadBytes(books.Book1.FileName), BookFileBytes(books.Book1));
    EXPECT_EQ(books.Book1.FileName, home.file("owner/owner.ob1"));

    // The same game again adds 1 .. 6 to the same six entries.
    Learn(true, 13, true);
    EXPECT_EQ(Counters(books.Book1, true), (std::vector<std::uint32_t> { 2, 22, 23, 24, 25, 26 }));
}

TEST_F(BookLearning, ALossWeighsThreeToEight)
{
    Learn(true, 13, false);
    EXPECT_EQ(Counters(books.Book1, false), (std::vector<std::uint32_t> { 3, 4, 5, 6, 7, 8 }));
    EXPECT_EQ(Counters(books.Book1, true), (std::vector<std::uint32_t> { 0, 0, 0, 0, 0, 0 }));
}

TEST_F(BookLearning, AShortGameTeachesThePositionsItReachedAndIsSaved)
{
    const LearnReport report = Learn(true, 9, true);
    EXPECT_EQ(report.count1, 4);
    EXPECT_EQ(books.Book1.Count(), 4);
    EXPECT_EQ(ReadBytes(books.Book1.FileName), BookFileBytes(books.Book1));
    // Not one full position: nothing learnt, an empty book saved.
    Learn(false, 3, true);
    EXPECT_EQ(books.Book2.Count(), 0);
    EXPECT_EQ(ReadBytes(books.Book2.FileName), std::string(4, '\0'));
}

TEST_F(BookLearning, GamesTheOwnerPlaysSecondGoToTheSecondBook)
{
    const LearnReport report = Learn(false, 14, true);
    EXPECT_EQ(report.count1, 0);
    EXPECT_EQ(report.count2, 6);
    for (const BookOpening& o : books.Book2)
        EXPECT_EQ(o.opponentStones.Count(), o.ownerStones.Count() + 1);
    const BookOpening& first = books.Book2[5];
    EXPECT_EQ(first.frame.MovesCount, 3);
    EXPECT_EQ(std::make_pair(int(first.nextMove.X), int(first.nextMove.Y)), std::make_pair(7, 5));
    EXPECT_FALSE(std::filesystem::exists(books.Book1.FileName));
}

TEST_F(BookLearning, AutoAdjustRunsOneGameBeforeEachPeriodOnlyWhenSwitchedOn)
{
    Learn(true, 13, true);
    LearnReport report = Learn(true, 13, true, 699);
    EXPECT_EQ(report.gamesIntoShortPeriod, 699);
    EXPECT_EQ(report.gamesIntoLongPeriod, 699);
    EXPECT_EQ(books.Book1.Count(), 6); // switched off
    settings.autoAdjust = true;
    report = books.AutoAdjust(698, settings);
    EXPECT_EQ(books.Book1.Count(), 6);
    // Level 8: the positions of 2, 4 and 6 stones are adjusted; 2:0 (r = 3) stays as 3:0.
    books.AutoAdjust(1399, settings);
    EXPECT_EQ(Counters(books.Book1, true), (std::vector<std::uint32_t> { 3, 20, 20, 24, 25, 26 }));
    // The long period adjusts with the level raised by 2: now the 8 stones' entry is capped too
    // (and 3:0, r = 4, becomes 4:0).
    report = books.AutoAdjust(4899, settings);
    EXPECT_EQ(report.gamesIntoShortPeriod, 4899 % 700);
    EXPECT_EQ(report.gamesIntoLongPeriod, 4899);
    EXPECT_EQ(Counters(books.Book1, true), (std::vector<std::uint32_t> { 4, 20, 20, 20, 25, 26 }));
    EXPECT_EQ(ReadBytes(books.Book1.FileName), BookFileBytes(books.Book1));
}

TEST(BookListLine, ShowsStonesCountersAndNextMove)
{
    EXPECT_EQ(BookListLine(MakeOpening(10, 10, { { 5, 5 } }, {}, 6, 5, 1, 0)), " 1  1: 0 [ 6, 5]");
    EXPECT_EQ(BookListLine(MakeOpening(10, 10, { { 5, 5 } }, { { 4, 4 } }, -1, -1, 120, 3)),
        " 2 120: 3 [-1,-1]");
    EXPECT_EQ(BookCountsText(6, 0), "OB 6 + 0");
}

} // namespace
} // namespace korvane::test
