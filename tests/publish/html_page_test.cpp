// The HTML results page: its cells, its order and its early end as pure functions, and the whole
// page of a small tournament played by real brains against a golden file, byte for byte.

#include "platform/codepage.h"
#include "platform/text_file.h"
#include "publish/html_page.h"
#include "publish/publisher.h"
#include "support/model_fixture.h"

#include <QProcess>
#include <cstdlib>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <regex>

using namespace korvane;
using namespace korvane::test;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Taken from a compile-time definition.
const std::string GoldenDir = std::string(KORVANE_PUBLISH_GOLDEN_DIR);

// Three brains ranked B, A, C; A beat B 3:2, B beat C 3:0, C has not played A.
HtmlPageData ThreeBrains()
{
    HtmlPageData data;
    data.time = "2006-05-01 12:00:00";
    data.progressPercent = 67;
    data.firstScore = "2(1+1)";
    data.firstName = "pbrain-alpha";
    data.secondName = "Beta";
    data.secondScore = "1(0+1)";
    // Each row holds a name, its points and a field of two right-aligned numbers. HtmlPointsCell
    // turns "6" and "  5   2" into "6(5:2)".
    data.ranking = { { "B", "6", "  5   2" }, { "A", "3", "  3   2" }, { "C", "0", "  0   6" } };
    // The cross table is indexed in A, B, C order, while the ranking is B, A, C, so the page must
    // reorder rows and columns by name.
    data.crossNames = { "A", "B", "C" };
    // Only the first two numbers of a cell are shown: B's row against A, "02 03 00", becomes
    // "02:03". An empty cell means the pair has not played.
    data.cross = { { "", "03 02 03", "" }, { "02 03 00", "", "03 00 03" }, { "", "00 03 00", "" } };
    return data;
}

// The page read as a browser reads it, by a strict parser: the bytes decoded with the charset
// the page declares, then parsed as XML (so every element must be closed and nested right).
// Prints "charset", "title" and every th, h2, p and a text, one a line; or the parser's error.
std::string ParseAsABrowserWould(const std::string& path)
{
    // Finds the declared charset in the raw bytes, decodes with it and parses the result as XML.
    // ElementTree raises on any unclosed or misnested tag, and the traceback becomes the output.
    const char* script = R"py(
import re, sys, xml.etree.ElementTree as ET
data = open(sys.argv[1], 'rb').read()
charset = re.search(rb'<meta charset="([^"]+)"', data).group(1).decode()
root = ET.fromstring(data.decode(charset))
assert root.tag == 'html', root.tag
print('charset', charset)
print('title', root.find('head/title').text)
for element in root.iter():
    if element.tag in ('th', 'h2', 'p', 'a'):
        print(element.tag, ''.join(element.itertext()))
)py";
    QProcess python;
    // With the channels merged, a Python error shows up in the returned text and so in the failed
    // expectation.
    python.setProcessChannelMode(QProcess::MergedChannels);
    python.start("/usr/bin/python3", { "-c", script, QString::fromStdString(path) });
    python.waitForFinished(30000);
    return python.readAll().toStdString();
}

} // namespace

TEST(HtmlPage, CellTexts)
{
    struct Case {
        std::string in, out;
    };
    // "pbrain-" is removed case-insensitively, and only its first occurrence, even inside a name
    // ("my-pbrain-z" gives "My-z"). The first letter is then capitalized, non-ASCII letters
    // included.
    for (const Case& c : std::vector<Case> { { "pbrain-alpha", "Alpha" }, { "PBRAIN-beta", "Beta" },
             { "PBrain-pbrain-x", "Pbrain-x" }, { "pbrain-", "" }, { "my-pbrain-z", "My-z" },
             { "čert", "Čert" } })
        EXPECT_EQ(CleanBrainName(c.in), c.out) << c.in;
    // Keeps the first two numbers with their widths, joined by a colon; an empty cell stays empty.
    for (const Case& c : std::vector<Case> { { "03 02 03", "03:02" }, { "103 02 03", "103:02" },
             { "00 00 01", "00:00" }, { "", "" } })
        EXPECT_EQ(HtmlCrossCell(c.in), c.out) << c.in;
    // The points are trimmed, and the two numbers of the second field go into the parentheses.
    EXPECT_EQ(HtmlPointsCell("9", "  5   2"), "9(5:2)");
    EXPECT_EQ(HtmlPointsCell("4", "123  45"), "4(123:45)");
    EXPECT_EQ(HtmlPointsCell(" 12 ", "100 100"), "12(100:100)");
    EXPECT_EQ(HtmlPageName(""), "Gomo_Results");
    EXPECT_EQ(HtmlPageName("   "), "Gomo_Results");
    EXPECT_EQ(HtmlPageName("Turnaj 2006"), "Turnaj 2006");
    EXPECT_EQ(HtmlPagePath("/t/Cup", " "), "/t/Cup/Gomo_Results.html");
    // Hours do not wrap at 24: 3725 = 3600 + 2·60 + 5 gives 1:02:05, and 90000 gives 25:00:00.
    for (const Case& c : std::vector<Case> { { "0", "0:00:00" }, { "30", "0:00:30" },
             { "180", "0:03:00" }, { "3725", "1:02:05" }, { "90000", "25:00:00" } })
        EXPECT_EQ(HoursMinutesSeconds(std::stoll(c.in)), c.out) << c.in;
    // Any spelling of UTF-8 becomes "UTF-8"; anything else, empty included, becomes windows-1250.
    EXPECT_EQ(HtmlPageEncoding("utf-8"), "UTF-8");
    EXPECT_EQ(HtmlPageEncoding(" UTF8 "), "UTF-8");
    EXPECT_EQ(HtmlPageEncoding(""), "windows-1250");
    EXPECT_EQ(HtmlPageEncoding("latin2"), "windows-1250");
}

