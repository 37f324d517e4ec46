/*
 * Runs korvane-cli on a temporary home whose roster holds three plan brains, and checks the
 * opening books that book mode learns for the first of them. The fixture links the plan program
 * into the home folder, writes List.cfg and makes the owner's folder. Results are compared byte
 * for byte with golden books and exported units. The edRecFileName=Quota setting turns learning
 * on, and the tests cover its absence, other leagues, damaged books, unknown brains and parallel
 * play. After a tournament, the show, export, shrink and adjust commands run in turn on what it
 * learnt.
 */
#include "platform/text_file.h"
#include "support/cli_process.h"
#include "support/test_support.h"

#include <filesystem>
#include <map>
#include <gtest/gtest.h>

namespace korvane::test {
namespace {

// Plan brains of the books' golden tournament: the owner wins against Slow, loses against Fast.
const char* const Owner = "pbrain-plan moves:5,5;7,5;9,5;11,5;13,5;6,5;8,5";
const char* const Slow = "pbrain-plan moves:0,19;2,19;4,19;6,19;8,19;10,19;12,19";
const char* const Fast = "pbrain-plan moves:0,0;1,0;2,0;3,0;4,0";

// Golden files are read from KORVANE_BOOK_GOLDEN_DIR.
std::string Golden(const char* name)
{
    return ReadBytes(std::string(KORVANE_BOOK_GOLDEN_DIR) + "/" + name);
}

class CliBook : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every roster line starts with pbrain-plan, so all three brains run the fixture through
        // this one link.
        std::filesystem::create_symlink(
            BinDir() + "/fixture-pbrain_plan", home.file("pbrain-plan"));
        WriteTextLines(home.file("List.cfg"), { Owner, Slow, Fast });
        // The owner's folder is named after its whole roster line, moves included.
        std::filesystem::create_directory(home.file(Owner));
    }

    // Builds home/<line>/<line><extension>, where the books of the first brain are kept.
    std::string OwnerFile(const char* extension)
    {
        return home.file(std::string(Owner) + "/" + Owner + extension);
    }

    TempDir home;
};

