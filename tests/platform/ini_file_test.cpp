/*
 * Tests IniFile, an in-memory profile of sections and keys that keeps the file's own lines, loads
 * and saves CP1250 bytes with CRLF line ends, and reads typed values with defaults. Tests built
 * with the path "unused" never touch the disk and check the result through Text, while the fixture
 * gives the others a temporary folder. A write replaces a value in place or adds it to its
 * section, and a new section goes at the end. A read returns the default whenever the value is
 * missing or does not parse as the type asked for.
 */
#include "platform/ini_file.h"
#include "platform/codepage.h"
#include "platform/text_file.h"
#include "support/test_support.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace korvane {
namespace {

class IniFileTest : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return JoinPath(m_dir, name); }

    static std::string Read(const std::string& path)
    {
        std::string bytes;
        // Uses EXPECT rather than ASSERT, so a failed read is reported and the caller goes on to
        // compare an empty string.
        EXPECT_TRUE(ReadFileBytes(path, bytes)) << path;
        return bytes;
    }

    test::TempDir m_temp;
    // Initialised from m_temp, so m_temp must stay declared above it to be constructed first.
    const std::string m_dir = m_temp.path();
};

TEST(IniFile, KeysOfANewSectionStayInWrittenOrderAndNewSectionsGoLast)
{
    IniFile ini("unused");
    ini.WriteInteger("General", "PCnt", 3);
    ini.WriteInteger("General", "GCnt", 10);
    ini.WriteString("Hráč 1", "Name", "pbrain-a");
    ini.WriteInteger("General", "GamesPlayed", 0);
    ini.WriteBool("General", "GameFinished", true);
    ini.WriteFloat("Hráč 1", "ThinkTime", 0.5);
    // Booleans are written as 1, and keys added to General later still land in General, ahead of
    // the Hráč 1 section.
    EXPECT_EQ(ini.Text(),
        "[General]\r\nPCnt=3\r\nGCnt=10\r\nGamesPlayed=0\r\nGameFinished=1\r\n"
        "[Hráč 1]\r\nName=pbrain-a\r\nThinkTime=0.5\r\n");
    EXPECT_EQ(ini.ReadSection("general"),
        (std::vector<std::string> { "PCnt", "GCnt", "GamesPlayed", "GameFinished" }));
}

TEST(IniFile, NamesCompareWithoutAsciiCaseAndReplacedValuesKeepTheirLine)
{
    IniFile ini("unused");
    ini.WriteString("General", "PCnt", "1");
    ini.WriteString("General", "GCnt", "2");
    ini.WriteString("GENERAL", "pcnt", "7");
    ini.WriteBool("Hráč 1", "TOCOunt", false);
    ini.WriteBool("hráč 1", "tocount", true);
    // The first spellings of the section and the key are kept; only the value changes.
    EXPECT_EQ(ini.Text(), "[General]\r\nPCnt=7\r\nGCnt=2\r\n[Hráč 1]\r\nTOCOunt=1\r\n");
    EXPECT_TRUE(ini.SectionExists("gEnErAl"));
    EXPECT_TRUE(ini.ValueExists("general", "GCNT"));
    EXPECT_FALSE(ini.ValueExists("General", "Name"));
    EXPECT_FALSE(ini.ValueExists("Hráč 1", "PCnt"));
    EXPECT_EQ(ini.ReadInteger("general", "gcnt", 0), 2);
}

TEST(IniFile, EraseSectionRemovesItsLinesOnly)
{
    IniFile ini("unused");
    ini.WriteString("General", "PCnt", "2");
    ini.WriteString("Hráč 1", "Name", "a");
    ini.WriteString("Hráč 1", "Cell0", "a");
    ini.WriteString("Hráč 2", "Name", "b");
    ini.EraseSection("HRÁČ 1"); // non-ASCII letters keep their case, so this is another name
    EXPECT_TRUE(ini.SectionExists("Hráč 1"));
    ini.EraseSection("hráč 1");
    EXPECT_FALSE(ini.SectionExists("Hráč 1"));
    EXPECT_EQ(ini.ReadString("Hráč 1", "Name", "Hráč 1"), "Hráč 1");
    ini.WriteString("Hráč 1", "Name", "c");
    // A section written after being erased is added again at the end, after Hráč 2.
    EXPECT_EQ(ini.Text(), "[General]\r\nPCnt=2\r\n[Hráč 2]\r\nName=b\r\n[Hráč 1]\r\nName=c\r\n");
    // Erasing a section that does not exist changes nothing.
    ini.EraseSection("missing");
    EXPECT_EQ(ini.ReadSection("missing"), std::vector<std::string> {});
}

