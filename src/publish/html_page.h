#pragma once

// The HTML results page: a title line with the progress and the time, the score of the match in
// progress and the cross table of all brains in ranking order. Pure functions of a plain
// snapshot of the tournament, so the window, the headless program and the tests build the same
// bytes; any thread may call them.

#include <string>
#include <vector>

namespace korvane {

class Tournament;

constexpr const char* DefaultStyleSheetAddress = "styl.css";
constexpr const char* DefaultHtmlPageName = "Gomo_Results";

// One row of the ranking as the page prints it.
struct HtmlRankingRow {
    std::string name;
    std::string points; // "9"
    std::string score; // "  5   2": games won and lost
};

// What the page shows, taken from the tournament when it is published.
struct HtmlPageData {
    std::string styleSheetAddress = DefaultStyleSheetAddress;
    int progressPercent = 0;
    std::string time; // the short date and time of the publication
    std::string firstScore, firstName, secondName, secondScore; // the match in progress
    // Ranked brains, best first. A row with an empty name ends the page after its first header
    // cell (the ranking grid before any ranking exists holds one such row).
    std::vector<HtmlRankingRow> ranking;
    // crossNames[r] is the brain of cross-table row r (0-based); cross[c][r] the match of brain
    // c against brain r seen from c, "03 02 03", or empty when it has not started.
    std::vector<std::string> crossNames;
    std::vector<std::vector<std::string>> cross;
};

// "pbrain-alpha" -> "Alpha": the first "pbrain-" (any case) removed, the first letter upper.
std::string CleanBrainName(const std::string& name);
// The characters a browser would read as markup, as entities.
std::string EscapeHtml(const std::string& text);
// A cross-table cell "03 02 03" as the page shows it: "03:02:"; empty stays empty.
std::string HtmlCrossCell(std::string cell);
// "9" and "  5   2" -> "9(5:2)".
std::string HtmlPointsCell(const std::string& points, const std::string& score);
// The page's lines in UTF-8, without line ends.
std::vector<std::string> GenerateHtml(const HtmlPageData& data);
// The cell of the brain ranked p against the brain ranked j (both 1-based).
std::string HtmlCellText(const HtmlPageData& data, int p, int j);

// The page name, or "Gomo_Results" when it is empty or only blanks.
std::string HtmlPageName(const std::string& pageName);
// The page file of the tournament folder.
std::string HtmlPagePath(const std::string& tournamentDir, const std::string& pageName);

// A snapshot of the tournament's tables for the page, stamped with the given time.
HtmlPageData HtmlPageDataOf(
    const Tournament& tournament, double now, const std::string& styleSheetAddress);

} // namespace korvane
