#include "tournament/state_check.h"

#include "core/text_util.h"
#include "platform/codepage.h"
#include "platform/ini_file.h"
#include "platform/text_file.h"

#include <algorithm>
#include <climits>
#include <map>
#include <sys/stat.h>
#include <vector>

namespace korvane {

namespace {

// A state of 9999 brains with every cross cell written stays far below this.
constexpr long long MaxStateFileBytes = 64LL * 1024 * 1024;
constexpr std::size_t QuotedLineLength = 40;

struct KeyLine {
    std::string value;
    int line = 0;
};

struct SectionLines {
    int line = 0;
    // Key names in lower case, as names compare without regard to ASCII case.
    std::map<std::string, KeyLine> keys;

    const KeyLine* find(const std::string& key) const
    {
        const auto found = keys.find(ToLowerAscii(key));
        return found == keys.end() ? nullptr : &found->second;
    }
};

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// The line as a message shows it: cut when long, and control bytes (a file of zeros, binary
// junk) written as \xNN, so that none of them can end or garble the message.
std::string Quoted(std::string_view line)
{
    std::string text = line.size() <= QuotedLineLength ? std::string(line) : Utf8Prefix(std::string(line), QuotedLineLength);
    std::string shown;
    for (const char c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            shown += StrFormat("\\x%02X", unsigned(static_cast<unsigned char>(c)));
        else
            shown += c;
    }
    return "\"" + shown + (text.size() < line.size() ? "…\"" : "\"");
}

// The file cut into sections; the first fault of its lines, if any, is kept in the checker.
class StateChecker {
public:
    explicit StateChecker(std::string_view text)
        : m_text(text)
    {
    }

    std::optional<StateFault> Run()
    {
        if (Trim(m_text).find_first_not_of("\r\n") == std::string_view::npos)
            return StateFault { 0, "the file is empty" };
        if (!ReadLines())
            return m_fault;
        CheckContent();
        return m_fault;
    }

private:
    // Keeps the fault of the earliest line.
    void Fault(int line, std::string text)
    {
        if (!m_fault || line < m_fault->line)
            m_fault = StateFault { line, std::move(text) };
    }

    bool ReadLines()
    {
        const std::vector<std::string> lines = SplitLines(m_text);
        SectionLines* section = nullptr;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const int number = int(i) + 1;
            const std::string_view line = Trim(lines[i]);
            if (line.empty() || line.front() == ';')
                continue;
            if (line.front() == '[') {
                const std::size_t close = line.find(']');
                if (close == std::string_view::npos || Trim(line.substr(close + 1)).size() != 0) {
                    Fault(number, "a broken section header " + Quoted(line));
                    return false;
                }
                const std::string name = ToLowerAscii(std::string(Trim(line.substr(1, close - 1))));
                if (m_sections.count(name)) {
                    Fault(number, "the section " + Quoted(line) + " appears a second time");
                    return false;
                }
                section = &m_sections[name];
                section->line = number;
                continue;
            }
            const std::size_t equals = line.find('=');
            if (equals == std::string_view::npos || equals == 0 || !section) {
                Fault(number, "not a section or a key: " + Quoted(line));
                return false;
            }
            const std::string key = ToLowerAscii(std::string(Trim(line.substr(0, equals))));
            section->keys.emplace(key, KeyLine { std::string(Trim(line.substr(equals + 1))), number });
        }
        // Every save ends its last line; a file that stops inside one was cut short.
        const char last = m_text.back();
        if (last != '\n' && last != '\r')
            Fault(int(lines.size()), "the file ends in the middle of a line");
        return !m_fault;
    }

    const SectionLines* Section(const std::string& name) const
    {
        const auto found = m_sections.find(ToLowerAscii(name));
        return found == m_sections.end() ? nullptr : &found->second;
    }

