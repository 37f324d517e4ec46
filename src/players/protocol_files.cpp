#include "players/protocol_files.h"

#include "core/int_text.h"
#include "platform/text_file.h"

#include <algorithm>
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
    // Rewritten in place before every move: a brain reads these files only after they were
    // written, and replacing the file each time would make the filesystem flush it each time.
    OverwriteFile(JoinPath(dir, name), bytes);
}

ProtocolFiles::ProtocolFiles() = default;

ProtocolFiles::~ProtocolFiles() = default;

void ProtocolFiles::SetKeptOpen(bool on)
{
    m_keptOpen = on;
    if (!on)
        m_open.clear();
}

void ProtocolFiles::Write(const std::string& dir, const char* name, const std::string& bytes)
{
    if (!m_keptOpen) {
        WriteProtocolFile(dir, name, bytes);
        return;
    }
    const std::string path = JoinPath(dir, name);
    auto kept = std::find_if(
        m_open.begin(), m_open.end(), [&](const auto& file) { return file->path() == path; });
    if (kept == m_open.end())
        kept = m_open.insert(m_open.end(), std::make_unique<RewrittenFile>(path));
    (*kept)->Write(bytes);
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
