/*
 * Checks the text and file handling used with file brains: the board, timeouts and side files
 * written for a brain, the command line that starts it, how its answer text is parsed, and how
 * answer files are written, read and cleared in any spelling. Each test builds its input in memory
 * or in a fresh temporary folder and compares exact bytes, so the "\r\n" line ends and the letter
 * case of file names are part of what is checked.
 */
#include "players/protocol_files.h"
#include "support/test_support.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace korvane {
namespace {

TEST(ProtocolFilesTest, BoardFileHasTwentyRowsOfTwentyCells)
{
    // Board {} value-initialises every cell, so an empty board gives twenty rows of twenty dashes.
    Board board {};
    const std::string emptyRow = std::string(20, '-') + "\r\n";
    std::string empty;
    for (int y = 0; y < 20; ++y)
        empty += emptyRow;
    EXPECT_EQ(BoardFileText(board), empty);

    // Indexed [x][y]: a stone at column 3 of the top row, another at column 0 of the last row.
    board[3][0].Mark = 1;
    board[0][19].Mark = 2;
    const std::string text = BoardFileText(board);
    // Each row is 20 cells plus "\r\n", that is 22 bytes, so 20 rows make 440 bytes.
    ASSERT_EQ(text.size(), 20u * 22u);
    EXPECT_EQ(text.substr(0, 22), "---x----------------\r\n");
    // Offset 19 * 22 = 418 is where the last row starts.
    EXPECT_EQ(text.substr(19 * 22), "o-------------------\r\n");
    // Rows 1 to 18 must match the empty board, so neither stone shows up in any other row.
    EXPECT_EQ(text.substr(22, 19 * 22 - 22), empty.substr(22, 19 * 22 - 22));
}

TEST(ProtocolFilesTest, TimeoutsAndSideFiles)
{
    // The largest int is written in full and a negative time keeps its sign.
    EXPECT_EQ(TimeoutsFileText(30, 2147483647), "30\r\n2147483647\r\n");
    EXPECT_EQ(TimeoutsFileText(5, -1250), "5\r\n-1250\r\n");
    // Side 1 is written as x and side 2 as o.
    EXPECT_EQ(SideFileText(1), "x\r\n");
    EXPECT_EQ(SideFileText(2), "o\r\n");
}

TEST(ProtocolFilesTest, CommandLineAddsExeUnlessTheNameHasIt)
{
    struct Case {
        const char* name;
        const char* params;
        const char* line;
    };
    // The name gets ".exe" only when it does not already contain it in some letter case, as
    // "my.exe.brain" shows. A space always follows the name, even when there are no parameters.
    const Case cases[] = {
        { "brain", "", "brain.exe " },
        { "Brain.EXE", "", "Brain.EXE " },
        { "my.exe.brain", "", "my.exe.brain " },
        { "sub/brain", "", "sub/brain.exe " },
        { "brain", "-d 3", "brain.exe -d 3" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileBrainCommandLine(c.name, c.params), c.line) << c.name;

    // A 300-character name is cut to 179 characters, and neither the suffix nor the space is left.
    const std::string line = FileBrainCommandLine(std::string(300, 'a'), "");
    EXPECT_EQ(line, std::string(179, 'a'));
}

TEST(ProtocolFilesTest, ParseMoveTextTable)
{
    struct Case {
        const char* text;
        bool ok;
        int x, y, t;
    };
    // Without a comma x and y keep what they held (7, 8 here).
    const Case cases[] = {
        { "10,10", true, 10, 10, 0 },
        { "10,10,523", true, 10, 10, 523 },
        { " -3, +4", true, -3, 4, 0 },
        { "$A,$13", true, 10, 19, 0 },
        { "127,-128", true, 127, -128, 0 },
        { "10,10,", false, -1, -1, 0 },
        { "10,10,x", false, -1, -1, 0 },
        { "10,10 ", false, -1, -1, 0 },
        { "10;10", false, 7, 8, 0 },
        { "10", false, 7, 8, 0 },
        { "", false, 7, 8, 0 },
        { "200,1", false, -1, -1, 0 },
        { "1,-129", false, -1, -1, 0 },
        { "a,1", false, -1, -1, 0 },
        { "1,2,3,4", false, -1, -1, 0 },
    };
    // A "$" prefix means hex, so "$A,$13" is 10,19. Numbers outside -128..127 are refused, as in
    // 200,1 and 1,-129. A failure after a comma sets x and y to -1.
    for (const Case& c : cases) {
        // Starting at 7 and 8 shows whether parsing left x and y alone, reset them or set them.
        int x = 7, y = 8, t = 0;
        EXPECT_EQ(ParseMoveText(c.text, x, y, t), c.ok) << c.text;
        EXPECT_EQ(x, c.x) << c.text;
        EXPECT_EQ(y, c.y) << c.text;
        // t is compared only for text that was accepted.
        if (c.ok) {
            EXPECT_EQ(t, c.t) << c.text;
        }
    }
}

TEST(ProtocolFilesTest, WriterReplacesTheFileAndLeavesNoTemporary)
{
    test::TempDir dir;
    // The second write replaces the first one instead of adding to it.
    WriteProtocolFile(dir.path(), SideFileName, "x\r\n");
    WriteProtocolFile(dir.path(), SideFileName, "o\r\n");
    EXPECT_EQ(test::ReadBytes(dir.file("Tah.dat")), "o\r\n");
    // The answer file of the same name in another case is a different file here.
    EXPECT_FALSE(std::filesystem::exists(dir.file("tah.dat")));
    // Exactly one entry in the folder means no temporary file from the write was left behind.
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path()))
        ++files;
    EXPECT_EQ(files, 1);
}

