/*
 * Builds the organiser's file-protocol texts (board, timeouts, side) and writes them, finds and
 * reads the brain's answer under any letter case of its name, builds a file brain's command line
 * and turns an answer into a move. AnswerFiles serves both RemoveOldAnswers, run before the brain,
 * and ReadBrainAnswer, run after it. ProtocolFiles either writes through WriteProtocolFile every
 * time or keeps one RewrittenFile per path between writes.
 */
#include "players/protocol_files.h"

#include "core/int_text.h"
#include "platform/text_file.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <cstdint>
#include <filesystem>
#include <fstream>

namespace korvane {

namespace {

constexpr std::string_view CrLf = "\r\n";
constexpr std::string_view ExeSuffix = ".exe";

// Lowers only text; lowerPart must already be lower case, or it is never found.
bool ContainsNoCase(std::string_view text, std::string_view lowerPart)
{
    std::string lower(text);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower.find(lowerPart) != std::string::npos;
}

} // namespace

std::string BoardFileText(const Board& board)
{
    std::string text;
    // One mark per cell plus CR LF per row: a 20-cell board reserves 20 * 22 = 440 bytes.
    text.reserve(board.size * (board.size + CrLf.size()));
    // Rows go out by y and columns by x, so each text line is one y with x running along it, read
    // as board[x][y].
    for (int y = 0; y < board.size; ++y) {
        for (int x = 0; x < board.size; ++x)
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

std::string SideFileText(StoneMark mark)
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

std::vector<std::string> AnswerFiles(const std::string& dir)
{
    std::vector<std::string> names;
    std::error_code error;
    // With the error code, an unreadable directory yields no names instead of throwing; an empty
    // dir means the current one.
    for (const auto& entry : std::filesystem::directory_iterator(dir.empty() ? "." : dir, error)) {
        const std::string name = entry.path().filename().string();
        // Equal length plus a case-free match means the whole name is "tah.dat" in some letter
        // case, e.g. "TAH.DAT" but not "old_tah.dat".
        if (name.size() == std::strlen(AnswerFileName) && ContainsNoCase(name, AnswerFileName))
            names.push_back(name);
    }
    // The brain's own spellings first, the organiser's side file last.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        // The side file sorts after every other name; the rest go in byte order, so "TAH.DAT"
        // comes before "Tah.dat".
        return (a == SideFileName) != (b == SideFileName) ? b == SideFileName : a < b;
    });
    return names;
}

void RemoveOldAnswers(const std::string& dir)
{
    // The side file is kept: the organiser writes it before the brain runs.
    for (const std::string& name : AnswerFiles(dir)) {
        if (name != SideFileName)
            RemoveFile(JoinPath(dir, name));
    }
}

bool ReadFirstLine(const std::string& path, std::size_t maxBytes, std::string& line)
{
    line.clear();
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char buffer[512];
    bool ok = true;
    // Stops at the first CR or LF, at end of file, or once maxBytes are held; a file without a
    // line end gives all of it, up to maxBytes.
    while (line.size() < maxBytes) {
        // Never asks for more than is left under maxBytes, so the line cannot grow past it.
        const ssize_t got = read(fd, buffer, std::min(sizeof buffer, maxBytes - line.size()));
        // A read cut short by a signal is retried; any other error ends the loop with false.
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        const std::string_view chunk(buffer, static_cast<std::size_t>(got));
        const std::size_t end = chunk.find_first_of("\r\n");
        line.append(chunk.substr(0, end));
        if (end != std::string_view::npos)
            break;
    }
    close(fd);
    return ok;
}

std::string ReadBrainAnswer(const std::string& dir)
{
    for (const std::string& name : AnswerFiles(dir)) {
        std::string line;
        // An unreadable or empty file is skipped and the next spelling tried.
        if (!ReadFirstLine(JoinPath(dir, name), MaxAnswerLine, line) || line.empty())
            continue;
        // The side file as the organiser wrote it: the brain did not answer in it.
        if (name == SideFileName && (line == "x" || line == "o"))
            continue;
        return line;
    }
    return {};
}

ProtocolFiles::ProtocolFiles() = default;

ProtocolFiles::~ProtocolFiles() = default;

void ProtocolFiles::SetKeptOpen(bool on)
{
    // Switching off drops every kept file, so later writes go through WriteProtocolFile and open
    // the file afresh.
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
    // Files are matched by their full path, and one is made on the first write to that path, then
    // reused.
    auto kept = std::find_if(
        m_open.begin(), m_open.end(), [&](const auto& file) { return file->path() == path; });
    if (kept == m_open.end())
        kept = m_open.insert(m_open.end(), std::make_unique<RewrittenFile>(path));
    (*kept)->Write(bytes);
}

std::string FileBrainCommandLine(std::string_view brainName, std::string_view params)
{
    std::string line(brainName);
    // The suffix is looked for anywhere in the name: "brain" becomes "brain.exe params", while
    // "Brain.EXE" stays as it is.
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
        // A false return from ParseMoveLine leaves x, y and t untouched.
        if (!ParseMoveLine(text, px, py, pt))
            return false;
    } catch (const std::exception&) {
        // Only an exception resets the move to (-1, -1); t is left as it was.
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