    // The integer of a key; def when the key is missing, none (and a fault) when it is required
    // and missing or when it is no number. A lenient key that is no number loads its default, as
    // a load reads it.
    std::optional<int> Integer(const SectionLines& section, const std::string& sectionName,
        const char* key, std::optional<int> def, bool lenient = false)
    {
        const KeyLine* found = section.find(key);
        if (!found) {
            if (!def)
                Fault(section.line, StrFormat("[%s] has no %s", sectionName.c_str(), key));
            return def;
        }
        int32_t value = 0;
        if (!IniFile::ParseInteger(found->value, value)) {
            if (lenient)
                return def;
            Fault(found->line, StrFormat("%s=%s is not a number", key, found->value.c_str()));
            return std::nullopt;
        }
        return value;
    }

    void CheckContent()
    {
        const std::string general = "General";
        const SectionLines* g = Section(general);
        if (!g) {
            Fault(0, "there is no [General] section");
            return;
        }
        const std::optional<int> count = Integer(*g, general, "PCnt", std::nullopt);
        const std::optional<int> games = Integer(*g, general, "GCnt", 10, true);
        const std::optional<int> played = Integer(*g, general, "GamesPlayed", 0);
        const std::optional<int> finished = Integer(*g, general, "TournamentFinished", 0, true);
        const std::optional<int> p = Integer(*g, general, "P1_idx", 0);
        const std::optional<int> q = Integer(*g, general, "P2_idx", 1);
        if (!count)
            return;
        const int countLine = g->find("PCnt")->line;
        if (*count < 2 || *count > MaxSavedRosterSize) {
            Fault(countLine, StrFormat("PCnt=%d: a tournament has 2 to %d brains", *count, MaxSavedRosterSize));
            return;
        }
        CheckPlayers(*count, countLine);
        if (games && (*games < 1 || *games > MaxSavedGamesPerPair)) {
            Fault(g->find("GCnt")->line, StrFormat("GCnt=%d: a pair plays 1 to %d games", *games, MaxSavedGamesPerPair));
            return;
        }
        if (games && played && (*played < 0 || *played > *games))
            Fault(g->find("GamesPlayed")->line, StrFormat("GamesPlayed=%d of %d games a pair", *played, *games));
        CheckCounters(*g, general, *count);
        if (finished && *finished == 0 && p && q)
            CheckPair(*g, *count, *p, *q);
    }

    // A counter that is no number loads as 0; one out of its range is damage (or an overflow)
    // that a load would carry on with.
    void CheckCounter(const SectionLines& section, const std::string& sectionName, const char* key, int high)
    {
        const std::optional<int> value = Integer(section, sectionName, key, 0, true);
        if (m_fault || !value || (*value >= 0 && *value <= high))
            return;
        Fault(section.find(key)->line, StrFormat("[%s] %s=%d is out of its range 0..%d", sectionName.c_str(), key, *value, high));
    }

    // Every count of the seats and the brains within what a tournament of this size can reach:
    // games are bounded by the most games a pair may play (the games count may have been changed
    // during the tournament), matches by the brain's opponents.
    void CheckCounters(const SectionLines& g, const std::string& general, int count)
    {
        const int opponents = count - 1;
        const int brainGames = MaxSavedGamesPerPair * opponents;
        for (const char* side : { "1", "2" }) {
            for (const char* key : { "P1Win", "P2Win", "P1Err", "Tie" })
                CheckCounter(g, general, (std::string(side) + key).c_str(), MaxSavedGamesPerPair);
            CheckCounter(g, general, (std::string(side) + "MovesPlayed").c_str(), MaxMovesPerGame * MaxSavedGamesPerPair);
        }
        for (int number = 1; number <= count && !m_fault; ++number) {
            const std::string name = StrFormat("Hráč %d", number);
            const SectionLines* section = Section(name);
            if (!section)
                continue;
            for (const char* key : { "WinStart", "WinNotStart", "Lose", "Tie" })
                CheckCounter(*section, name, key, opponents);
            for (const char* key : { "WinStartSum", "WinNotStartSum", "LoseSum", "ErrCount", "TOCOunt" })
                CheckCounter(*section, name, key, brainGames);
            CheckCounter(*section, name, "MovesCount", int(std::min<long long>(MaxMovesPerGame * (long long)brainGames, INT_MAX)));
        }
    }

