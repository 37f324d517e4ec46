#pragma once

// The HTML results page: a title with the tournament's name, its progress, limits and dates,
// the score of the match in progress, the cross table of all brains in ranking order, the Elo
// table with the likelihood of superiority, and a link to each game's record. The page declares
// its encoding and is well formed (XHTML-compatible markup, every element closed), so browsers
// and parsers read it alike. Pure functions of a plain snapshot of the tournament, so the window,
// the headless program and the tests build the same bytes; any thread may call them.

#include <string>
#include <vector>

namespace korvane {

class Tournament;

constexpr const char* DefaultStyleSheetAddress = "styl.css";
constexpr const char* DefaultHtmlPageName = "Gomo_Results";
// The encodings a page may be written in: the one it has always had, and UTF-8.
constexpr const char* Cp1250PageEncoding = "windows-1250";
constexpr const char* Utf8PageEncoding = "UTF-8";

// One row of the ranking as the page prints it.
struct HtmlRankingRow {
    std::string name;
    std::string points; // "9"
    std::string score; // "  5   2": games won and lost
};

// A table as rows of cells, the first row its header.
using HtmlTable = std::vector<std::vector<std::string>>;

// What the page shows, taken from the tournament when it is published.
struct HtmlPageData {
    std::string styleSheetAddress = DefaultStyleSheetAddress;
    std::string encoding = Cp1250PageEncoding;
    std::string pageName = DefaultHtmlPageName; // the tournament's name in the title
    int progressPercent = 0;
    std::string time; // the short date and time of the publication
    std::string started; // the date and time of the first game's end; empty when unknown
    std::string limits; // "30 games a pair, move 0:00:30, game 0:03:00"
    std::string league; // "15 x 15 renju"; empty for 20 x 20 freestyle, which the page never named
    std::string firstScore, firstName, secondName, secondScore; // the match in progress
    // Ranked brains, best first. A row with an empty name ends the page after its first header
    // cell (the ranking grid before any ranking exists holds one such row).
    std::vector<HtmlRankingRow> ranking;
    // crossNames[r] is the brain of cross-table row r (0-based); cross[c][r] the match of brain
    // c against brain r seen from c, "03 02 03", or empty when it has not started.
    std::vector<std::string> crossNames;
    std::vector<std::vector<std::string>> cross;
    // Brain, games, score and Elo to the field, in ranking order; the likelihood of superiority
    // of each row's brain over each column's. Empty: not shown.
    HtmlTable elo;
    HtmlTable superiority;
    // The file names of the game records, linked below recordAddress (empty: beside the page).
    std::vector<std::string> records;
    std::string recordAddress;
};

// "pbrain-alpha" -> "Alpha": the first "pbrain-" (any case) removed, the first letter upper.
std::string CleanBrainName(const std::string& name);
// The characters a browser would read as markup, as entities.
std::string EscapeHtml(const std::string& text);
// A cross-table cell "03 02 03" as the page shows it, the games won and lost: "03:02"; empty
// stays empty.
std::string HtmlCrossCell(std::string cell);
// "9" and "  5   2" -> "9(5:2)".
std::string HtmlPointsCell(const std::string& points, const std::string& score);
// The page's lines in UTF-8, without line ends.
std::vector<std::string> GenerateHtml(const HtmlPageData& data);
// The bytes of the page's lines in its encoding, each line ended by CR LF; a character the
// encoding lacks becomes its numeric character reference, so no name is lost.
std::string EncodeHtmlPage(const std::vector<std::string>& lines, const std::string& encoding);
// The encoding named in the settings ("UTF-8" in any case or spelling, else the page's CP1250).
std::string HtmlPageEncoding(const std::string& setting);
// The style sheet shipped with the organiser, written beside the page when none is there.
std::string DefaultStyleSheet();
// "h:mm:ss" of a number of seconds.
std::string HoursMinutesSeconds(long long seconds);
// The cell of the brain ranked p against the brain ranked j (both 1-based).
std::string HtmlCellText(const HtmlPageData& data, int p, int j);

// The page name, or "Gomo_Results" when it is empty or only blanks.
std::string HtmlPageName(const std::string& pageName);
// The page file of the tournament folder.
std::string HtmlPagePath(const std::string& tournamentDir, const std::string& pageName);

// A snapshot of the tournament's tables for the page, stamped with the given time; the record
// files are those listed.
HtmlPageData HtmlPageDataOf(const Tournament& tournament, double now,
    const std::string& styleSheetAddress, std::vector<std::string> records = {});

} // namespace korvane