TEST(ProtocolFilesTest, WriterIgnoresAFolderItCannotWriteAndKeepsTheOldFile)
{
    test::TempDir dir;
    // The missing folder is not created, and the call returns without throwing.
    WriteProtocolFile(dir.path() + "/missing", BoardFileName, "x");
    EXPECT_FALSE(std::filesystem::exists(dir.file("missing")));

    // A folder in place of the file: the rename fails and the temporary goes away.
    std::filesystem::create_directory(dir.file("Plocha.dat"));
    WriteProtocolFile(dir.path(), BoardFileName, "x");
    // The folder is untouched, and the count below shows that the temporary file was removed.
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("Plocha.dat")));
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path()))
        ++files;
    EXPECT_EQ(files, 1);
}

} // namespace
} // namespace korvane

namespace korvane {
namespace {

// Binary mode keeps "\r\n" in the file as it is.
void Put(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Where file brains come from, "Tah.dat" and "tah.dat" are one file: the answer may be in any
// spelling, and the side file as the organiser wrote it is no answer.
TEST(BrainAnswerTest, AnswerIsReadFromAnySpellingAndAnUnchangedSideFileIsNone)
{
    struct Case {
        std::vector<std::pair<std::string, std::string>> files;
        std::string answer;
    };
    // A side file that still holds only x or o is no answer. An empty file is passed over. Only
    // the first line is returned, without its "\r\n". A name such as tah.dat.bak is not read.
    const Case cases[] = {
        { { { "Tah.dat", "x\r\n" } }, "" },
        { { { "Tah.dat", "o" } }, "" },
        { { { "Tah.dat", "10,10\r\n" } }, "10,10" },
        { { { "Tah.dat", "x\r\n" }, { "tah.dat", "3,4\r\nmore" } }, "3,4" },
        { { { "Tah.dat", "x\r\n" }, { "TAH.DAT", "5,6" } }, "5,6" },
        { { { "Tah.dat", "7,7\r\n" }, { "tah.dat", "" } }, "7,7" },
        { { { "tah.dat.bak", "1,1" } }, "" },
        { {}, "" },
    };
    for (const Case& c : cases) {
        // Each case gets its own folder, so one case's files never affect the next.
        test::TempDir dir;
        for (const auto& [name, bytes] : c.files)
            Put(dir.file(name), bytes);
        EXPECT_EQ(ReadBrainAnswer(dir.path()), c.answer) << c.files.size() << " files";
    }
}

TEST(BrainAnswerTest, OldAnswersGoBeforeTheRunAndTheSideFileStays)
{
    test::TempDir dir;
    for (const char* name : { "Tah.dat", "tah.dat", "TAH.dat", "msg.dat" })
        Put(dir.file(name), "1,1");
    // Every spelling of the answer file except "Tah.dat" is removed, and unrelated .dat files
    // stay.
    RemoveOldAnswers(dir.path());
    EXPECT_EQ(AnswerFiles(dir.path()), std::vector<std::string> { "Tah.dat" });
    EXPECT_TRUE(std::filesystem::exists(dir.file("msg.dat")));
}

// A 300 MB answer file: only the start of its first line is read.
TEST(BrainAnswerTest, AHugeAnswerFileIsReadOnlyUpToTheCap)
{
    test::TempDir dir;
    // 300 << 20 is 300 MiB, and resize_file fills the file with zero bytes.
    constexpr std::uintmax_t huge = 300u << 20;
    Put(dir.file("tah.dat"), "");
    std::filesystem::resize_file(dir.file("tah.dat"), huge);
    const std::string line = ReadBrainAnswer(dir.path());
    // With no line end in range, the read stops at MaxAnswerLine, and that text is not a move.
    EXPECT_EQ(line.size(), MaxAnswerLine);
    int x = 0, y = 0, t = 0;
    EXPECT_FALSE(ParseMoveText(line, x, y, t));

    // When the first line is short, the zero bytes after it are ignored and "7,8" comes back.
    Put(dir.file("tah.dat"), "7,8\r\n");
    std::filesystem::resize_file(dir.file("tah.dat"), huge);
    EXPECT_EQ(ReadBrainAnswer(dir.path()), "7,8");
}

} // namespace
} // namespace korvane
