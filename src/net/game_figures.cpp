/*
 * Carries each game's per-side think time and peak memory as text, from the GameOutcome that
 * measured them to the ReportedGame lists that take them. FiguresOf takes the numbers from an
 * outcome, and EncodeWorkFigures writes a head line naming the work followed by one line per game.
 * DecodeWorkFigures reads that text back strictly, and ApplyFigures overwrites the outcomes of the
 * matching games.
 */
#include "net/game_figures.h"

#include "core/text_util.h"
#include "net/pair_result.h"
#include "platform/clock.h"

#include <charconv>

namespace korvane {

namespace {

constexpr std::string_view FiguresHead = "figures ";

// A whole decimal number of the type, nothing before or after it.
template <typename Number>
bool ReadNumber(std::string_view text, Number& value)
{
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    // from_chars must consume the whole text, and a leading '-' is refused so that a signed type
    // cannot take a negative value.
    return error == std::errc() && at == end && !text.empty() && text[0] != '-';
}

std::vector<std::string_view> Words(std::string_view line)
{
    std::vector<std::string_view> words;
    while (true) {
        // Splits on every single space, so two spaces in a row yield an empty word that ReadNumber
        // then refuses.
        const std::size_t blank = line.find(' ');
        words.push_back(line.substr(0, blank));
        if (blank == std::string_view::npos)
            return words;
        line.remove_prefix(blank + 1);
    }
}

std::optional<std::pair<int, GameFigures>> ReadGameLine(std::string_view line)
{
    const std::vector<std::string_view> words = Words(line);
    int game = 0;
    GameFigures figures;
    // A game line needs exactly five words: the game number (at least 1), the two think times,
    // then the two peak memories, e.g. "3 1200 900 51200 48000".
    if (words.size() != 5 || !ReadNumber(words[0], game) || game < 1)
        return std::nullopt;
    for (int side = 1; side <= 2; ++side)
        if (!ReadNumber(words[side], figures.thinkMs[side]) || !ReadNumber(words[2 + side], figures.peakMemoryKB[side]))
            return std::nullopt;
    return std::make_pair(game, figures);
}

} // namespace

GameFigures FiguresOf(const GameOutcome& outcome)
{
    GameFigures figures;
    for (int side = 1; side <= 2; ++side) {
        figures.thinkMs[side] = WholeMs(outcome.sides[side].thinkTime);
        figures.peakMemoryKB[side] = outcome.sides[side].peakMemoryKB;
    }
    return figures;
}

std::string EncodeWorkFigures(const WorkFigures& figures)
{
    std::string text = std::string(FiguresHead) + WorkMessage(figures.work) + "\n";
    for (const auto& [game, f] : figures.games)
        text += StrFormat("%d %lld %lld %u %u\n", game, (long long)f.thinkMs[1], (long long)f.thinkMs[2],
            unsigned(f.peakMemoryKB[1]), unsigned(f.peakMemoryKB[2]));
    return text;
}

std::optional<WorkFigures> DecodeWorkFigures(std::string_view text, std::string& problem)
{
    const std::size_t end = text.find('\n');
    const std::string_view head = text.substr(0, end);
    std::optional<LinkWork> work;
    if (head.starts_with(FiguresHead))
        work = ParseWorkMessage(head.substr(FiguresHead.size()));
    // The head must also be followed by a newline, so a text holding only the head is refused.
    if (!work || end == std::string_view::npos) {
        problem = "no figures line 'figures i,j[,k]' at their head";
        return std::nullopt;
    }
    WorkFigures figures { *work, {} };
    std::string_view rest = text.substr(end + 1);
    for (int number = 2; !rest.empty(); ++number) {
        const std::size_t lineEnd = rest.find('\n');
        // Every game line must end with '\n', so a last line without one is refused, as is a game
        // number already read.
        const auto game = lineEnd == std::string_view::npos ? std::nullopt : ReadGameLine(rest.substr(0, lineEnd));
        if (!game || !figures.games.insert(*game).second) {
            problem = StrFormat("figures line %d is no 'game time1 time2 memory1 memory2' of a game not named before",
                number);
            return std::nullopt;
        }
        rest.remove_prefix(lineEnd + 1);
    }
    return figures;
}

void ApplyFigures(std::vector<ReportedGame>& games, const std::map<int, GameFigures>& figures)
{
    for (ReportedGame& game : games) {
        const auto found = figures.find(game.game);
        if (found == figures.end())
            continue;
        GameOutcome& o = game.outcome;
        // The total is rebuilt from the two applied side times, so it matches them rather than the
        // record.
        o.totalThinkTime = 0;
        for (int side = 1; side <= 2; ++side) {
            o.sides[side].thinkTime = double(found->second.thinkMs[side]) / MsPerDay;
            o.sides[side].peakMemoryKB = found->second.peakMemoryKB[side];
            o.totalThinkTime += o.sides[side].thinkTime;
        }
    }
}

} // namespace korvane