TEST(HtmlPage, RowsAndColumnsFollowTheRanking)
{
    const std::vector<std::string> page = GenerateHtml(ThreeBrains());
    // The first 22 lines are the head, the two info lines and the header row. The columns follow
    // the ranking B, A, C, and the last line opens B's row.
    const std::vector<std::string> head(page.begin(), page.begin() + 22);
    EXPECT_EQ(head,
        (std::vector<std::string> { "<!DOCTYPE html>", "<html>", "<head>",
            "<meta charset=\"windows-1250\" />", "<meta http-equiv=\"refresh\" content=\"15\" />",
            "<title>Gomo_Results</title>",
            "<link rel=\"stylesheet\" type=\"text/css\" href=\"styl.css\" />", "</head>", "<body>",
            "<h1>Gomo_Results</h1>", "<p>Korvane 67% Time 2006-05-01 12:00:00</p>",
            "<p>2(1+1) pbrain-alpha : Beta 1(0+1)</p>", "<table border=\"1\">", "<tbody>", "  <tr>",
            "    <th>X. Turnaj</th>", "    <th>B</th>", "    <th>A</th>", "    <th>C</th>",
            "    <th>RANK</th>", "    <th>POINTS</th></tr>", "  <tr>" }));
    // Indices 22 to 27 are B's row: its name, "-" against itself, then its cells against A and C,
    // its rank and its points.
    const std::vector<std::string> rowB(page.begin() + 22, page.begin() + 28);
    EXPECT_EQ(rowB,
        (std::vector<std::string> { "    <th>B</th>", "    <td>-</td>", "    <td>02:03</td>",
            "    <td>03:00</td>", "    <td class=\"red\">1</td>", "    <td>6(5:2)</td></tr>" }));
    // Row A starts at 28 with "<tr>", then 29 is its name, 30 its cell against B, 31 against
    // itself and 32 against C.
    EXPECT_EQ(page[31], "    <td>-</td>"); // A against itself
    EXPECT_EQ(page[32], "    <td></td>"); // A has not played C
    EXPECT_EQ(page[page.size() - 4], "    <td>0(0:6)</td></tr>");
    EXPECT_EQ(page[page.size() - 3], "</tbody></table><br />");
    EXPECT_EQ(page.back(), "</html>");
}

TEST(HtmlPage, BeforeAnyRankingTheTableHasItsFirstCellAndIsClosed)
{
    HtmlPageData data = ThreeBrains();
    // A single empty row: the header row then ends after its first cell, and the table is closed
    // without the "<br />".
    data.ranking = { {} };
    const std::vector<std::string> page = GenerateHtml(data);
    const std::vector<std::string> tail(page.end() - 4, page.end());
    EXPECT_EQ(tail,
        (std::vector<std::string> {
            "    <th>X. Turnaj</th></tr>", "</tbody></table>", "</body>", "</html>" }));
}

