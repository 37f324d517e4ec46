#pragma once

// A game's record as data: the two brains' names and every stone with its think time. Its
// lines are those of a ".rec" file; a replay reads them back with a cursor. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

namespace korvane {

struct RecordedMove {
    int x = -1;
    int y = -1;
    std::int32_t timeMs = 0;
};

class GameRecord {
public:
    void Clear();
    void SetNames(const std::string& first, const std::string& second);
    void Add(int x, int y, std::int32_t timeMs);

    // The file's lines: two name lines, then "x,y,t" per stone; a loaded record's own lines.
    std::vector<std::string> Lines() const;
    // Takes a record file's lines; the read cursor goes to the first move.
    void SetLines(std::vector<std::string> lines);
    // The next move of a loaded record, or the no-move (-1, -1) at its end or at a line that is
    // not a move.
    RecordedMove ReadNext();
    bool AtEnd() const { return m_cursor >= m_loaded.size(); }

    const std::string& FirstName() const { return m_first; }
    const std::string& SecondName() const { return m_second; }
    const std::vector<RecordedMove>& Moves() const { return m_moves; }

private:
    std::string m_first;
    std::string m_second;
    std::vector<RecordedMove> m_moves;
    std::vector<std::string> m_loaded;
    std::size_t m_cursor = 0;
};

// "0102pbpb01.rec": roster numbers of both sides, the two name prefixes, the game's number.
std::string RecordFileName(int firstIndex, int secondIndex, const std::string& firstName,
    const std::string& secondName, int gameNumber);

} // namespace korvane
