#include "platform/text_file.h"
#include "support/cli_process.h"
#include "support/test_support.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace korvane::test {
namespace {

// Plan brains of the books' golden tournament: the owner wins against Slow, loses against Fast.
const char* const Owner = "pbrain-plan moves:5,5;7,5;9,5;11,5;13,5;6,5;8,5";
const char* const Slow = "pbrain-plan moves:0,19;2,19;4,19;6,19;8,19;10,19;12,19";
const char* const Fast = "pbrain-plan moves:0,0;1,0;2,0;3,0;4,0";

std::string Golden(const char* name)
{
    return ReadBytes(std::string(KORVANE_BOOK_GOLDEN_DIR) + "/" + name);
}

class CliBook : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_symlink(
            BinDir() + "/fixture-pbrain_plan", home.file("pbrain-plan"));
        WriteTextLines(home.file("List.cfg"), { Owner, Slow, Fast });
        std::filesystem::create_directory(home.file(Owner));
    }

    std::string OwnerFile(const char* extension)
    {
        return home.file(std::string(Owner) + "/" + Owner + extension);
    }

    TempDir home;
};

TEST_F(CliBook, ATournamentInBookModeLearnsAsTheWindowDoesAndTheBooksArePruned)
{
    WriteTextLines(home.file("Brondel.cfg"), { "[General]", "edRecFileName=Quota" });
    CliResult run = RunCli({ "tournament", "--games", "2", "--move-timeout", "5" }, home.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadBytes(OwnerFile(".ob1")), Golden("tournament.ob1"));
    EXPECT_EQ(ReadBytes(OwnerFile(".ob2")), Golden("tournament.ob2"));

    run = RunCli({ "book", "show" }, home.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find(": 10 openings\n12 20: 0 [ 8, 5]\n"), std::string::npos) << run.out;
    EXPECT_EQ(LastLine(run.out), "OB 10 + 9");

    run = RunCli({ "book", "export" }, home.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadBytes(home.file("Opennings_1.pas")), Golden("Opennings_1.pas"));
    EXPECT_EQ(ReadBytes(home.file("Opennings_2.pas")), Golden("Opennings_2.pas"));

    run = RunCli({ "book", "shrink" }, home.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(FileExists(OwnerFile(".ob1.1")));
    EXPECT_EQ(ReadBytes(OwnerFile(".ob1")), Golden("tournament.ob1"));

    // Level 8: the short entries go or are capped; every loss of Book1 below 8 stones goes.
    run = RunCli({ "book", "adjust", "--level", "8" }, home.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(ReadBytes(OwnerFile(".ob1")), Golden("tournament.ob1"));
    EXPECT_EQ(run.out.find(" 0: 3 ["), std::string::npos) << run.out;
}

TEST_F(CliBook, WithoutTheCodeWordNothingIsLearnt)
{
    CliResult run = RunCli({ "tournament", "--games", "2", "--move-timeout", "5" }, home.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_FALSE(FileExists(OwnerFile(".ob1")));
}

TEST_F(CliBook, WrongInputAndDamagedBooksAreToldClearly)
{
    EXPECT_EQ(RunCli({ "book", "frobnicate" }, home.path()).exitCode, 2);
    TempDir empty;
    CliResult run = RunCli({ "book", "show" }, empty.path());
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("no first brain"), std::string::npos) << run.err;

    WriteFileAtomically(OwnerFile(".ob2"), std::string("\x02\x00\x00\x00", 4));
    run = RunCli({ "book", "show" }, home.path());
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.err.find("is damaged"), std::string::npos) << run.err;
    EXPECT_EQ(ReadBytes(OwnerFile(".ob2.bad")), std::string("\x02\x00\x00\x00", 4));

    // A book folder that does not exist: adjusting cannot save and says so.
    run = RunCli({ "book", "adjust", "--dir", "nobody" }, home.path());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("cannot write"), std::string::npos) << run.err;
    run = RunCli({ "book", "export" }, home.path() + "/none");
    EXPECT_EQ(run.exitCode, 2);
}

} // namespace
} // namespace korvane::test
