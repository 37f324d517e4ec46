/*
 * Builds the results page as a list of UTF-8 lines from HtmlPageData, a snapshot that
 * HtmlPageDataOf takes from the tournament. GenerateHtml puts together the head, the cross table,
 * the Elo and superiority tables and the record links, in that order. EncodeHtmlPage joins the
 * lines with CR LF and converts them to CP1250 one character at a time unless the page is UTF-8.
 * Small helpers turn grid cells such as "03 02 03" and scores into the page's "03:02" and "9(5:2)"
 * forms. Text taken from the data passes through EscapeHtml before it enters markup.
 */
#include "publish/html_page.h"

#include "core/text_util.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/text_file.h"
#include "tournament/results_text.h"
#include "tournament/tournament.h"

#include <QString>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace korvane {

namespace {

void ReplaceAll(std::string& text, const std::string& what, const std::string& with)
{
    // The search resumes just past the inserted text, so the replacement itself is never searched
    // again and the loop ends even when with contains what.
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

// Returns whether a replacement happened; HtmlPointsCell uses this to stop at the widest gap it
// finds.
bool ReplaceFirst(std::string& text, const std::string& what, const std::string& with)
{
    const auto at = text.find(what);
    if (at == std::string::npos)
        return false;
    text.replace(at, what.size(), with);
    return true;
}

// Runs of three blanks, then pairs of blanks, each become one blank.
void ReduceBlanks(std::string& text)
{
    ReplaceAll(text, "   ", " ");
    ReplaceAll(text, "  ", " ");
}

std::string Cell(const char* tag, const std::string& text)
{
    // The text is escaped and the tag is not, so only literal tag names may be passed.
    return StrFormat("    <%s>%s</%s>", tag, EscapeHtml(text).c_str(), tag);
}

} // namespace

std::string CleanBrainName(const std::string& name)
{
    std::string clean = name;
    // ToLowerAscii keeps the length, so the position found in the lowered copy holds in clean;
    // only the first "pbrain-" (7 characters) is removed.
    const auto at = ToLowerAscii(clean).find("pbrain-");
    if (at != std::string::npos)
        clean.erase(at, 7);
    // A name that was only "pbrain-" comes back empty.
    if (clean.empty())
        return clean;
    const QString text = QString::fromStdString(clean);
    // A character outside the BMP takes two UTF-16 units; taking both keeps the pair together, so
    // toUpper sees the whole character.
    const int firstLength = text.at(0).isHighSurrogate() && text.size() > 1 ? 2 : 1;
    return (text.left(firstLength).toUpper() + text.mid(firstLength)).toStdString();
}

std::string EscapeHtml(const std::string& text)
{
    std::string escaped;
    escaped.reserve(text.size());
    // Works byte by byte: UTF-8 lead and continuation bytes are all above 0x7F, so they never
    // match these cases and pass through unchanged.
    for (char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        case '\'':
            escaped += "&#39;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

std::string HtmlCrossCell(std::string cell)
{
    // Trace of "03 02 03": the first blank becomes ":", giving "03:02 03", then the next gives
    // "03:02:03", and the cut at the second colon leaves "03:02".
    ReduceBlanks(cell);
    ReplaceFirst(cell, " ", ":");
    ReduceBlanks(cell);
    if (cell.empty())
        return cell;
    ReplaceFirst(cell, " ", ":");
    // A cell that began with a blank gets its first colon at the front, and it is dropped here.
    if (cell.front() == ':')
        cell.erase(0, 1);
    // The match points after the second colon are not shown, nor the colon before them.
    const auto second = cell.find(':', cell.find(':') + 1);
    if (second != std::string::npos)
        cell.resize(second);
    return cell;
}

std::string HtmlPointsCell(const std::string& points, const std::string& score)
{
    // Trace: "9" and "  5   2" give "(5   2)"; the three-blank gap becomes ":", giving "(5:2)",
    // and the result is "9(5:2)".
    std::string s = "(" + Trimmed(score) + ")";
    // The widest gap is tried first, so the colon replaces the whole gap, not one blank of it.
    if (!ReplaceFirst(s, "   ", ":") && !ReplaceFirst(s, "  ", ":"))
        ReplaceFirst(s, " ", ":");
    return Trimmed(points) + s;
}

std::string HtmlCellText(const HtmlPageData& data, int p, int j)
{
    // j picks the row and p the column; at throws when either rank is beyond the ranking.
    const std::string& rowName = data.ranking.at(j - 1).name;
    const std::string& columnName = data.ranking.at(p - 1).name;
    int row = -1;
    int column = -1;
    // Brains are looked up by name: with a duplicate name the last index wins, and a name not
    // found gives an empty cell.
    for (int r = 0; r < int(data.crossNames.size()); ++r) {
        if (data.crossNames[r] == rowName)
            row = r;
        if (data.crossNames[r] == columnName)
            column = r;
    }
    // Guards against a cross grid shorter than crossNames.
    if (row < 0 || column < 0 || column >= int(data.cross.size())
        || row >= int(data.cross[column].size()))
        return {};
    return HtmlCrossCell(data.cross[column][row]);
}

namespace {

std::vector<std::string> PageHead(const HtmlPageData& data)
{
    const std::string name = EscapeHtml(data.pageName);
    // The refresh meta makes a browser reload the page every 15 seconds.
    std::vector<std::string> lines {
        "<!DOCTYPE html>",
        "<html>",
        "<head>",
        StrFormat("<meta charset=\"%s\" />", EscapeHtml(data.encoding).c_str()),
        "<meta http-equiv=\"refresh\" content=\"15\" />",
        StrFormat("<title>%s</title>", name.c_str()),
        StrFormat("<link rel=\"stylesheet\" type=\"text/css\" href=\"%s\" />",
            EscapeHtml(data.styleSheetAddress).c_str()),
        "</head>",
        "<body>",
        StrFormat("<h1>%s</h1>", name.c_str()),
        StrFormat("<p>Korvane %d%s Time %s</p>", data.progressPercent, "%",
            EscapeHtml(data.time).c_str()),
    };
    // The non-empty facts are joined by "; ": with no start date, a league of "15 x 15 renju" and
    // limits of "1 game a pair, move 0:00:30", the line is "15 x 15 renju; 1 game a pair, move
    // 0:00:30".
    std::string facts = data.started.empty() ? std::string() : "First game " + data.started;
    for (const std::string* fact : { &data.league, &data.limits })
        if (!fact->empty())
            facts += (facts.empty() ? "" : "; ") + *fact;
    if (!facts.empty())
        lines.push_back("<p>" + EscapeHtml(facts) + "</p>");
    // The match panel reads "firstScore firstName : secondName secondScore", with blanks left in
    // when a part is empty.
    lines.push_back(StrFormat("<p>%s %s : %s %s</p>", EscapeHtml(data.firstScore).c_str(),
        EscapeHtml(data.firstName).c_str(), EscapeHtml(data.secondName).c_str(),
        EscapeHtml(data.secondScore).c_str()));
    return lines;
}

void AddCrossTable(const HtmlPageData& data, std::vector<std::string>& lines)
{
    lines.insert(
        lines.end(), { "<table border=\"1\">", "<tbody>", "  <tr>", "    <th>X. Turnaj</th>" });
    // No ranking yet (the grid before the first one): the table has its first cell only.
    const bool ranked = !data.ranking.empty()
        && std::none_of(data.ranking.begin(), data.ranking.end(),
            [](const HtmlRankingRow& row) { return row.name.empty(); });
    if (!ranked) {
        // Closes the header row right after its corner cell.
        lines.back() += "</tr>";
        lines.push_back("</tbody></table>");
        return;
    }
    const int count = int(data.ranking.size());
    // The header row gives one name per brain in ranking order, then RANK and POINTS.
    for (const HtmlRankingRow& row : data.ranking)
        lines.push_back(Cell("th", CleanBrainName(row.name)));
    lines.push_back("    <th>RANK</th>");
    lines.push_back("    <th>POINTS</th></tr>");
    for (int p = 1; p <= count; ++p) {
        const HtmlRankingRow& row = data.ranking[p - 1];
        lines.push_back("  <tr>");
        lines.push_back(Cell("th", CleanBrainName(row.name)));
        for (int j = 1; j <= count; ++j)
            lines.push_back(j == p ? "    <td>-</td>" : Cell("td", HtmlCellText(data, p, j)));
        // The rank is the row's position, styled by the td.red rule of the style sheet.
        lines.push_back(StrFormat("    <td class=\"red\">%d</td>", p));
        lines.push_back(Cell("td", HtmlPointsCell(row.points, row.score)) + "</tr>");
    }
    lines.push_back("</tbody></table><br />");
}

// A table of rows of cells: the first row and the first column are headers. The names of
// brains stand in the first column (and, with namesAbove, in the first row too), shown as
// everywhere on the page.
void AddTable(const char* title, const char* style, const HtmlTable& table, bool namesAbove,
    std::vector<std::string>& lines)
{
    // A table with only a header row, or none, adds nothing to the page, not even its heading.
    if (table.size() < 2)
        return;
    lines.push_back(StrFormat("<h2>%s</h2>", title));
    lines.push_back(StrFormat("<table border=\"1\" class=\"%s\">", style));
    for (std::size_t r = 0; r < table.size(); ++r) {
        std::string row = "  <tr>";
        for (std::size_t c = 0; c < table[r].size(); ++c) {
            // Name cells are the first column below the header and, with namesAbove, the header
            // cells after the corner.
            const bool name = (r > 0 && c == 0) || (namesAbove && r == 0 && c > 0);
            const std::string text = name ? CleanBrainName(table[r][c]) : table[r][c];
            const bool header = r == 0 || c == 0;
            row += StrFormat(header ? "<th>%s</th>" : "<td>%s</td>", EscapeHtml(text).c_str());
        }
        lines.push_back(row + "</tr>");
    }
    lines.push_back("</table>");
}

std::string PercentEncoded(const std::string& name)
{
    // Characters outside the unreserved set become %XX of their UTF-8 bytes: "a b.rec" gives
    // "a%20b.rec".
    return QUrl::toPercentEncoding(QString::fromStdString(name)).toStdString();
}

void AddRecordLinks(const HtmlPageData& data, std::vector<std::string>& lines)
{
    if (data.records.empty())
        return;
    lines.push_back("<h2>Games</h2>");
    lines.push_back("<ul class=\"games\">");
    std::string base = data.recordAddress;
    // An empty base gives links relative to the page itself.
    if (!base.empty() && base.back() != '/')
        base += '/';
    for (const std::string& name : data.records)
        lines.push_back(StrFormat("  <li><a href=\"%s\">%s</a></li>",
            EscapeHtml(base + PercentEncoded(name)).c_str(), EscapeHtml(name).c_str()));
    lines.push_back("</ul>");
}

} // namespace

std::vector<std::string> GenerateHtml(const HtmlPageData& data)
{
    std::vector<std::string> lines = PageHead(data);
    AddCrossTable(data, lines);
    AddTable("Elo", "elo", data.elo, false, lines);
    AddTable("Likelihood of superiority", "los", data.superiority, true, lines);
    AddRecordLinks(data, lines);
    lines.push_back("</body>");
    lines.push_back("</html>");
    return lines;
}

std::string HtmlPageEncoding(const std::string& setting)
{
    // Trims and lowers first, so " Utf8 " gives UTF-8; anything else, empty included, gives
    // windows-1250.
    const std::string word = ToLowerAscii(Trimmed(setting));
    return word == "utf-8" || word == "utf8" ? Utf8PageEncoding : Cp1250PageEncoding;
}

std::string EncodeHtmlPage(const std::vector<std::string>& lines, const std::string& encoding)
{
    std::string utf8;
    for (const std::string& line : lines)
        utf8 += line + "\r\n";
    if (encoding == Utf8PageEncoding)
        return utf8;
    // Character by character, so that what CP1250 lacks becomes a reference, not a '?'.
    std::string bytes;
    // Goes code point by code point through UTF-32, and each one is converted alone.
    for (const char32_t c : QString::fromStdString(utf8).toStdU32String()) {
        const std::string one = QString::fromStdU32String(std::u32string(1, c)).toStdString();
        const std::string converted = Utf8ToCp1250(one);
        // A "?" from the converter for any character but "?" itself counts as unmapped and becomes
        // a decimal reference: U+4E2D gives "&#20013;".
        if (converted == "?" && c != U'?')
            bytes += "&#" + std::to_string(std::uint32_t(c)) + ";";
        else
            bytes += converted;
    }
    return bytes;
}

std::string HoursMinutesSeconds(long long seconds)
{
    // Negative values print as 0:00:00, and hours do not wrap: 3725 gives "1:02:05" and 90000
    // gives "25:00:00".
    seconds = std::max(0LL, seconds);
    return StrFormat("%lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

std::string DefaultStyleSheet()
{
    return "/* The results page of Korvane. Edit it to suit the site; the organiser writes it "
           "only\r\n"
           "   when there is none beside the page. */\r\n"
           "body { font-family: sans-serif; margin: 1em; color: #222; background: #fff; }\r\n"
           "h1 { font-size: 1.4em; }\r\n"
           "h2 { font-size: 1.1em; margin-top: 1.5em; }\r\n"
           "table { border-collapse: collapse; }\r\n"
           "th, td { border: 1px solid #999; padding: 0.2em 0.5em; text-align: center; }\r\n"
           "th { background: #eee; }\r\n"
           "td.red { color: #b00; font-weight: bold; }\r\n"
           "ul.games { columns: 4; }\r\n";
}

std::string HtmlPageName(const std::string& pageName)
{
    // A name that is only blanks gives the default; any other is returned as given, untrimmed.
    return Trimmed(pageName).empty() ? std::string(DefaultHtmlPageName) : pageName;
}

std::string HtmlPagePath(const std::string& tournamentDir, const std::string& pageName)
{
    return JoinPath(tournamentDir, HtmlPageName(pageName) + ".html");
}

namespace {

// Grid cells [column][row] as rows of cells.
HtmlTable RowsOf(const TableCells& cells)
{
    // Transposes the grid: cells {{"a","b"},{"c","d"}} (two columns) give rows
    // {{"a","c"},{"b","d"}}, adding rows as deeper columns need them.
    HtmlTable rows;
    for (std::size_t c = 0; c < cells.size(); ++c)
        for (std::size_t r = 0; r < cells[c].size(); ++r) {
            if (rows.size() <= r)
                rows.resize(r + 1);
            rows[r].push_back(cells[c][r]);
        }
    return rows;
}

std::string LimitsText(const TournamentSettings& settings)
{
    const GameSettings& game = settings.game;
    // "game" only for exactly one: 30 games, a 30 s move limit and a 180 s game limit give "30
    // games a pair, move 0:00:30, game 0:03:00".
    std::string text = std::to_string(settings.gamesPerPair)
        + (settings.gamesPerPair == 1 ? " game" : " games") + " a pair, move "
        + HoursMinutesSeconds(game.moveLimitS);
    if (game.gameLimitOn)
        text += ", game " + HoursMinutesSeconds(game.gameLimitS);
    if (game.memoryLimitOn)
        text += ", memory " + std::to_string(game.memoryLimitMB) + " MB";
    return text;
}

} // namespace

HtmlPageData HtmlPageDataOf(const Tournament& tournament, double now,
    const std::string& styleSheetAddress, std::vector<std::string> records)
{
    HtmlPageData data;
    data.styleSheetAddress = styleSheetAddress;
    data.time = FormatDateTime(now);
    // A classic league is left unnamed, so no league fact appears.
    if (const League& league = tournament.Settings().game.league; !league.IsClassic())
        data.league = LeagueText(league);
    // In tournament mode the progress counts all games; otherwise it counts the games of the one
    // pair.
    const int total
        = tournament.TournamentMode ? tournament.TotalGames() : tournament.Settings().gamesPerPair;
    int played = tournament.TournamentMode ? tournament.GamesDone() : tournament.GamesPlayed;
    // A finished tournament shows 100 whatever the count says.
    if (tournament.TournamentMode && tournament.TournamentFinished)
        played = total;
    // A total of 0 leaves 0 and avoids the division. Example: 7 of 30 is 23.33, which rounds to
    // 23.
    if (total > 0)
        data.progressPercent = std::clamp(int(std::lround(played * 100.0 / total)), 0, 100);
    if (!tournament.Roster.empty())
        data.limits = LimitsText(tournament.Settings());
    const Game& game = tournament.game();
    const auto& seats = game.PlayerSlots;
    // Before anything has started, both scores show "---".
    const bool started = !tournament.Roster.empty() || !game.BrainName(1).empty();
    data.firstScore = started ? ScorePanelText(seats[1].P1Win, seats[1].P2Win) : "---";
    data.secondScore = started ? ScorePanelText(seats[2].P1Win, seats[2].P2Win) : "---";
    data.firstName = game.BrainName(1);
    data.secondName = game.BrainName(2);
    // A tournament loaded from its folder has no game on the board: its current pair is named.
    const auto& roster = tournament.Roster;
    const auto nameOf = [&roster](int index) {
        // An index outside the roster gives an empty name.
        return index >= 0 && index < int(roster.size()) ? roster[index]->Name : std::string();
    };
    // The roster pair is used only when both seats on the board are empty.
    if (data.firstName.empty() && data.secondName.empty()) {
        data.firstName = nameOf(tournament.firstBrainIndex);
        data.secondName = nameOf(tournament.secondBrainIndex);
    }
    if (tournament.Roster.empty())
        data.ranking.push_back({});
    for (const TournamentPlayer* player : tournament.Ranking())
        data.ranking.push_back(
            { player->Name, std::to_string(GetPoints(*player)), RankingScoreText(*player) });
    const TableCells cells = tournament.CrossTableCells();
    const int n = int(tournament.Roster.size());
    data.crossNames.resize(n);
    data.cross.assign(n, std::vector<std::string>(n));
    for (int i = 0; i < n; ++i) {
        data.crossNames[i] = tournament.Roster[i]->Name;
        for (int r = 0; r < n; ++r)
            data.cross[i][r] = cells[i + 1][r + 1];
    }
    // The Elo and superiority tables need two brains or more; below that they stay empty and are
    // not shown.
    if (n > 1) {
        data.elo = RowsOf(tournament.EloTableCells());
        data.superiority = RowsOf(tournament.SuperiorityTableCells());
    }
    data.records = std::move(records);
    return data;
}

} // namespace korvane
