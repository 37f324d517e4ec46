/*
 * Reads one move's input from the organiser's files in a folder and writes the answer back. Lines
 * are read whole with a trailing CR dropped. The board is parsed cell by cell into a cleared
 * Position, the side comes from the first character of its file, and the clock values are
 * optional. Answers go to a temporary file that is renamed over the target.
 */
#include "turn_files.h"

#include <fstream>
#include <vector>

namespace korvane::brain {
namespace {

bool readLines(const std::filesystem::path& file, std::vector<std::string>& lines)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    std::string line;
    while (std::getline(in, line)) {
        // Files may have CR LF endings; the CR would otherwise be read as a bad cell or break a
        // number.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return true;
}

int markOfChar(char c)
{
    switch (c) {
    case 'x':
    case 'X':
        return 1;
    case 'o':
    case 'O':
        return 2;
    case '-':
        return 0;
    default:
        return -1;
    }
}

bool readBoard(const std::filesystem::path& file, Position& position, std::string& error)
{
    std::vector<std::string> lines;
    // Lines past the twentieth and characters past the twentieth in a row are ignored.
    if (!readLines(file, lines) || lines.size() < kBoardSize) {
        error = "cannot read " + std::to_string(kBoardSize) + " lines from " + file.string();
        return false;
    }
    // Clearing comes after the line count check; a bad cell found later still leaves a partly
    // filled position behind when false is returned.
    position.clear();
    for (int y = 0; y < kBoardSize; ++y) {
        const std::string& row = lines[y];
        for (int x = 0; x < kBoardSize; ++x) {
            // A row shorter than twenty characters fails at its first missing column.
            const int mark = x < static_cast<int>(row.size()) ? markOfChar(row[x]) : -1;
            if (mark < 0) {
                error = file.string() + ": bad cell at x=" + std::to_string(x)
                    + ", y=" + std::to_string(y);
                return false;
            }
            if (mark > 0)
                position.place({ x, y }, mark);
        }
    }
    return true;
}

bool readSide(const std::filesystem::path& file, int& mark, std::string& error)
{
    std::vector<std::string> lines;
    mark = -1;
    if (readLines(file, lines) && !lines.empty() && lines[0].size() >= 1)
        mark = markOfChar(lines[0][0]);
    if (mark != 1 && mark != 2) {
        error = file.string() + " does not say \"x\" or \"o\"";
        return false;
    }
    return true;
}

// A missing or unreadable time file leaves the limits unknown, which means the default budget.
void readTimes(const std::filesystem::path& file, TimeInfo& time)
{
    std::vector<std::string> lines;
    if (!readLines(file, lines))
        return;
    try {
        // The turn limit is read as seconds and stored as milliseconds, while the time left is
        // stored as read.
        if (lines.size() >= 1)
            time.timeoutTurn = std::stoll(lines[0]) * 1000;
        if (lines.size() >= 2)
            time.timeLeft = std::stoll(lines[1]);
    } catch (const std::exception&) {
    }
}

bool replaceFile(const std::filesystem::path& file, const std::string& text, std::string& error)
{
    std::filesystem::path temporary = file;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        // The CR LF is added here, so callers pass the text without a line ending.
        out << text << "\r\n";
        out.close();
        if (!out) {
            error = "cannot write " + temporary.string();
            return false;
        }
    }
    std::error_code code;
    std::filesystem::rename(temporary, file, code);
    if (code) {
        error = "cannot rename " + temporary.string() + ": " + code.message();
        // The temporary file is removed so a failed rename leaves nothing behind; the error text
        // already holds the rename failure.
        std::filesystem::remove(temporary, code);
        return false;
    }
    return true;
}

} // namespace

bool readTurnFiles(const std::filesystem::path& folder, FileTurn& turn, std::string& error)
{
    if (!readBoard(folder / "Plocha.dat", turn.position, error))
        return false;
    if (!readSide(folder / "Tah.dat", turn.ownMark, error))
        return false;
    // A missing time file never fails the turn.
    readTimes(folder / "TimeOuts.dat", turn.time);
    return true;
}

bool writeMoveFile(const std::filesystem::path& folder, const std::string& text, std::string& error)
{
    // The answer file is "tah.dat" in lower case, so on a case-sensitive file system it is a
    // different file from the input "Tah.dat".
    return replaceFile(folder / "tah.dat", text, error);
}

bool writeMessageFile(
    const std::filesystem::path& folder, const std::string& text, std::string& error)
{
    return replaceFile(folder / "msg.dat", text, error);
}

} // namespace korvane::brain
