/*
 * Turns an openings file into the stones each tournament game starts from. ReadOpeningsFile parses
 * the file line by line into openings. An OpeningSchedule then maps a pair and game to a use
 * (UseOf), and that use to an opening and a symmetry through the seeded draw. StonesFor turns each
 * stone by that symmetry. Nothing changes between calls, so the same settings, roster size and
 * games count give a game the same stones each time.
 */
#include "tournament/opening_schedule.h"

#include "core/opening_notation.h"
#include "core/text_util.h"
#include "platform/text_file.h"

#include <algorithm>

namespace korvane {

namespace {

    // SplitMix64: a seed and a number give a well spread number, the same on every machine.
    std::uint64_t mix(std::uint64_t value)
    {
        value += 0x9E3779B97F4A7C15ull;
        value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
        value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
        return value ^ (value >> 31);
    }

    std::string baseName(const std::string& path)
    {
        const auto slash = path.rfind('/');
        return slash == std::string::npos ? path : path.substr(slash + 1);
    }

} // namespace

OpeningsFile ReadOpeningsFile(const std::string& path, int boardSize, GameRule rule)
{
    OpeningsFile file;
    std::vector<std::string> lines;
    if (!ReadTextLines(path, lines)) {
        file.error = "cannot read the openings file " + path;
        return file;
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Lines of only spaces, tabs or carriage returns are skipped but still counted, so i + 1
        // stays the file's own line number in an error.
        if (lines[i].find_first_not_of(" \t\r") == std::string::npos)
            continue;
        const ParsedOpening parsed = ParseOpeningLine(lines[i], boardSize, rule);
        if (!parsed.error.empty()) {
            file.error = StrFormat("%s line %d: %s", baseName(path).c_str(), int(i) + 1, parsed.error.c_str());
            // One bad line voids the whole file: no opening of it is kept.
            file.openings.clear();
            file.lines.clear();
            return file;
        }
        file.openings.push_back(parsed.stones);
        file.lines.push_back(lines[i]);
    }
    if (file.openings.empty())
        file.error = "the openings file " + path + " holds no opening";
    return file;
}

Move SymmetricPoint(Move point, int symmetry, int boardSize)
{
    const int last = boardSize - 1;
    int x = point.x, y = point.y;
    // The bits combine: on 15 x 15, symmetry 5 swaps [2,9] to [9,2], then mirrors x to [5,2].
    if (symmetry & 4)
        std::swap(x, y);
    if (symmetry & 1)
        x = last - x;
    if (symmetry & 2)
        y = last - y;
    return Move { x, y };
}

OpeningSchedule::OpeningSchedule(std::vector<std::vector<Move>> openings, const OpeningsFileSettings& settings,
    int boardSize, int rosterSize, int gamesPerPair)
    : m_openings(std::move(openings))
    , m_settings(settings)
    , m_boardSize(boardSize)
    , m_rosterSize(rosterSize)
    , m_gamesPerPair(std::max(gamesPerPair, 1))
{
}

int OpeningSchedule::UseOf(int p, int q, int game) const
{
    if (p > q)
        std::swap(p, q);
    const int n = m_rosterSize;
    // Pairs p < q are numbered row by row: with n = 4, (0,1) is 0, (0,3) is 2, (1,2) is 3 and
    // (2,3) is 5.
    const int pairIndex = p * (2 * n - p - 1) / 2 + (q - p - 1);
    const int usesPerPair = (m_gamesPerPair + 1) / 2;
    // Each pair owns (gamesPerPair + 1) / 2 consecutive uses, and games 1 and 2 share the first.
    // With 4 games, games 3 and 4 of pair 3 make use 3 * 2 + 1 = 7. A game below 1 counts as game
    // 1.
    return pairIndex * usesPerPair + (std::max(game, 1) - 1) / 2;
}

std::uint64_t OpeningSchedule::draw(int use, std::uint64_t salt) const
{
    // The salt keeps the opening draw (1) and the symmetry draw (2) of one use apart.
    return mix(mix((std::uint64_t(m_settings.seed) << 8) ^ salt) ^ std::uint64_t(use));
}

int OpeningSchedule::OpeningIndexOf(int use) const
{
    const auto count = std::uint64_t(m_openings.size());
    if (!m_settings.random)
        return int(std::uint64_t(use) % count);
    return int(draw(use, 1) % count);
}

int OpeningSchedule::SymmetryOf(int use) const { return m_settings.symmetry ? int(draw(use, 2) % 8) : 0; }

std::vector<Move> OpeningSchedule::StonesFor(int p, int q, int game) const
{
    if (m_openings.empty())
        return {};
    const int use = UseOf(p, q, game);
    // The copy is turned, so the stored opening stays as read for later games.
    std::vector<Move> stones = m_openings[std::size_t(OpeningIndexOf(use))];
    const int symmetry = SymmetryOf(use);
    for (Move& stone : stones)
        stone = SymmetricPoint(stone, symmetry, m_boardSize);
    return stones;
}

} // namespace korvane
