/*
 * Checks the export of a book as Pascal source. The text is a fixed unit head, then one block per
 * opening that rebuilds its fields and stones, then a fixed tail, all with CRLF line ends.
 * BookSourceText returns the text and ExportSource writes it to a path.
 */
#include "book/source_export.h"
#include "book_test_util.h"
#include "platform/text_file.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace korvane::test {
namespace {

std::string Head(const char* unit)
{
    // Only the unit line differs between books; the rest of the head is fixed text.
    return std::string(unit)
        + "\r\n\r\ninterface\r\n\r\nuses SysUtils,  Windows, Classes, Math, Opennings;\r\n\r\n"
          "procedure FillOpenning( ob : TOpenning_Book );\r\n\r\nimplementation\r\n\r\n"
          "procedure FillOpenning( ob : TOpenning_Book );\r\nvar\r\n  o : TOpenning;\r\nbegin\r\n";
}

int Occurrences(const std::string& text, const std::string& part)
{
    int n = 0;
    // Each search starts one past the last hit, so overlapping matches are counted too.
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

TEST(SourceExport, AnEmptyBookIsTheHeadAndTheTail)
{
    TempDir dir;
    const std::string path = dir.file("Opennings_1.pas");
    ExportSource(OpeningBook(), path);
    EXPECT_EQ(ReadBytes(path), Head("unit Opennings_1;") + "end;\r\n\r\nend.\r\n");
}

TEST(SourceExport, TheUnitIsNamedAfterAnyPartOfThePath)
{
    // The unit name comes from a path part, file or directory, that matches Opennings_ and a digit
    // in any letter case, and it is written in one casing. "Openings_1" lacks the double n and
    // falls back to Opennings_XXX.
    const std::pair<const char*, const char*> cases[] = {
        { "/home/x/Opennings_1.pas", "unit Opennings_1;" },
        { "/home/x/OPENNINGS_2.pas", "unit Opennings_2;" },
        { "/home/opennings_1/other.pas", "unit Opennings_1;" },
        { "/home/x/Openings_1.pas", "unit Opennings_XXX;" },
        { "/home/x/book.pas", "unit Opennings_XXX;" },
    };
    for (const auto& [path, unit] : cases)
        EXPECT_EQ(BookSourceText(OpeningBook(), path).substr(0, Head(unit).size()), Head(unit))
            << path;
}

TEST(SourceExport, AnOpeningRebuildsItsFieldsAndStones)
{
    OpeningBook book;
    // 3000000000 does not fit a signed 32-bit field, so it is written as 3000000000 - 4294967296 =
    // -1294967296. The next move (-1, -1) is written as is.
    book.AddSorted(
        MakeOpening(11, 12, { { 6, 5 } }, { { 5, 5 }, { 7, 7 } }, -1, -1, 3000000000u, 2));
    const std::string text = BookSourceText(book, "Opennings_2.pas");
    const std::string opening = "//*************************************************\r\n"
                                "  o:=Topenning.Create;\r\n"
                                "  with o do\r\n"
                                "    begin\r\n"
                                "      F.MaxX:=11;\r\n"
                                "      F.MaxY:=12;\r\n"
                                "      F.MovesCount:=3;\r\n"
                                "      OResult.X:=-1;\r\n"
                                "      OResult.Y:=-1;\r\n"
                                "      OResult.Victory:=-1294967296;\r\n"
                                "      OResult.Lose:=2;\r\n"
                                "      MyMoves.Add(TOCoord.Create(6,5));\r\n"
                                "      HisMoves.Add(TOCoord.Create(5,5));\r\n"
                                "      HisMoves.Add(TOCoord.Create(7,7));\r\n"
                                "    end;\r\n"
                                "  ob.Add(o);\r\n";
    EXPECT_EQ(text, Head("unit Opennings_2;") + opening + "end;\r\n\r\nend.\r\n");
    // One owner stone and two opponent stones give one more HisMoves line than MyMoves lines.
    EXPECT_EQ(Occurrences(text, "HisMoves.Add"), Occurrences(text, "MyMoves.Add") + 1);
}

TEST(SourceExport, AnUnwritablePathRaisesAndLeavesNothing)
{
    TempDir dir;
    // The directory "missing" does not exist, so the write fails with FileWriteError and no file
    // is left at the path.
    EXPECT_THROW(
        ExportSource(OpeningBook(), dir.file("missing/Opennings_1.pas")), FileWriteError);
    EXPECT_FALSE(FileExists(dir.file("missing/Opennings_1.pas")));
}

} // namespace
} // namespace korvane::test