TEST_F(IniFileTest, EveryValueFormReadsBackOrGivesItsDefault)
{
    std::string path = Path("Brondel.trn");
    WriteFileAtomically(path,
        "[General]\r\n"
        "Int=  -42  \r\n"
        "Hex=0x10\r\nDollar=$ff\r\nAllBits=0xFFFFFFFF\r\nPlus=+5\r\n"
        "Abc=abc\r\nTail=12abc\r\nHuge=2147483648\r\nLow=-2147483648\r\nEmpty=\r\n"
        "Two=2\r\nZero=0\r\n"
        "Half=0.5\r\nComma=0,5\r\nExp=5.78703703703704E-6\r\nDot=.25\r\nBadExp=1E\r\nInf=INF\r\n"
        "Quoted=\"  spaced  \"\r\nSingle='x'\r\nUneven=\"x'\r\nPadded=  a b  \r\n");
    IniFile ini(path);
    ASSERT_TRUE(ini.Load());

    struct IntCase {
        const char* key;
        int32_t expected;
    };
    // Hex with 0x or $ is read as 32 bits, so 0xFFFFFFFF gives -1. Trailing text, 2147483648 (past
    // INT32_MAX), empty and fractional values give the default, while INT32_MIN itself is
    // accepted.
    for (IntCase c : std::vector<IntCase> { { "Int", -42 }, { "Hex", 16 }, { "Dollar", 255 },
             { "AllBits", -1 }, { "Plus", 5 }, { "Abc", 99 }, { "Tail", 99 }, { "Huge", 99 },
             { "Low", INT32_MIN }, { "Empty", 99 }, { "Missing", 99 }, { "Half", 99 } }) {
        EXPECT_EQ(ini.ReadInteger("General", c.key, 99), c.expected) << c.key;
    }

    // Any nonzero integer is true, and text that is not an integer gives the default.
    EXPECT_TRUE(ini.ReadBool("General", "Two", false));
    EXPECT_FALSE(ini.ReadBool("General", "Zero", true));
    EXPECT_TRUE(ini.ReadBool("General", "Missing", true));
    EXPECT_FALSE(ini.ReadBool("General", "Abc", false));

    struct FloatCase {
        const char* key;
        double expected;
    };
    // Only a dot separates decimals. A dangling exponent and INF are rejected, and an integer
    // reads as a float.
    for (FloatCase c : std::vector<FloatCase> { { "Half", 0.5 }, { "Comma", -1 },
             { "Exp", 5.78703703703704E-6 }, { "Dot", 0.25 }, { "BadExp", -1 }, { "Inf", -1 },
             { "Int", -42 }, { "Missing", -1 }, { "Abc", -1 } }) {
        EXPECT_EQ(ini.ReadFloat("General", c.key, -1), c.expected) << c.key;
    }

    // Matching quotes of either kind are removed and the spaces inside them kept; mismatched
    // quotes stay, and unquoted values are trimmed.
    EXPECT_EQ(ini.ReadString("General", "Quoted", "d"), "  spaced  ");
    EXPECT_EQ(ini.ReadString("General", "Single", "d"), "x");
    EXPECT_EQ(ini.ReadString("General", "Uneven", "d"), "\"x'");
    EXPECT_EQ(ini.ReadString("General", "Padded", "d"), "a b");
    EXPECT_EQ(ini.ReadString("General", "Empty", "d"), "");
    EXPECT_EQ(ini.ReadString("General", "Missing", "???"), "???");
    EXPECT_EQ(ini.ReadString("Other", "Int", "???"), "???");
}

TEST(IniFile, FloatsUseTheGeneralFormatWithFifteenDigits)
{
    struct Case {
        double value;
        const char* text;
    };
    // Values get up to fifteen significant digits, with an upper-case E, no plus sign and no zero
    // padding. 0.1 + 0.2 prints 0.3 because the sixteenth digit is dropped, and 9999999999999999
    // rounds to 1E16.
    const std::vector<Case> cases = {
        { 0.0, "0" },
        { 0.5, "0.5" },
        { 1.0, "1" },
        { 12.0, "12" },
        { -0.25, "-0.25" },
        { 0.000123, "0.000123" },
        { 1.0 / 86400000 * 500, "5.78703703703704E-6" },
        { 1e20, "1E20" },
        { 123456789012345678.0, "1.23456789012346E17" },
        { 999999999999999.0, "999999999999999" },
        { 9999999999999999.0, "1E16" },
        { 0.1 + 0.2, "0.3" },
        { 1.5e-300, "1.5E-300" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IniFile::FormatFloat(c.value), c.text) << c.value;
        double back = 0;
        // This only checks that each text parses; the parsed value is not compared.
        EXPECT_TRUE(IniFile::ParseFloat(c.text, back)) << c.text;
    }
    IniFile ini("unused");
    ini.WriteFloat("Hráč 1", "MaxThink", 1.0 / 86400000 * 1234);
    // The fifteen-digit text brings the value back to within 1e-20 days.
    EXPECT_NEAR(ini.ReadFloat("Hráč 1", "MaxThink", 0), 1.0 / 86400000 * 1234, 1e-20);
}

TEST_F(IniFileTest, SavedBytesAreCp1250WithCrLf)
{
    std::string path = Path("Brondel.trn");
    IniFile ini(path);
    ini.WriteString("Hráč 1", "Name", "Výsledky");
    ini.WriteInteger("Hráč 1", "Tie", -3);
    ini.Save();
    // The names are stored one byte per character, and the saved bytes load back to the same Text.
    EXPECT_EQ(Read(path), "[Hr\xE1\xE8 1]\r\nName=V\xFDsledky\r\nTie=-3\r\n");

    IniFile again(path);
    ASSERT_TRUE(again.Load());
    EXPECT_EQ(again.ReadString("Hráč 1", "Name", ""), "Výsledky");
    EXPECT_EQ(again.Text(), ini.Text());
}