TEST(HtmlPage, OutsideTextsAreEscaped)
{
    HtmlPageData data = ThreeBrains();
    data.ranking[0].name = "<script>alert(1)</script>";
    data.crossNames[1] = data.ranking[0].name;
    data.firstName = "a\"b&c";
    data.styleSheetAddress = "x\"><script>";
    data.pageName = "Cup <b>";
    data.records = { "0102<a>01.rec" };
    const std::vector<std::string> page = GenerateHtml(data);
    std::string text;
    for (const std::string& line : page)
        text += line + "\n";
    EXPECT_THAT(text, Not(HasSubstr("<script")));
    EXPECT_THAT(text, Not(HasSubstr("<b>")));
    EXPECT_THAT(text, Not(HasSubstr("<a>")));
    EXPECT_THAT(text, HasSubstr("<th>&lt;script&gt;alert(1)&lt;/script&gt;</th>"));
    EXPECT_THAT(text, HasSubstr("a&quot;b&amp;c"));
    EXPECT_THAT(text, HasSubstr("<title>Cup &lt;b&gt;</title>"));
    // In the href the name is percent-encoded; in the link text it is entity-escaped.
    EXPECT_THAT(text, HasSubstr("<a href=\"0102%3Ca%3E01.rec\">0102&lt;a&gt;01.rec</a>"));
    // Index 24 is B's cell against A, found through the name even though the name was escaped.
    EXPECT_EQ(page[22 + 2], "    <td>02:03</td>"); // the escaped brain's cells are still found
}

TEST(HtmlPage, RecordsAreLinkedWhereTheRecordAddressSays)
{
    // An empty address links the bare file name. Otherwise the address is joined to the name with
    // one slash, no second slash after one already there, and the address is entity-escaped.
    const std::pair<std::string, std::string> cases[] = {
        { "", "0102pbpb01.rec" },
        { "https://example.org/records/Cup", "https://example.org/records/Cup/0102pbpb01.rec" },
        { "../records/", "../records/0102pbpb01.rec" },
        { "x\"><script>", "x&quot;&gt;&lt;script&gt;/0102pbpb01.rec" },
    };
    for (const auto& [address, href] : cases) {
        HtmlPageData data = ThreeBrains();
        data.records = { "0102pbpb01.rec" };
        data.recordAddress = address;
        std::string text;
        for (const std::string& line : GenerateHtml(data))
            text += line + "\n";
        EXPECT_THAT(text, HasSubstr("<li><a href=\"" + href + "\">0102pbpb01.rec</a></li>")) << address;
    }
}

TEST(HtmlPage, CharactersTheEncodingLacksBecomeReferences)
{
    const std::vector<std::string> lines { "<p>Čeněk Ω 日 ?</p>" };
    // The literal is split because a hex escape would swallow the hex digit "e" that follows it.
    // Characters windows-1250 has become single bytes; the rest become decimal references (Ω is
    // 937, 日 is 26085). Each line ends with "\r\n".
    EXPECT_EQ(EncodeHtmlPage(lines, "windows-1250"),
        "<p>\xc8"
        "en\xec"
        "k &#937; &#26085; ?</p>\r\n");
    EXPECT_EQ(EncodeHtmlPage(lines, "UTF-8"), "<p>Čeněk Ω 日 ?</p>\r\n");
}

class HtmlTournamentTest : public ModelTest { };

TEST_F(HtmlTournamentTest, ThePageOfAFinishedTournamentEqualsTheGoldenFile)
{
    const std::vector<std::string> brains { Plan("0,0;1,0;2,0;3,0;4,0"),
        Plan("0,10;1,10;2,10;3,10;4,10"), "pbrain-test-instant Čeněk",
        "pbrain-test-instant <script>alert(1)</script>" };
    ASSERT_TRUE(PlayTournament(brains, 2, 60000));
    // 2006-05-01 12:00:00
    const double stamp = 38838.5;
    HtmlPageData data = HtmlPageDataOf(*tournament, stamp, "styl.css", { "0102pbpb01.rec" });
    // Fixed here so that the golden bytes do not depend on the clock.
    data.started = "2006-05-01 10:00:00";
    const std::string bytes = EncodeHtmlPage(GenerateHtml(data), data.encoding);
    const std::string goldenPath = GoldenDir + "/finished_cup.html";
    // With this variable set, the golden file is rewritten first, so the comparison below then
    // passes.
    if (std::getenv("KORVANE_UPDATE_GOLDEN"))
        std::ofstream(goldenPath, std::ios::binary) << bytes;
    EXPECT_EQ(bytes, ReadBytes(goldenPath));

    // Published with an empty page name: the same tables under "Gomo_Results.html", stamped
    // now, with a link to each record of the folder.
    Publisher publisher(*tournament);
    std::vector<std::string> memo;
    publisher.onPageGenerated = [&](const std::vector<std::string>& lines) { memo = lines; };
    // With no page name set, the page is written as Gomo_Results.html in the tournament's Test
    // folder.
    const std::string path = publisher.PublishHtml();
    EXPECT_EQ(path, home.file("Test/Gomo_Results.html"));
    const std::string published = ReadBytes(path);
    // Cuts from the first "<table" up to "<h2>Games". The published page is stamped with the
    // current time, so only the tables are compared.
    const auto tables = [](const std::string& page) {
        return page.substr(page.find("<table"), page.find("<h2>Games") - page.find("<table"));
    };
    EXPECT_EQ(tables(published), tables(bytes));
    EXPECT_THAT(published, HasSubstr("<li><a href=\"0304pbpb02.rec\">0304pbpb02.rec</a></li>"));
    // The lines handed to onPageGenerated, encoded as windows-1250, must equal the published file
    // byte for byte.
    EXPECT_EQ(EncodeHtmlPage(memo, "windows-1250"), published);
}