TEST_F(CliBook, ATournamentInBookModeLearnsAsTheWindowDoesAndTheBooksArePruned)
{
    // The code word; without it the next test shows that nothing is learnt.
    WriteTextLines(home.file("Brondel.cfg"), { "[General]", "edRecFileName=Quota" });
    CliResult run = RunCli({ "tournament", "--games", "2", "--move-timeout", "5" }, home.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadBytes(OwnerFile(".ob1")), Golden("tournament.ob1"));
    EXPECT_EQ(ReadBytes(OwnerFile(".ob2")), Golden("tournament.ob2"));

    run = RunCli({ "book", "show" }, home.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find(": 10 openings\n12 20: 0 [ 8, 5]\n"), std::string::npos) << run.out;
    // The last line of show is a summary of both books.
    EXPECT_EQ(LastLine(run.out), "OB 10 + 9");

    run = RunCli({ "book", "export" }, home.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadBytes(home.file("Opennings_1.pas")), Golden("Opennings_1.pas"));
    EXPECT_EQ(ReadBytes(home.file("Opennings_2.pas")), Golden("Opennings_2.pas"));

    run = RunCli({ "book", "shrink" }, home.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Shrink keeps a numbered copy of the first book and leaves its contents equal to the golden
    // one here.
    EXPECT_TRUE(FileExists(OwnerFile(".ob1.1")));
    EXPECT_EQ(ReadBytes(OwnerFile(".ob1")), Golden("tournament.ob1"));

    // Level 8: the short entries go or are capped; every loss of Book1 below 8 stones goes.
    run = RunCli({ "book", "adjust", "--level", "8" }, home.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Unlike shrink, adjust changes the first book.
    EXPECT_NE(ReadBytes(OwnerFile(".ob1")), Golden("tournament.ob1"));
    // No line with " 0: 3 [" is left in the output.
    EXPECT_EQ(run.out.find(" 0: 3 ["), std::string::npos) << run.out;
}

TEST_F(CliBook, WithoutTheCodeWordNothingIsLearnt)
{
    CliResult run = RunCli({ "tournament", "--games", "2", "--move-timeout", "5" }, home.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_FALSE(FileExists(OwnerFile(".ob1")));
}

// The books keep no board size or rule: book mode is refused for any other league, before any
// game, and the books stay as they were.
TEST_F(CliBook, BookModeIsRefusedOutsideTwentyByTwentyFreestyle)
{
    WriteTextLines(home.file("Brondel.cfg"), { "[General]", "edRecFileName=Quota" });
    for (const QStringList& league : { QStringList { "--board-size", "15" }, QStringList { "--rule", "renju" } }) {
        SCOPED_TRACE(league.join(' ').toStdString());
        const CliResult run = RunCli(QStringList { "tournament", "--games", "2", "--dir", "Refused" } + league, home.path());
        // The refusal happens before any game, so no state file is written in Refused.
        EXPECT_EQ(run.exitCode, 2) << run.err;
        EXPECT_NE(run.err.find("Book mode learns only 20 x 20 freestyle games"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("without the book's code word"), std::string::npos) << run.err;
        EXPECT_FALSE(FileExists(home.file("Refused/Brondel.trn")));
        EXPECT_FALSE(FileExists(OwnerFile(".ob1")));
    }
}

TEST_F(CliBook, WrongInputAndDamagedBooksAreToldClearly)
{
    // An unknown book command is a usage error with exit 2.
    EXPECT_EQ(RunCli({ "book", "frobnicate" }, home.path()).exitCode, 2);
    TempDir empty;
    // A home without List.cfg has no first brain to own books.
    CliResult run = RunCli({ "book", "show" }, empty.path());
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("no first brain"), std::string::npos) << run.err;

    // Showing only looks: a damaged book is told, left in place, and the exit is not 0.
    const std::string damaged("\x02\x00\x00\x00", 4);
    // Four bytes that the book reader takes for damage.
    WriteFileAtomically(OwnerFile(".ob2"), damaged);
    run = RunCli({ "book", "show" }, home.path());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("is damaged"), std::string::npos) << run.err;
    EXPECT_EQ(ReadBytes(OwnerFile(".ob2")), damaged);
    // Show makes no .bad copy.
    EXPECT_FALSE(FileExists(OwnerFile(".ob2.bad")));
    // A command that sets it aside says so on standard error.
    run = RunCli({ "book", "adjust" }, home.path());
    EXPECT_NE(run.err.find("is damaged"), std::string::npos) << run.err;
    // Adjust sets the damaged book aside as .ob2.bad with the same bytes.
    EXPECT_EQ(ReadBytes(OwnerFile(".ob2.bad")), damaged);

    // A home folder that does not exist is a usage error.
    run = RunCli({ "book", "export" }, home.path() + "/none");
    EXPECT_EQ(run.exitCode, 2);
}

TEST_F(CliBook, ABrainWithoutBooksIsRefusedAndAnExportIsNeverEmptied)
{
    // Every book command refuses a brain without books with exit 1 and creates nothing for it.
    for (const char* command : { "show", "adjust", "shrink", "export" }) {
        SCOPED_TRACE(command);
        CliResult run = RunCli({ "book", QString::fromLatin1(command), "--brain", "pbrain-nobody" }, home.path());
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find("no books of pbrain-nobody in " + home.file("pbrain-nobody")), std::string::npos)
            << run.err;
        EXPECT_FALSE(FileExists(home.file("pbrain-nobody"))) << "nothing is made for a refused brain";
    }
    // A brain name that climbs out of the home folder is bad input, exit 2.
    EXPECT_EQ(RunCli({ "book", "show", "--brain", "../x" }, home.path()).exitCode, 2);

    // Book1 alone: its unit is exported, the empty Book2 leaves the unit there as it was.
    WriteFileAtomically(OwnerFile(".ob1"), Golden("tournament.ob1"));
    WriteFileAtomically(home.file("Opennings_2.pas"), "earlier export");
    CliResult run = RunCli({ "book", "export", "--brain", QString::fromUtf8(Owner) }, home.path());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadBytes(home.file("Opennings_1.pas")), Golden("Opennings_1.pas"));
    // An empty second book leaves the earlier export untouched and is reported on standard error.
    EXPECT_EQ(ReadBytes(home.file("Opennings_2.pas")), "earlier export");
    EXPECT_NE(run.err.find("has no openings"), std::string::npos) << run.err;
}

TEST(CliBookParallel, ParallelGamesAreLearntOnceByTheOrganiserAsWithoutThem)
{
    // The owner thinks a little, so the client is in before the organiser's first match ends.
    ScopedEnv delay("KORVANE_TEST_DELAY_MS", "40");
    // The owner is the slow test brain, so the client joins before the first match is over.
    const char* const owner = "pbrain-test-slow";
    std::map<std::string, std::string> books[2];
    for (const char* parallel : { "1", "2" }) {
        SCOPED_TRACE(parallel);
        TempDir home;
        WriteTextLines(home.file("List.cfg"), { owner, "pbrain-test-instant", "pbrain-korvane" });
        WriteTextLines(home.file("Brondel.cfg"), { "[General]", "edRecFileName=Quota" });
        // The books' folder is missing: the tournament makes it.
        CliResult run = RunCli({ "tournament", "--games", "2", "--parallel", parallel }, home.path());
        ASSERT_EQ(run.exitCode, 0) << run.err;
        int clientRecords = 0;
        // Records in a client-1 folder show that a client played; with --parallel 1 there must be
        // none.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(home.path()))
            clientRecords += entry.path().extension() == ".rec"
                && entry.path().parent_path().filename() == "client-1";
        EXPECT_EQ(clientRecords > 0, std::string(parallel) == "2") << "a client played a match";
        for (const char* extension : { ".ob1", ".ob2" }) {
            const std::string bytes
                = ReadBytes(home.file(std::string(owner) + "/" + owner + extension));
            EXPECT_GT(bytes.size(), 4u) << extension << " learnt";
            // Index 0 holds the books of the run with --parallel 1, index 1 those of the run with
            // --parallel 2.
            books[std::string(parallel) == "2"][extension] = bytes;
        }
    }
    // Both runs must learn byte-identical books for each extension.
    EXPECT_EQ(books[1], books[0]);
}

} // namespace
} // namespace korvane::test
