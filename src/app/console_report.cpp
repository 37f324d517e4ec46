#include "app/console_report.h"

#include "core/text_util.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace korvane {

std::string GridAsText(const StringGrid& grid, int firstRow)
{
    std::vector<std::size_t> widths(grid.colCount(), 0);
    for (int col = 0; col < grid.colCount(); ++col)
        for (int row = firstRow; row < grid.rowCount(); ++row)
            widths[col] = std::max(widths[col], Utf8Length(grid.cell(col, row)));
    std::string text;
    for (int row = firstRow; row < grid.rowCount(); ++row) {
        std::string line;
        for (int col = 0; col < grid.colCount(); ++col)
            line += PadRight(grid.cell(col, row), widths[col]) + (col + 1 < grid.colCount() ? "  " : "");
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
