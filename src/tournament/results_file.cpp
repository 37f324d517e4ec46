/*
 * Formats games as CSV lines: a fixed header, and one line a game. Each line gives the pair, game
 * number, opening, both brains, the starter, the winner, the outcome kind and loss reason, the
 * moves, and each side's think time in whole ms and peak memory.
 */
#include "tournament/results_file.h"

#include "core/text_util.h"

#include <cmath>

namespace korvane {

namespace {

std::string CsvField(const std::string& text)
{
    // Only text holding a comma, quote or line end is quoted, and each quote inside is doubled:
    // say "hi" becomes "say ""hi""".
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

} // namespace

long long WholeMs(double days)
{
    // One day is 86 400 000 ms; llround rounds an exact half away from zero.
    return std::llround(days * 86400000.0);
}

std::string ResultsHeader()
{
    return "pair,game,opening,brain1,brain2,first,winner,kind,loss_reason,moves,time1_ms,time2_ms,"
           "memory1_kb,"
           "memory2_kb\n";
}

std::string ResultsLineText(const ResultsLine& line)
{
    const GameOutcome& o = line.outcome;
    // Any starting side other than 2 counts as side 1.
    const int starter = line.startingSide == 2 ? 2 : 1;
    const std::string winner
        = o.winner == 1 || o.winner == 2 ? line.brains[o.winner] : std::string();
    std::string text = StrFormat("%d-%d,%d,", line.first, line.second, line.game);
    text += CsvField(line.opening) + "," + CsvField(line.brains[1]) + "," + CsvField(line.brains[2])
        + "," + CsvField(line.brains[starter]) + "," + CsvField(winner) + ","
        + OutcomeKindText(o.kind) + "," + CsvField(o.lossReason);
    text += StrFormat(",%d,%lld,%lld,%u,%u\n", o.moves, WholeMs(o.sides[1].thinkTime),
        WholeMs(o.sides[2].thinkTime), o.sides[1].peakMemoryKB, o.sides[2].peakMemoryKB);
    return text;
}

} // namespace korvane
