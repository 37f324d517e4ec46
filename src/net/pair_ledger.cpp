#include "net/pair_ledger.h"

#include "core/text_util.h"
#include "platform/ini_file.h"

#include <algorithm>
#include <sstream>

namespace korvane {

namespace {

constexpr const char* LinkSection = "Link";
constexpr const char* DoneKey = "Done";
constexpr const char* OutKeyHead = "Out";

std::string PairText(PairLedger::Pair pair)
{
    return StrFormat("%d,%d", pair.first, pair.second);
}

std::optional<PairLedger::Pair> ParsePair(const std::string& text, int brains)
{
    int p = -1, q = -1;
    char rest = 0;
    if (std::sscanf(text.c_str(), "%d,%d%c", &p, &q, &rest) != 2 || p < 0 || q <= p || q >= brains)
        return std::nullopt;
    return PairLedger::Pair(p, q);
}

} // namespace

void PairLedger::Reset(int brains)
{
    m_brains = std::max(brains, 0);
    m_done.clear();
    m_out.clear();
    m_returned.clear();
    m_former.clear();
}

void PairLedger::Deal(Pair pair, int holder, const std::string& holderName, double due)
{
    std::erase(m_returned, pair);
    m_out[pair] = Holder { holder, holderName, due };
}

bool PairLedger::TakeReport(Pair pair, int holder)
{
    if (!Holds(pair, holder))
        return false;
    MarkDone(pair);
    return true;
}

std::string PairLedger::LateResultProblem(Pair pair, const std::string& holderName, double now) const
{
    if (IsDone(pair))
        return "merged already";
    const auto at = m_former.find(pair);
    if (at == m_former.end() || at->second.name != holderName)
        return "not out with this client";
    // A pair this organiser took up itself is credited by its own match.
    if (Holds(pair, OwnHolder))
        return "played by the server itself";
    if (at->second.due > 0 && now > at->second.due)
        return "past its deadline";
    return {};
}

bool PairLedger::TakeBack(Pair pair, int holder, const std::string& holderName)
{
    const auto at = m_former.find(pair);
    if (at == m_former.end() || at->second.name != holderName || !free(pair))
        return false;
    const double due = at->second.due;
    m_former.erase(at);
    Deal(pair, holder, holderName, due);
    return true;
}

double PairLedger::DueOf(Pair pair) const
{
    const auto at = m_out.find(pair);
    return at == m_out.end() ? 0 : at->second.due;
}

std::optional<int> PairLedger::HolderOf(Pair pair) const
{
    const auto at = m_out.find(pair);
    return at == m_out.end() ? std::nullopt : std::optional<int>(at->second.id);
}

void PairLedger::MarkDone(Pair pair)
{
    m_done.insert(pair);
    m_out.erase(pair);
    m_former.erase(pair);
    std::erase(m_returned, pair);
}

void PairLedger::Release(int holder, bool cutOff)
{
    for (auto at = m_out.begin(); at != m_out.end();) {
        if (at->second.id != holder) {
            ++at;
            continue;
        }
        if (cutOff)
            m_former[at->first] = at->second;
        else
            m_returned.push_back(at->first);
        at = m_out.erase(at);
    }
}

bool PairLedger::free(Pair pair) const
{
    return !m_done.count(pair) && !m_out.count(pair);
}

bool PairLedger::waitingAgain() const
{
    const auto waiting = [this](Pair pair) { return free(pair); };
    return std::any_of(m_returned.begin(), m_returned.end(), waiting)
        || std::any_of(m_former.begin(), m_former.end(), [&](const auto& former) { return waiting(former.first); });
}

std::optional<PairLedger::Pair> PairLedger::NextFree()
{
    while (!m_returned.empty()) {
        const Pair pair = m_returned.front();
        m_returned.pop_front();
        if (free(pair))
            return pair;
    }
    for (int p = 0; p < m_brains; ++p)
        for (int q = p + 1; q < m_brains; ++q)
            if (free({ p, q }) && !m_former.count({ p, q }))
                return Pair(p, q);
    for (const auto& [pair, holder] : m_former)
        if (free(pair))
            return pair;
    return std::nullopt;
}

bool PairLedger::Holds(Pair pair, int holder) const
{
    const auto at = m_out.find(pair);
    return at != m_out.end() && at->second.id == holder;
}

bool PairLedger::HoldsAny(int holder) const
{
    return std::any_of(m_out.begin(), m_out.end(), [holder](const auto& out) { return out.second.id == holder; });
}

bool PairLedger::OutWithOthers() const
{
    return waitingAgain()
        || std::any_of(m_out.begin(), m_out.end(), [](const auto& out) { return out.second.id != OwnHolder; });
}

void PairLedger::Save(IniFile& state) const
{
    state.EraseSection(LinkSection);
    std::string done;
    for (const Pair& pair : m_done)
        done += (done.empty() ? "" : " ") + PairText(pair);
    state.WriteString(LinkSection, DoneKey, done);
    // A pair out with this organiser is its own match, which the state's pair keeps.
    for (const auto& [pair, holder] : m_out)
        if (holder.id != OwnHolder)
            state.WriteString(LinkSection, StrFormat("%s%d_%d", OutKeyHead, pair.first, pair.second), holder.name);
    // Pairs of a fallen server's clients not yet back stay remembered across another fall.
    for (const auto& [pair, former] : m_former)
        if (!m_out.count(pair))
            state.WriteString(LinkSection, StrFormat("%s%d_%d", OutKeyHead, pair.first, pair.second), former.name);
}

bool PairLedger::Load(const IniFile& state, int brains)
{
    Reset(brains);
    if (!state.SectionExists(LinkSection))
        return false;
    std::istringstream done(state.ReadString(LinkSection, DoneKey, ""));
    for (std::string word; done >> word;)
        if (const auto pair = ParsePair(word, brains))
            m_done.insert(*pair);
    for (const std::string& key : state.ReadSection(LinkSection)) {
        if (key.rfind(OutKeyHead, 0) != 0)
            continue;
        std::string text = key.substr(3);
        std::replace(text.begin(), text.end(), '_', ',');
        const auto pair = ParsePair(text, brains);
        // The holder's deadline went with the server: its result is taken whenever it comes.
        if (pair && !m_done.count(*pair))
            m_former[*pair] = Holder { OwnHolder, state.ReadString(LinkSection, key, ""), 0 };
    }
    return true;
}

} // namespace korvane
