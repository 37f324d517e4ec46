#include "players/protocol_files.h"

#include "core/int_text.h"
#include "platform/text_file.h"

#include <atomic>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>

namespace korvane {

namespace {

constexpr std::string_view CrLf = "\r\n";
constexpr std::string_view ExeSuffix = ".exe";

bool ContainsNoCase(std::string_view text, std::string_view lowerPart)
{
    std::string lower(text);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower.find(lowerPart) != std::string::npos;
}

// A name no other writer of this process uses at the same moment.
std::string TemporaryPath(const std::string& path)
{
    static std::atomic<unsigned> counter { 0 };
    return path + ".tmp" + std::to_string(++counter);
}

} // namespace

std::string BoardFileText(const TBoard& board)
{
    std::string text;
    text.reserve(BoardSize * (BoardSize + CrLf.size()));
    for (int y = 0; y < BoardSize; ++y) {
        for (int x = 0; x < BoardSize; ++x)
            text += MarkChar(board[x][y].Mark);
        text += CrLf;
    }
    return text;
}

std::string TimeoutsFileText(int moveTimeoutSeconds, int gameTimeLeftMs)
{
    std::string text = std::to_string(moveTimeoutSeconds);
    text += CrLf;
    text += std::to_string(gameTimeLeftMs);
    text += CrLf;
    return text;
}

std::string SideFileText(TMark mark)
{
    std::string text(1, MarkChar(mark));
    text += CrLf;
    return text;
}

void WriteProtocolFile(const std::string& dir, const char* name, const std::string& bytes)
{
    const std::string path = JoinPath(dir, name);
    const std::string temporary = TemporaryPath(path);
    std::error_code ignored;
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::filesystem::remove(temporary, ignored);
            return;
        }
    }
    std::error_code renameError;
    std::filesystem::rename(temporary, path, renameError);
    if (renameError)
        std::filesystem::remove(temporary, ignored);
}

std::string FileBrainCommandLine(std::string_view brainName, std::string_view params)
{
    std::string line(brainName);
    if (!ContainsNoCase(brainName, ExeSuffix))
        line += ExeSuffix;
    line += ' ';
    line += params;
    if (line.size() > MaxFileBrainCommandLine)
        line.resize(MaxFileBrainCommandLine);
    return line;
}

bool ParseMoveText(std::string_view text, int& x, int& y, int& t)
{
    std::int8_t px = 0, py = 0;
    std::int32_t pt = 0;
    try {
        if (!ParseMoveLine(text, px, py, pt))
            return false;
    } catch (const std::exception&) {
        x = -1;
        y = -1;
        return false;
    }
    x = px;
    y = py;
    t = pt;
    return true;
}

} // namespace korvane
