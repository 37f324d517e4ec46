/*
 * Encodes and decodes the report of a match or of one game pair. A match report is a pair result,
 * then a file count, then each file's name and content, each with a little-endian 32-bit length in
 * front; a game pair's report puts the pair's number in front of that. The file also names the
 * records a match should produce, reads them from a folder, and checks a received report's files
 * against those names and the brains' names.
 */
#include "net/match_report.h"

#include "core/text_util.h"
#include "game/game_record.h"
#include "game/game_types.h"
#include "platform/codepage.h"
#include "platform/text_file.h"

#include <set>

namespace korvane {

namespace {

// Writes value little-endian: 5 gives 05 00 00 00.
void PutU32(std::string& out, std::uint32_t value)
{
    for (int k = 0; k < 4; ++k)
        out += char((value >> (8 * k)) & 0xff);
}

bool TakeU32(std::string_view& bytes, std::uint32_t& value)
{
    // With fewer than four bytes nothing is consumed; on success the four bytes are removed.
    if (bytes.size() < 4)
        return false;
    value = 0;
    for (int k = 3; k >= 0; --k)
        value = (value << 8) | std::uint8_t(bytes[k]);
    bytes.remove_prefix(4);
    return true;
}

bool TakeText(std::string_view& bytes, std::string& text)
{
    std::uint32_t size = 0;
    // When the stated length runs past the remaining bytes, this fails with its length prefix
    // already consumed.
    if (!TakeU32(bytes, size) || bytes.size() < size)
        return false;
    text.assign(bytes.substr(0, size));
    bytes.remove_prefix(size);
    return true;
}

std::string SeatName(const std::string& name)
{
    // Names are cut with Utf8Prefix to MaxSlotNameLength, so both record naming and the side check
    // use the same shortened names.
    return Utf8Prefix(name, MaxSlotNameLength);
}

// The first two lines of a record: the names of its two sides.
std::set<std::string> RecordSides(const std::string& bytes)
{
    std::vector<std::string> lines = SplitLines(bytes);
    // resize pads with empty strings, so a record of fewer than two lines yields empty side names
    // rather than failing; two equal lines give a set of one name.
    lines.resize(2);
    return { lines[0], lines[1] };
}

} // namespace

std::string EncodeMatchReport(const MatchReport& report)
{
    std::string bytes = EncodePairResult(report.result);
    PutU32(bytes, std::uint32_t(report.files.size()));
    for (const auto& [name, content] : report.files) {
        PutU32(bytes, std::uint32_t(name.size()));
        bytes += name;
        PutU32(bytes, std::uint32_t(content.size()));
        bytes += content;
    }
    return bytes;
}

std::optional<MatchReport> DecodeMatchReport(std::string_view bytes, std::string& problem)
{
    // The smallest valid report is a pair result and a file count of zero.
    if (bytes.size() < PairResultSize + 4) {
        problem = StrFormat("a report of %zu bytes", bytes.size());
        return std::nullopt;
    }
    MatchReport report;
    report.result = DecodePairResult(bytes.substr(0, PairResultSize));
    bytes.remove_prefix(PairResultSize);
    std::uint32_t count = 0;
    // Cannot fail after the size check above.
    TakeU32(bytes, count);
    // A count larger than the files sent fails at the first missing name or content.
    for (std::uint32_t k = 0; k < count; ++k) {
        std::string name, content;
        if (!TakeText(bytes, name) || !TakeText(bytes, content)) {
            problem = "a report cut short in its files";
            return std::nullopt;
        }
        report.files.emplace_back(std::move(name), std::move(content));
    }
    // Bytes left over after the stated files make the whole report refused.
    if (!bytes.empty()) {
        problem = StrFormat("%zu bytes after the report's files", bytes.size());
        return std::nullopt;
    }
    return report;
}

std::string EncodeGamePairReport(int gamePair, const MatchReport& report)
{
    std::string bytes;
    PutU32(bytes, std::uint32_t(gamePair));
    return bytes + EncodeMatchReport(report);
}

std::optional<MatchReport> DecodeGamePairReport(std::string_view bytes, int& gamePair, std::string& problem)
{
    std::uint32_t number = 0;
    // The number must fit in a non-negative int.
    if (!TakeU32(bytes, number) || number > 0x7fffffff) {
        problem = "a game pair's report without its number";
        return std::nullopt;
    }
    gamePair = int(number);
    return DecodeMatchReport(bytes, problem);
}

std::vector<std::string> MatchRecordNames(
    int i, int j, const std::string& first, const std::string& second, int games, int firstGame)
{
    std::vector<std::string> names;
    // Names games firstGame, firstGame + 1, and so on, for games records in all.
    for (int game = firstGame; game < firstGame + games; ++game)
        names.push_back(RecordFileName(i, j, SeatName(first), SeatName(second), game));
    return names;
}

std::map<std::string, const std::string*> FilesByName(const MatchReport& report)
{
    std::map<std::string, const std::string*> files;
    // When two files share a name, the later one's content is the one kept.
    for (const auto& [name, content] : report.files)
        files[name] = &content;
    return files;
}

NamedFiles CollectMatchFiles(const std::string& folder, int i, int j, const std::string& first,
    const std::string& second, int games, int firstGame)
{
    NamedFiles files;
    for (const std::string& name : MatchRecordNames(i, j, first, second, games, firstGame)) {
        // Looks for each record and its dialogue log; a file that cannot be read is skipped, so
        // the result may hold fewer files than names.
        for (const std::string& file : { name, name + DialogueSuffix }) {
            const std::string path = JoinPath(folder, file);
            std::string bytes;
            if (ReadFileBytes(path, bytes))
                files.emplace_back(file, std::move(bytes));
        }
    }
    return files;
}

std::string MatchFilesProblem(
    const MatchReport& report, const std::string& first, const std::string& second, int firstGame)
{
    const PairResult& r = report.result;
    const std::vector<std::string> names
        = MatchRecordNames(r.firstBrainIndex, r.secondBrainIndex, first, second, r.first.GamesCount, firstGame);
    std::set<std::string> expected(names.begin(), names.end());
    // Records are written in the code page of the brains' names.
    const std::set<std::string> sides { Utf8ToCp1250(SeatName(first)), Utf8ToCp1250(SeatName(second)) };
    std::set<std::string> seen;
    for (const auto& [name, content] : report.files) {
        // A dialogue log is matched by the record name left after cutting its last four
        // characters.
        const bool dialogue = name.size() > 4 && name.ends_with(DialogueSuffix);
        const std::string record = dialogue ? name.substr(0, name.size() - 4) : name;
        if (!expected.count(record))
            return "a file '" + name + "' that is no record of this match";
        if (!seen.insert(name).second)
            return "the file '" + name + "' twice";
        // Only records are checked for their sides; dialogue logs are not.
        if (!dialogue && RecordSides(content) != sides)
            return "the record '" + name + "' is of other brains";
    }
    // Every expected record must be present, while dialogue logs may be absent.
    for (const std::string& name : names)
        if (!seen.count(name))
            return "the record '" + name + "' is missing";
    return {};
}

} // namespace korvane
