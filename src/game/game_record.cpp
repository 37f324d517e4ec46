/*
 * Collects a game's record and plays a loaded one back. While a game runs, SetNames and Add fill
 * the names and moves, and Lines turns them into the file's lines. A loaded file goes in through
 * SetLines, and ReadNext hands out its moves one at a time from a cursor that starts past the two
 * name lines. Once lines are loaded, Lines returns them unchanged until Clear, even if moves are
 * added.
 */
#include "game/game_record.h"

#include "core/board.h"
#include "core/text_util.h"

namespace korvane {

namespace {

// The moves of a record file begin on its third line.
constexpr std::size_t FirstMoveLine = 2;

} // namespace

void GameRecord::Clear()
{
    m_first.clear();
    m_second.clear();
    m_moves.clear();
    m_loaded.clear();
    m_cursor = 0;
}

void GameRecord::SetNames(const std::string& first, const std::string& second)
{
    m_first = first;
    m_second = second;
}

void GameRecord::Add(int x, int y, std::int32_t timeMs) { m_moves.push_back(RecordedMove { x, y, timeMs }); }

std::vector<std::string> GameRecord::Lines() const
{
    if (!m_loaded.empty())
        return m_loaded;
    std::vector<std::string> lines { m_first, m_second };
    // Room for the two name lines and one line per move.
    lines.reserve(m_moves.size() + FirstMoveLine);
    for (const RecordedMove& move : m_moves)
        lines.push_back(FormatRecordLine(move.x, move.y, move.timeMs));
    return lines;
}

void GameRecord::SetLines(std::vector<std::string> lines)
{
    // Clearing first drops the moves and the cursor of an earlier game.
    Clear();
    m_first = lines.size() > 0 ? lines[0] : std::string();
    // A file of fewer than two lines gives empty names, and its cursor then starts at or past the
    // end, so ReadNext gives no move.
    m_second = lines.size() > 1 ? lines[1] : std::string();
    m_loaded = std::move(lines);
    m_cursor = FirstMoveLine;
}

RecordedMove GameRecord::ReadNext()
{
    if (AtEnd())
        return {};
    // The cursor moves on even when the line does not parse.
    const std::string& line = m_loaded[m_cursor++];
    std::int8_t x = -1, y = -1;
    std::int32_t t = 0;
    try {
        if (ParseMoveLine(line, x, y, t))
            return RecordedMove { x, y, t };
    } catch (const std::exception&) {
        // A line that is not a move ends the replayed game like the end of the record.
    }
    return {};
}

std::string RecordFileName(int firstIndex, int secondIndex, const std::string& firstName,
    const std::string& secondName, int gameNumber)
{
    // For example, indices 0 and 1 in game 3 give "0102", the two prefixes, then "03.rec". A
    // roster number of 100 or more takes three digits.
    return StrFormat("%02d%02d%s%s%02d.rec", firstIndex + 1, secondIndex + 1, FileNamePrefix(firstName).c_str(),
        FileNamePrefix(secondName).c_str(), gameNumber);
}

} // namespace korvane