    void CheckPlayers(int count, int countLine)
    {
        for (int number = 1; number <= count; ++number) {
            const std::string name = StrFormat("Hráč %d", number);
            // A section without a name loads its own name; a brain of blanks saves an empty one.
            if (!Section(name)) {
                Fault(countLine, StrFormat("PCnt=%d, but there is no section [%s]", count, name.c_str()));
                return;
            }
        }
    }

    void CheckPair(const SectionLines& g, int count, int p, int q)
    {
        const auto inRoster = [count](int index) { return index >= 0 && index < count; };
        if (inRoster(p) && inRoster(q) && p != q)
            return;
        const KeyLine* key = g.find("P1_idx");
        if (!key || (inRoster(p) && p != q))
            key = g.find("P2_idx");
        Fault(key ? key->line : g.line, StrFormat("the pair %d, %d is not a pair of %d brains", p, q, count));
    }

    std::string_view m_text;
    std::map<std::string, SectionLines> m_sections;
    std::optional<StateFault> m_fault;
};

std::string FaultText(const std::string& path, const StateFault& fault)
{
    if (fault.line == 0)
        return "Damaged tournament file " + path + ": " + fault.text;
    return StrFormat("Damaged tournament file %s, line %d: %s", path.c_str(), fault.line, fault.text.c_str());
}

} // namespace

std::optional<StateFault> CheckStateText(std::string_view text)
{
    return StateChecker(text).Run();
}

namespace {

enum class StateRead { Missing, Sound, Faulty };

// Reads the state file at path into text (UTF-8) and checks it; problem gets the failure text.
StateRead ReadStateFile(const std::string& path, std::string& text, std::string& problem)
{
    struct stat info;
    if (::stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode))
        return StateRead::Missing;
    if (info.st_size > MaxStateFileBytes) {
        problem = FaultText(path, StateFault { 0, StrFormat("%lld bytes is far beyond any tournament", (long long)info.st_size) });
        return StateRead::Faulty;
    }
    std::string bytes;
    if (!ReadFileBytes(path, bytes)) {
        problem = "Unable to read " + path;
        return StateRead::Faulty;
    }
    text = Cp1250ToUtf8(bytes);
    if (const std::optional<StateFault> fault = CheckStateText(text)) {
        problem = FaultText(path, *fault);
        return StateRead::Faulty;
    }
    return StateRead::Sound;
}

} // namespace

std::string CheckStateFile(const std::string& path)
{
    std::string text, problem;
    if (ReadStateFile(path, text, problem) == StateRead::Missing)
        return "Unable to read " + path;
    return problem;
}

SoundStateFile ReadSoundStateFile(const std::string& mainPath, const std::string& backupPath, std::string& fault)
{
    fault.clear();
    int damaged = 0;
    for (const std::string& path : { mainPath, backupPath }) {
        std::string text, problem;
        const StateRead read = ReadStateFile(path, text, problem);
        if (read == StateRead::Sound)
            return { path, std::move(text) };
        if (read == StateRead::Missing)
            continue;
        // With both damaged, both are named: either may be the one to mend.
        fault += (++damaged == 1 ? "" : "; and the backup: ") + problem;
    }
    if (damaged == 2)
        fault += ". Neither can be loaded: mend one of them, or start the tournament anew";
    return {};
}

std::string ChooseSoundStateFile(const std::string& mainPath, const std::string& backupPath, std::string& fault)
{
    return ReadSoundStateFile(mainPath, backupPath, fault).path;
}

} // namespace korvane
