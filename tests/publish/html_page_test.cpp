// The HTML results page: its cells, its order and its early end as pure functions, and the whole
// page of a small tournament played by real brains against a golden file, byte for byte.

#include "platform/codepage.h"
#include "platform/text_file.h"
#include "publish/html_page.h"
#include "publish/publisher.h"
#include "support/model_fixture.h"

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
    data.ranking = { { "B", "6", "  5   2" }, { "A", "3", "  3   2" }, { "C", "0", "  0   6" } };
    data.crossNames = { "A", "B", "C" };
    data.cross = { { "", "03 02 03", "" }, { "02 03 00", "", "03 00 03" }, { "", "00 03 00", "" } };
    return data;
}

} // namespace

TEST(HtmlPage, CellTexts)
{
    struct Case {
        std::string in, out;
    };
    for (const Case& c : std::vector<Case> { { "pbrain-alpha", "Alpha" }, { "PBRAIN-beta", "Beta" },
             { "PBrain-pbrain-x", "Pbrain-x" }, { "pbrain-", "" }, { "my-pbrain-z", "My-z" },
             { "čert", "Čert" } })
        EXPECT_EQ(CleanBrainName(c.in), c.out) << c.in;
    for (const Case& c : std::vector<Case> { { "03 02 03", "03:02:" }, { "103 02 03", "103:02:" },
             { "00 00 01", "00:00:" }, { "", "" } })
        EXPECT_EQ(HtmlCrossCell(c.in), c.out) << c.in;
    EXPECT_EQ(HtmlPointsCell("9", "  5   2"), "9(5:2)");
    EXPECT_EQ(HtmlPointsCell("4", "123  45"), "4(123:45)");
    EXPECT_EQ(HtmlPointsCell(" 12 ", "100 100"), "12(100:100)");
    EXPECT_EQ(HtmlPageName(""), "Gomo_Results");
    EXPECT_EQ(HtmlPageName("   "), "Gomo_Results");
    EXPECT_EQ(HtmlPageName("Turnaj 2006"), "Turnaj 2006");
    EXPECT_EQ(HtmlPagePath("/t/Cup", " "), "/t/Cup/Gomo_Results.html");
}

TEST(HtmlPage, RowsAndColumnsFollowTheRanking)
{
    const std::vector<std::string> page = GenerateHtml(ThreeBrains());
    const std::vector<std::string> head(page.begin(), page.begin() + 18);
    EXPECT_EQ(head,
        (std::vector<std::string> { "<HTML>", "<head>",
            "<link rel=\"stylesheet\" type=\"text/css\" href=\"styl.css\">",
            "<meta http-equiv=\"refresh\" content=\"15\">", "</head>", "<BODY>",
            "<p>Korvane 67% Time 2006-05-01 12:00:00</p>",
            "<p>2(1+1) pbrain-alpha : Beta 1(0+1)</p>", "<TABLE border=1>", "<TBODY>", "  <TR>",
            "    <TH>X. Turnaj</TH>", "    <TH>B</TH>", "    <TH>A</TH>", "    <TH>C</TH>",
            "    <TH>RANK</TH>", "    <TH>__POINTS__</TH></TR>", "  <TR>" }));
    const std::vector<std::string> rowB(page.begin() + 18, page.begin() + 24);
    EXPECT_EQ(rowB,
        (std::vector<std::string> { "    <TH>B</TH>", "    <TD>-</TD>", "    <TD>02:03:</TD>",
            "    <TD>03:00:</TD>", "    <TD class=red>1</TD>", "    <TD>6(5:2)</TD></TR>" }));
    EXPECT_EQ(page[27], "    <TD>-</TD>"); // A against itself
    EXPECT_EQ(page[28], "    <TD></TD>"); // A has not played C
    EXPECT_EQ(page[page.size() - 2], "    <TD>0(0:6)</TD></TR></TBODY></TABLE><BR>");
    EXPECT_EQ(page.back(), "</HTML>");
}

TEST(HtmlPage, AMissingRankingEndsThePageAfterTheFirstHeaderCell)
{
    HtmlPageData data = ThreeBrains();
    data.ranking = { {} };
    const std::vector<std::string> page = GenerateHtml(data);
    EXPECT_EQ(page.size(), 12u);
    EXPECT_EQ(page.back(), "    <TH>X. Turnaj</TH>");
}

TEST(HtmlPage, OutsideTextsAreEscaped)
{
    HtmlPageData data = ThreeBrains();
    data.ranking[0].name = "<script>alert(1)</script>";
    data.crossNames[1] = data.ranking[0].name;
    data.firstName = "a\"b&c";
    data.styleSheetAddress = "x\"><script>";
    const std::vector<std::string> page = GenerateHtml(data);
    std::string text;
    for (const std::string& line : page)
        text += line + "\n";
    EXPECT_THAT(text, Not(HasSubstr("<script")));
    EXPECT_THAT(text, HasSubstr("<TH>&lt;script&gt;alert(1)&lt;/script&gt;</TH>"));
    EXPECT_THAT(text, HasSubstr("a&quot;b&amp;c"));
    EXPECT_EQ(page[18 + 2], "    <TD>02:03:</TD>"); // the escaped brain's cells are still found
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
    const std::string bytes
        = JoinLinesCrLf(GenerateHtml(HtmlPageDataOf(*tournament, stamp, "styl.css")));
    const std::string goldenPath = GoldenDir + "/finished_cup.html";
    if (std::getenv("KORVANE_UPDATE_GOLDEN"))
        std::ofstream(goldenPath, std::ios::binary) << bytes;
    EXPECT_EQ(bytes, ReadBytes(goldenPath));

    // Published with an empty page name: the same page under "Gomo_Results.html", stamped now.
    Publisher publisher(*tournament);
    std::vector<std::string> memo;
    publisher.onPageGenerated = [&](const std::vector<std::string>& lines) { memo = lines; };
    const std::string path = publisher.PublishHtml();
    EXPECT_EQ(path, home.file("Test/Gomo_Results.html"));
    const std::regex timeLine("<p>Korvane 100% Time [0-9-]+ [0-9:]+</p>\r\n");
    EXPECT_EQ(
        std::regex_replace(ReadBytes(path), timeLine, ""), std::regex_replace(bytes, timeLine, ""));
    EXPECT_EQ(JoinLinesCrLf(memo), ReadBytes(path));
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
    EXPECT_EQ(lines.back(), "    <TH>X. Turnaj</TH>");

    TournamentSettings s = tournament->Settings();
    // A folder below a plain file cannot be made.
    std::ofstream(home.file("plain")) << "x";
    s.homeDir = home.file("plain");
    tournament->SetSettings(s);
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
    settings.pageDelayMs = 600000;
    publisher.SetSettings(settings);
    ASSERT_FALSE(publisher.PageTimerArmed());
    tournament->MergePairResult(0, 1, TTournamentPlayer("a"), TTournamentPlayer("b"));
    EXPECT_TRUE(publisher.PageTimerArmed());
}