TEST_F(HtmlTournamentTest, ThePageIsWellFormedAndItsNamesSurviveBeingReadAsDeclared)
{
    ASSERT_TRUE(PlayTournament(
        { "pbrain-test-instant Čeněk", "pbrain-test-instant Ďábel", "pbrain-test-random a&b" }, 1));
    Publisher publisher(*tournament);
    for (const char* encoding : { "windows-1250", "UTF-8" }) {
        SCOPED_TRACE(encoding);
        PublishSettings settings;
        settings.pageName = "Pohár Čech";
        settings.pageEncoding = encoding;
        publisher.SetSettings(settings);
        const std::string path = publisher.PublishHtml();
        // A browser's reading: the bytes decoded as the page declares, then parsed strictly.
        const std::string parsed = ParseAsABrowserWould(path);
        EXPECT_THAT(parsed, HasSubstr(std::string("charset ") + encoding + "\n"));
        EXPECT_THAT(parsed, HasSubstr("title Pohár Čech\n"));
        // The name is cleaned as CleanBrainName does and must decode intact under either charset.
        EXPECT_THAT(parsed, HasSubstr("th Test-instant Čeněk\n"));
        EXPECT_THAT(parsed, HasSubstr("th Test-instant Ďábel\n"));
        // "&" must be escaped in the file and read back as a plain "&".
        EXPECT_THAT(parsed, HasSubstr("th Test-random a&b\n"));
        EXPECT_THAT(parsed, HasSubstr("th POINTS\n"));
        EXPECT_THAT(parsed, HasSubstr("h2 Elo\n"));
        EXPECT_THAT(parsed, HasSubstr("h2 Likelihood of superiority\n"));
        EXPECT_THAT(parsed, HasSubstr("p First game "));
        EXPECT_THAT(parsed, HasSubstr("1 game a pair, move 0:00:05"));
        EXPECT_THAT(parsed, HasSubstr("a 0102pbpb01.rec\n"));
        // No placeholder may be left in the page.
        EXPECT_THAT(parsed, Not(HasSubstr("__POINTS__")));
    }
}

TEST_F(HtmlTournamentTest, PublishingBeforeAnyTournamentAndIntoAMissingFolder)
{
    Publisher publisher(*tournament);
    PublishSettings settings;
    settings.pageName = "Turnaj 2006";
    publisher.SetSettings(settings);
    const std::string path = publisher.PublishHtml();
    EXPECT_EQ(path, home.file("Test/Turnaj 2006.html"));
    std::vector<std::string> lines;
    ASSERT_TRUE(ReadTextLines(path, lines));
    EXPECT_EQ(lines.back(), "</html>");
    EXPECT_THAT(ReadBytes(path), HasSubstr("<th>X. Turnaj</th></tr>"));

    TournamentSettings s = tournament->Settings();
    // A folder below a plain file cannot be made.
    std::ofstream(home.file("plain")) << "x";
    // The page folder would lie below a plain file, so it cannot be created.
    s.homeDir = home.file("plain");
    tournament->SetSettings(s);
    // The inner catch checks the message and then rethrows, so EXPECT_THROW still sees the
    // runtime_error.
    EXPECT_THROW(
        {
            try {
                publisher.PublishHtml();
            } catch (const std::exception& error) {
                EXPECT_THAT(error.what(), HasSubstr("Cannot create file"));
                throw;
            }
        },
        std::runtime_error);
}

TEST_F(HtmlTournamentTest, AMatchMergedFromTheLinkArmsThePageAsAGameHereDoes)
{
    ASSERT_TRUE(PlayTournament({ "pbrain-test-instant", "pbrain-test-random" }, 1));
    Publisher publisher(*tournament);
    PublishSettings settings;
    // A delay of ten minutes keeps the timer from firing during the test, so only its armed state
    // is seen.
    settings.pageDelayMs = 600000;
    publisher.SetSettings(settings);
    ASSERT_FALSE(publisher.PageTimerArmed());
    // The merge must arm the timer just as a game played here does.
    tournament->MergePairResult(0, 1, TournamentPlayer("a"), TournamentPlayer("b"));
    EXPECT_TRUE(publisher.PageTimerArmed());
}
