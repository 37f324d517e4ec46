#include "net/link_agreement.h"

#include "core/text_util.h"
#include "net/link_crypto.h"
#include "platform/command_line.h"
#include "platform/text_file.h"
#include "tournament/opening_schedule.h"
#include "tournament/tournament_rules.h"

#include <map>
#include <mutex>

namespace korvane {

namespace {

// Enough of a digest to tell two files apart in a message.
constexpr std::size_t ShownDigestLength = 12;
// The keys of the tournament's rules carry this head on the wire.
constexpr std::string_view RuleKeyHead = "rule.";

bool IsRuleKey(const std::string& key)
{
    return key.rfind(RuleKeyHead, 0) == 0;
}

// The rules among an agreement's fields, as the lines of the rules file.
std::vector<std::string> RuleLinesOf(const LinkAgreement& agreement)
{
    std::vector<std::string> lines;
    for (const AgreementField& field : agreement)
        if (IsRuleKey(field.key))
            lines.push_back(field.key.substr(RuleKeyHead.size()) + "=" + field.value);
    return lines;
}

// This organiser reads the rule: a value no rule takes is refused rather than skipped.
bool KnowsRule(const std::string& key)
{
    std::string error;
    return !ParseRulesLines({ key + "=\x7f" }, TournamentRules {}, error);
}

// The rules on which a client differs, each named as its rules file and options name it,
// with the client's value first; a rules line the other end cannot read is named as sent.
std::vector<std::string> RuleDisagreements(const LinkAgreement& server, const LinkAgreement& client)
{
    std::string serverError;
    std::string clientError;
    const auto ours = ParseRulesLines(RuleLinesOf(server), TournamentRules {}, serverError);
    const auto theirs = ParseRulesLines(RuleLinesOf(client), TournamentRules {}, clientError);
    if (!theirs)
        return { "rules the server cannot read: " + clientError };
    if (!ours)
        return { "rules of the server's own that it cannot read: " + serverError };
    std::vector<std::string> differences;
    for (const RuleDifference& d : RuleDifferences(*ours, *theirs))
        differences.push_back(d.rule + " " + d.asked + ", server " + d.kept);
    // A rule only one end knows (an organiser of another version) is no agreement either. A rule
    // both know that one end leaves out at its default (the board of 20 x 20 freestyle) is
    // compared above.
    std::map<std::string, std::string> unknown;
    for (const AgreementField& field : client)
        if (IsRuleKey(field.key))
            unknown[field.key] = field.value;
    for (const AgreementField& field : server)
        if (IsRuleKey(field.key) && !unknown.erase(field.key) && !KnowsRule(field.key.substr(RuleKeyHead.size())))
            differences.push_back("rule " + field.key.substr(RuleKeyHead.size()) + " none, server " + field.value);
    std::erase_if(unknown, [](const auto& rule) { return KnowsRule(rule.first.substr(RuleKeyHead.size())); });
    for (const auto& [key, value] : unknown)
        differences.push_back("rule " + key.substr(RuleKeyHead.size()) + " " + value + ", server none");
    return differences;
}

// A file's digest is made once while the file stays as it was: a roster that names one brain
// file many times, and the agreement of each client that comes, read it once. A file changed in
// any way (another inode, size, or time of change) is read again.
std::string StableFileDigest(const std::string& path)
{
    const std::optional<FileStamp> stamp = StampOf(path);
    if (!stamp)
        return {};
    static std::mutex lock;
    static std::map<std::string, std::pair<FileStamp, std::string>> digests;
    std::lock_guard guard(lock);
    auto& known = digests[path];
    if (known.second.empty() || known.first != *stamp)
        known = { *stamp, FileDigest(path) };
    return known.second;
}

std::string BrainFileDigest(const std::string& name, const std::string& home)
{
    const std::vector<std::string> words = SplitCommandLine(name);
    if (words.empty())
        return "no file";
    std::string path = ResolveBrainExecutable(words[0], home);
    if (path.empty())
        path = ResolveBrainExecutable(words[0] + ".exe", home);
    const std::string digest = path.empty() ? std::string() : StableFileDigest(path);
    return digest.empty() ? std::string("no file") : "#" + digest.substr(0, ShownDigestLength);
}

// The fields that are not brains or rules: their keys on the wire and their labels.
struct FixedField {
    std::string_view key;
    std::string_view label;
};
constexpr FixedField HalfTimeField { "halftime", "half time for the first side" };
constexpr FixedField TieField { "tie", "break on tie" };
constexpr FixedField OpeningsField { "openings", "openings" };
constexpr FixedField OpeningsFileField { "openings.file", "openings file" };
constexpr FixedField OpeningsOrderField { "openings.order", "openings order" };
constexpr FixedField OpeningsSeedField { "openings.seed", "openings seed" };
constexpr FixedField OpeningsSymmetryField { "openings.symmetry", "openings symmetry" };
constexpr FixedField FixedFields[] = { HalfTimeField, TieField, OpeningsField, OpeningsFileField,
    OpeningsOrderField, OpeningsSeedField, OpeningsSymmetryField };

AgreementField FieldOf(const FixedField& field, std::string value)
{
    return { std::string(field.key), std::string(field.label), std::move(value) };
}

// A field of another organiser is named by its label when this one knows it.
std::string LabelOf(const std::string& key)
{
    for (const FixedField& field : FixedFields)
        if (field.key == key)
            return std::string(field.label);
    return key;
}

// The openings of a file as the games get them: the openings themselves (blank lines dropped,
// so a copy with other line ends is the same file), their order, the seed where it decides
// anything, and the symmetries.
std::vector<AgreementField> OpeningsFileFields(const TournamentSettings& s)
{
    const OpeningsFileSettings& file = s.openingsFile;
    if (file.path.empty())
        return { FieldOf(OpeningsFileField, "none") };
    const OpeningsFile openings = ReadOpeningsFile(file.path, s.game.league.boardSize, s.game.league.rule);
    std::string lines;
    for (const std::string& line : openings.lines)
        lines += line + "\n";
    const std::string digest = HexText(Hmac("", lines)).substr(0, ShownDigestLength);
    std::vector<AgreementField> fields {
        FieldOf(OpeningsFileField,
            openings.error.empty() ? StrFormat("%zu openings #%s", openings.lines.size(), digest.c_str())
                                   : std::string("unreadable")),
        FieldOf(OpeningsOrderField, file.random ? "random" : "sequential"),
        FieldOf(OpeningsSymmetryField, file.symmetry ? "on" : "off"),
    };
    if (file.random || file.symmetry)
        fields.push_back(FieldOf(OpeningsSeedField, std::to_string(file.seed)));
    return fields;
}

std::string OpeningsInUse(const TournamentSettings& s)
{
    if (!s.useOpenings)
        return "off";
    std::string lines;
    for (const std::string& opening : s.openings)
        lines += opening + "\n";
    const std::string digest = HexText(Hmac("", lines)).substr(0, ShownDigestLength);
    if (s.randomOpening)
        return StrFormat("random of %zu lines #%s", s.openings.size(), digest.c_str());
    const int k = s.openingIndex;
    const std::string line = k >= 0 && k < int(s.openings.size()) ? s.openings[k] : std::string();
    return StrFormat("line %d %s", k, line.c_str());
}

} // namespace

LinkAgreement AgreementOf(const TournamentSettings& s, const std::vector<std::string>& roster)
{
    const GameSettings& g = s.game;
    LinkAgreement fields {
        { "brains", "brains", std::to_string(roster.size()) },
    };
    for (std::size_t k = 0; k < roster.size(); ++k)
        fields.push_back({ StrFormat("brain%zu", k + 1), StrFormat("brain %zu", k + 1),
            roster[k] + " " + BrainFileDigest(roster[k], s.homeDir) });
    for (const std::string& line : RulesLines(RulesOf(s))) {
        const std::size_t equals = line.find('=');
        const std::string key = std::string(RuleKeyHead) + line.substr(0, equals);
        fields.push_back({ key, key, line.substr(equals + 1) });
    }
    const LinkAgreement play {
        FieldOf(HalfTimeField, g.halfTimeForFirst ? "on" : "off"),
        FieldOf(TieField, g.breakOnTie ? "on" : "off"),
        // An openings file takes the place of the fixed openings.
        FieldOf(OpeningsField, s.openingsFile.path.empty() ? OpeningsInUse(s) : "from the file"),
    };
    fields.insert(fields.end(), play.begin(), play.end());
    const std::vector<AgreementField> file = OpeningsFileFields(s);
    fields.insert(fields.end(), file.begin(), file.end());
    return fields;
}

std::string EncodeAgreement(const LinkAgreement& agreement)
{
    std::string text;
    for (const AgreementField& field : agreement)
        text += field.key + "=" + field.value + "\n";
    return text;
}

LinkAgreement DecodeAgreement(const std::string& text)
{
    LinkAgreement agreement;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        const std::size_t equals = line.find('=');
        if (equals != std::string::npos)
            agreement.push_back({ line.substr(0, equals), LabelOf(line.substr(0, equals)), line.substr(equals + 1) });
    }
    return agreement;
}

std::vector<std::string> AgreementDifferences(const LinkAgreement& server, const LinkAgreement& client)
{
    std::map<std::string, std::string> theirs;
    for (const AgreementField& field : client)
        if (!IsRuleKey(field.key))
            theirs[field.key] = field.value;
    std::vector<std::string> differences = RuleDisagreements(server, client);
    for (const AgreementField& field : server) {
        if (IsRuleKey(field.key))
            continue;
        const auto at = theirs.find(field.key);
        const std::string value = at == theirs.end() ? std::string("none") : at->second;
        if (value != field.value)
            differences.push_back(field.label + " " + value + ", server " + field.value);
        if (at != theirs.end())
            theirs.erase(at);
    }
    for (const auto& [key, value] : theirs)
        differences.push_back(LabelOf(key) + " " + value + ", server none");
    return differences;
}

} // namespace korvane
