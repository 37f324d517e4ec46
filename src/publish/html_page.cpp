#include "publish/html_page.h"

#include "core/text_util.h"
#include "platform/clock.h"
#include "platform/text_file.h"
#include "tournament/results_text.h"
#include "tournament/tournament.h"

#include <QString>
#include <cmath>

namespace korvane {

namespace {

std::string Trim(const std::string& text)
{
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

void ReplaceAll(std::string& text, const std::string& what, const std::string& with)
{
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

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
    return StrFormat("    <%s>%s</%s>", tag, EscapeHtml(text).c_str(), tag);
}

} // namespace

std::string CleanBrainName(const std::string& name)
{
    std::string clean = name;
    const auto at = ToLowerAscii(clean).find("pbrain-");
    if (at != std::string::npos)
        clean.erase(at, 7);
    if (clean.empty())
        return clean;
    const QString text = QString::fromStdString(clean);
    const int firstLength = text.at(0).isHighSurrogate() && text.size() > 1 ? 2 : 1;
    return (text.left(firstLength).toUpper() + text.mid(firstLength)).toStdString();
}

std::string EscapeHtml(const std::string& text)
{
    std::string escaped;
    escaped.reserve(text.size());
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
    ReduceBlanks(cell);
    ReplaceFirst(cell, " ", ":");
    ReduceBlanks(cell);
    if (cell.empty())
        return cell;
    ReplaceFirst(cell, " ", ":");
    if (cell.front() == ':')
        cell.erase(0, 1);
    // The match points after the second colon are not shown.
    cell.resize(cell.size() >= 2 ? cell.size() - 2 : 0);
    return cell;
}

std::string HtmlPointsCell(const std::string& points, const std::string& score)
{
    std::string s = "(" + Trim(score) + ")";
    if (!ReplaceFirst(s, "   ", ":") && !ReplaceFirst(s, "  ", ":"))
        ReplaceFirst(s, " ", ":");
    return Trim(points) + s;
}

std::string HtmlCellText(const HtmlPageData& data, int p, int j)
{
    const std::string& rowName = data.ranking.at(j - 1).name;
    const std::string& columnName = data.ranking.at(p - 1).name;
    int row = -1;
    int column = -1;
    for (int r = 0; r < int(data.crossNames.size()); ++r) {
        if (data.crossNames[r] == rowName)
            row = r;
        if (data.crossNames[r] == columnName)
            column = r;
    }
    if (row < 0 || column < 0 || column >= int(data.cross.size())
        || row >= int(data.cross[column].size()))
        return {};
    return HtmlCrossCell(data.cross[column][row]);
}

std::vector<std::string> GenerateHtml(const HtmlPageData& data)
{
    std::vector<std::string> lines {
        "<HTML>",
        "<head>",
        StrFormat("<link rel=\"stylesheet\" type=\"text/css\" href=\"%s\">",
            EscapeHtml(data.styleSheetAddress).c_str()),
        "<meta http-equiv=\"refresh\" content=\"15\">",
        "</head>",
        "<BODY>",
        StrFormat("<p>Korvane %d%s Time %s</p>", data.progressPercent, "%",
            EscapeHtml(data.time).c_str()),
        StrFormat("<p>%s %s : %s %s</p>", EscapeHtml(data.firstScore).c_str(),
            EscapeHtml(data.firstName).c_str(), EscapeHtml(data.secondName).c_str(),
            EscapeHtml(data.secondScore).c_str()),
        "<TABLE border=1>",
        "<TBODY>",
        "  <TR>",
        "    <TH>X. Turnaj</TH>",
    };
    const int ranked = int(data.ranking.size());
    for (const HtmlRankingRow& row : data.ranking) {
        // A ranking that is not there yet ends the page right here, unclosed.
        if (row.name.empty())
            return lines;
        lines.push_back(Cell("TH", CleanBrainName(row.name)));
    }
    lines.push_back("    <TH>RANK</TH>");
    lines.push_back("    <TH>__POINTS__</TH></TR>");
    for (int p = 1; p <= ranked; ++p) {
        const HtmlRankingRow& row = data.ranking[p - 1];
        lines.push_back("  <TR>");
        lines.push_back(Cell("TH", CleanBrainName(row.name)));
        for (int j = 1; j <= ranked; ++j)
            lines.push_back(j == p ? "    <TD>-</TD>" : Cell("TD", HtmlCellText(data, p, j)));
        lines.push_back(StrFormat("    <TD class=red>%d</TD>", p));
        lines.push_back(Cell("TD", HtmlPointsCell(row.points, row.score)) + "</TR>");
    }
    lines.back() += "</TBODY></TABLE><BR>";
    lines.push_back("</HTML>");
    return lines;
}

std::string HtmlPageName(const std::string& pageName)
{
    return Trim(pageName).empty() ? std::string(DefaultHtmlPageName) : pageName;
}

std::string HtmlPagePath(const std::string& tournamentDir, const std::string& pageName)
{
    return JoinPath(tournamentDir, HtmlPageName(pageName) + ".html");
}

HtmlPageData HtmlPageDataOf(
    const Tournament& tournament, double now, const std::string& styleSheetAddress)
{
    HtmlPageData data;
    data.styleSheetAddress = styleSheetAddress;
    data.time = FormatDateTime(now);
    const int total
        = tournament.TournamentMode ? tournament.TotalGames() : tournament.Settings().gamesPerPair;
    int played = tournament.TournamentMode ? tournament.GamesDone() : tournament.GamesPlayed;
    if (tournament.TournamentMode && tournament.TournamentFinished)
        played = total;
    if (total > 0)
        data.progressPercent = std::clamp(int(std::lround(played * 100.0 / total)), 0, 100);
    const Game& game = tournament.game();
    const auto& seats = game.PlayerSlots;
    const bool started = !tournament.Roster.empty() || !game.BrainName(1).empty();
    data.firstScore = started ? ScorePanelText(seats[1].P1Win, seats[1].P2Win) : "---";
    data.secondScore = started ? ScorePanelText(seats[2].P1Win, seats[2].P2Win) : "---";
    data.firstName = game.BrainName(1);
    data.secondName = game.BrainName(2);
    if (tournament.Roster.empty())
        data.ranking.push_back({});
    for (const TTournamentPlayer* player : tournament.Ranking())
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
    return data;
}

} // namespace korvane
