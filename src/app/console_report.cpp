/*
 * Turns results tables into console text or JSON and formats a running tournament's progress line.
 * Tables are column-major, cells[col][row], with the header captions in row 0. TableAsText aligns
 * columns by UTF-8 length, WithEnglishHeaders swaps known captions, and TableAsJson keys each
 * later row by row 0.
 */
#include "app/console_report.h"

#include "core/json_text.h"
#include "core/text_util.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace korvane {

std::string TableAsText(const TableCells& cells, int firstRow)
{
    const int cols = int(cells.size());
    const int rows = cells.empty() ? 0 : int(cells[0].size());
    std::vector<std::size_t> widths(cols, 0);
    for (int col = 0; col < cols; ++col)
        for (int row = firstRow; row < rows; ++row)
            widths[col] = std::max(widths[col], Utf8Length(cells[col][row]));
    std::string text;
    for (int row = firstRow; row < rows; ++row) {
        std::string line;
        for (int col = 0; col < cols; ++col)
            line += PadRight(cells[col][row], widths[col]) + (col + 1 < cols ? "  " : "");
        // Drops the padding that the last cells leave at the end of the line.
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        text += line + "\n";
    }
    return text;
}

namespace {

std::string EnglishCaption(const std::string& caption)
{
    static const std::pair<const char*, const char*> words[] = {
        { "AI", "brain" },
        { "Body", "points" },
        { "Skóre", "score" },
        { "Tahy", "moves" },
        { "Sum", "sum" },
        { "Errors+TO", "errors+time-outs" },
    };
    for (const auto& [window, console] : words)
        if (caption == window)
            return console;
    return caption;
}

} // namespace

TableCells WithEnglishHeaders(TableCells cells)
{
    for (auto& column : cells)
        if (!column.empty())
            column[0] = EnglishCaption(column[0]);
    // Column 0 holds row captions, so its cells are translated as well as the header row.
    if (!cells.empty())
        for (auto& cell : cells[0])
            cell = EnglishCaption(cell);
    return cells;
}

std::string TableAsJson(const TableCells& cells)
{
    const int cols = int(cells.size());
    const int rows = cells.empty() ? 0 : int(cells[0].size());
    std::string json = "[";
    // Row 0 only supplies keys, so a table holding just a header gives "[]".
    for (int row = 1; row < rows; ++row) {
        json += row > 1 ? ",{" : "{";
        for (int col = 0; col < cols; ++col) {
            // An empty header becomes "rank" in column 0, else e.g. "column3" for column 3.
            const std::string key = cells[col][0].empty() ? (col == 0 ? "rank" : "column" + std::to_string(col)) : cells[col][0];
            json += (col ? "," : "") + JsonString(key) + ":" + JsonString(cells[col][row]);
        }
        json += "}";
    }
    return json + "]";
}

std::string ProgressText(int played, int total, const std::string& pair, double elapsedSeconds)
{
    // The played count is padded to the digits of total: 12 of 40 prints "[12/40]", 5 of 40 prints
    // "[ 5/40]".
    std::string text = StrFormat("[%*d/%d] %s", int(std::to_string(total).size()), played, total, pair.c_str());
    if (played > 0 && total > played) {
        // Average time per game times games left: 30 s over 12 games with 28 left is 70 s, printed
        // "00:01:10".
        const long long left = std::llround(elapsedSeconds / played * (total - played));
        text += StrFormat("  left %02lld:%02lld:%02lld", left / 3600, left / 60 % 60, left % 60);
    }
    return text;
}

} // namespace korvane
