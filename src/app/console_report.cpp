#include "app/console_report.h"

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
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        text += line + "\n";
    }
    return text;
}

std::string ProgressText(int played, int total, const std::string& pair, double elapsedSeconds)
{
    std::string text = StrFormat("[%*d/%d] %s", int(std::to_string(total).size()), played, total, pair.c_str());
    if (played > 0 && total > played) {
        const long long left = std::llround(elapsedSeconds / played * (total - played));
        text += StrFormat("  left %02lld:%02lld:%02lld", left / 3600, left / 60 % 60, left % 60);
    }
    return text;
}

} // namespace korvane
