#include "book/source_export.h"
#include "platform/text_file.h"
#include "support/model_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace korvane::test {
namespace {

// The owner lays stones on row 5 and makes five with its 7th; Slow plays along row 19 and never
// makes five; Fast makes five on row 0 with its 5th stone.
const std::string Owner = Plan("5,5;7,5;9,5;11,5;13,5;6,5;8,5");
const std::string Slow = Plan("0,19;2,19;4,19;6,19;8,19;10,19;12,19");
const std::string Fast = Plan("0,0;1,0;2,0;3,0;4,0");

std::string GoldenPath(const std::string& name)
{
    return std::string(KORVANE_BOOK_GOLDEN_DIR) + "/" + name;
}

// Compares a file with its golden copy; KORVANE_UPDATE_GOLDEN=1 writes the copy instead.
void ExpectGolden(const std::string& path, const std::string& golden)
{
    const std::string bytes = ReadBytes(path);
    ASSERT_FALSE(bytes.empty()) << path;
    if (std::getenv("KORVANE_UPDATE_GOLDEN")) {
        WriteFileAtomically(GoldenPath(golden), bytes);
        return;
    }
    EXPECT_EQ(bytes, ReadBytes(GoldenPath(golden))) << golden;
}

class BookTournament : public ModelTest {
protected:
    std::string OwnerFile(const char* extension)
    {
        return home.file(Owner + "/" + Owner + extension);
    }

    bool Play(bool bookMode)
    {
        std::filesystem::create_directory(home.file(Owner));
        TournamentSettings s = QuickSettings({ Owner, Slow, Fast }, 2);
        s.bookMode = bookMode;
        tournament->SetSettings(s);
        tournament->StartTournament();
        return WaitUntil([&] { return tournament->TournamentFinished; }, 60000);
    }
};

TEST_F(BookTournament, TheFirstBrainsGamesAreLearntIntoItsTwoBooks)
{
    ASSERT_TRUE(Play(true));
    OpeningBooks* books = tournament->Books();
    ASSERT_NE(books, nullptr);
    // Won as starter (6 entries) and lost as starter after 10 moves (4); won second (6) and lost
    // second after 9 moves (3). The pair without the owner teaches nothing.
    EXPECT_EQ(books->Book1.Count(), 10);
    EXPECT_EQ(books->Book2.Count(), 9);
    ExpectGolden(OwnerFile(".ob1"), "tournament.ob1");
    ExpectGolden(OwnerFile(".ob2"), "tournament.ob2");
    ExportSource(books->Book1, home.file(SourceFileName1));
    ExportSource(books->Book2, home.file(SourceFileName2));
    ExpectGolden(home.file(SourceFileName1), SourceFileName1);
    ExpectGolden(home.file(SourceFileName2), SourceFileName2);
    // What was saved is what the books hold.
    OpeningBook reread(OwnerFile(".ob1"));
    ASSERT_TRUE(reread.LoadFromFile());
    EXPECT_EQ(BookFileBytes(reread), BookFileBytes(books->Book1));
}

TEST_F(BookTournament, WithoutBookModeNothingIsLearnt)
{
    ASSERT_TRUE(Play(false));
    ASSERT_NE(tournament->Books(), nullptr);
    EXPECT_EQ(tournament->Books()->Book1.Count(), 0);
    EXPECT_FALSE(FileExists(OwnerFile(".ob1")));
    EXPECT_FALSE(FileExists(OwnerFile(".ob2")));
}

// Stopped after three games and continued by a new organiser (a closed window reopened, a
// korvane-cli continue), the tournament learns what an uninterrupted one learns.
TEST_F(BookTournament, AContinueByANewOrganiserLearnsTheRestAsTheStartDid)
{
    std::filesystem::create_directory(home.file(Owner));
    TournamentSettings s = QuickSettings({ Owner, Slow, Fast }, 2);
    s.bookMode = true;
    tournament->SetSettings(s);
    tournament->StartTournament();
    ASSERT_TRUE(WaitUntil([&] { return tournament->GamesDone() >= 3; }, 60000));
    tournament->Stop();
    ASSERT_FALSE(tournament->TournamentFinished);

    tournament.reset();
    game.reset();
    game = std::make_unique<Game>(*invoker, log);
    tournament = std::make_unique<Tournament>(*game);
    tournament->SetSettings(s);
    ASSERT_TRUE(tournament->LoadTournament());
    tournament->ContinueTournament();
    ASSERT_TRUE(WaitUntil([&] { return tournament->TournamentFinished; }, 60000));
    ExpectGolden(OwnerFile(".ob1"), "tournament.ob1");
    ExpectGolden(OwnerFile(".ob2"), "tournament.ob2");
}

TEST_F(BookTournament, ADamagedBookIsSetAsideAtStartAndLearningGoesOn)
{
    std::filesystem::create_directory(home.file(Owner));
    const std::string garbage("\x07\x00\x00\x00garbage", 11); // seven openings announced
    WriteFileAtomically(OwnerFile(".ob1"), garbage);
    ASSERT_TRUE(Play(true));
    EXPECT_EQ(ReadBytes(OwnerFile(".ob1.bad")), garbage);
    EXPECT_EQ(tournament->Books()->Book1.Count(), 10);
    bool logged = false;
    for (const std::string& line : log.TakeQueued())
        logged = logged
            || (line.find("is damaged") != std::string::npos
                && line.find(".ob1.bad") != std::string::npos);
    EXPECT_TRUE(logged);
}

} // namespace
} // namespace korvane::test