TEST_F(IniFileTest, HandWrittenLinesSurviveLoadAndSave)
{
    std::string path = Path("Brondel.cfg");
    std::string before = "; settings\r\n"
                         "\r\n"
                         "[General]\r\n"
                         "Restart = 0\r\n"
                         "  TournamentDir=Test\r\n"
                         "; the record name also takes the hidden words\r\n"
                         "\r\n"
                         "[Empty]\r\n"
                         "no equals sign here\r\n"
                         "[Last]\r\n"
                         "Key=v";
    WriteFileAtomically(path, before);
    IniFile ini(path);
    ASSERT_TRUE(ini.Load());
    EXPECT_EQ(ini.ReadInteger("General", "Restart", 5), 0);
    EXPECT_EQ(ini.ReadString("General", "TournamentDir", ""), "Test");
    EXPECT_EQ(ini.ReadSection("Empty"), std::vector<std::string> {});

    ini.WriteString("General", "TournamentDir", "Cup2");
    ini.WriteInteger("General", "Idle", 1);
    ini.WriteString("Empty", "A", "b");
    ini.Save();
    // Untouched lines keep their spacing and comments, and the rewritten key loses its leading
    // spaces. A new key goes after the section's last key line, so Idle sits before the comment
    // and A goes straight under [Empty]. The last line, which had no end, gets a CRLF.
    EXPECT_EQ(Read(path),
        "; settings\r\n"
        "\r\n"
        "[General]\r\n"
        "Restart = 0\r\n"
        "TournamentDir=Cup2\r\n"
        "Idle=1\r\n"
        "; the record name also takes the hidden words\r\n"
        "\r\n"
        "[Empty]\r\n"
        "A=b\r\n"
        "no equals sign here\r\n"
        "[Last]\r\n"
        "Key=v\r\n");
}

// A save starts from the text its check has read already: the profile must be the one a load of
// the file gives, odd lines, CP1250 names and a last line without its end included, and nothing
// of what the profile held before may stay.
TEST_F(IniFileTest, TextAlreadyReadGivesTheProfileTheFileGives)
{
    const std::string path = Path("Brondel.trn");
    WriteFileAtomically(path,
        "; kept\r\n[Hr\xE1\xE8 1]\r\nName = 'V\xFDsledky'\r\nno equals\n\r\n[General]\rGCnt=0x10\r\nLast=v");
    IniFile fromFile(path);
    ASSERT_TRUE(fromFile.Load());
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(path, bytes));
    IniFile fromText(path);
    fromText.WriteString("Stale", "Key", "1");
    // LoadText takes UTF-8, so the bytes are converted from CP1250 first, and the Stale section
    // written before must be dropped.
    fromText.LoadText(Cp1250ToUtf8(bytes));
    EXPECT_EQ(fromText.Text(), fromFile.Text());
    EXPECT_EQ(fromText.ReadString("Hráč 1", "Name", ""), "Výsledky");
    EXPECT_EQ(fromText.ReadInteger("General", "GCnt", 0), 16);
    EXPECT_EQ(fromText.ReadString("General", "Last", ""), "v");
    EXPECT_FALSE(fromText.SectionExists("Stale"));
}

TEST_F(IniFileTest, MissingFileIsEmptyAndFailuresAreReported)
{
    IniFile missing(Path("Brondel.cfg"));
    missing.WriteString("General", "Restart", "1");
    // A missing file loads as success and empties the profile, dropping the Restart value written
    // before.
    EXPECT_TRUE(missing.Load());
    EXPECT_EQ(missing.Text(), "");
    EXPECT_EQ(missing.ReadString("General", "TournamentDir", "Test"), "Test");

    IniFile folder(m_dir);
    folder.WriteString("General", "Restart", "1");
    // A folder cannot be loaded: Load returns false and keeps the earlier write, and Save throws
    // FileWriteError naming the path.
    EXPECT_FALSE(folder.Load());
    EXPECT_EQ(folder.ReadInteger("General", "Restart", 0), 1);
    try {
        folder.Save();
        FAIL() << "no error";
    } catch (const FileWriteError& error) {
        EXPECT_EQ(std::string(error.what()), "Unable to write to " + m_dir);
    }
}

TEST(IniFile, LineBreaksInAValueCannotMakeNewLines)
{
    IniFile ini("unused");
    ini.WriteString("General", "edRecFileName", "a\r\n[Evil]\nx=1");
    EXPECT_FALSE(ini.SectionExists("Evil"));
    // Each CR and LF becomes a space, so the CRLF gives two spaces and no [Evil] section appears.
    EXPECT_EQ(ini.Text(), "[General]\r\nedRecFileName=a  [Evil] x=1\r\n");
}

} // namespace
} // namespace korvane
