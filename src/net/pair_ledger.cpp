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

void PairLedger::Deal(Pair pair, int holder, const std::string& holderName)
{
    std::erase(m_returned, pair);
    m_out[pair] = Holder { holder, holderName };
}

bool PairLedger::TakeReport(Pair pair, int holder)
{
    if (!Holds(pair, holder))
        return false;
    MarkDone(pair);
    return true;
}

bool PairLedger::TakeFormer(Pair pair, const std::string& holderName)
{
    const auto at = m_former.find(pair);
    // A pair this organiser took up itself is credited by its own match.
    if (at == m_former.end() || at->second != holderName || IsDone(pair) || Holds(pair, OwnHolder))
        return false;
    MarkDone(pair);
    return true;
}

bool PairLedger::TakeBack(Pair pair, int holder, const std::string& holderName)
{
    const auto at = m_former.find(pair);
    if (at == m_former.end() || at->second != holderName || !free(pair))
        return false;
    m_former.erase(at);
    Deal(pair, holder, holderName);
    return true;
}

void PairLedger::MarkDone(Pair pair)
{
    m_done.insert(pair);
    m_out.erase(pair);
    m_former.erase(pair);
    std::erase(m_returned, pair);
}

void PairLedger::Release(int holder)
{
    for (auto at = m_out.begin(); at != m_out.end();) {
        if (at->second.id == holder) {
            m_returned.push_back(at->first);
            at = m_out.erase(at);
        } else {
            ++at;
        }
    }
}

bool PairLedger::free(Pair pair) const
{
    return !m_done.count(pair) && !m_out.count(pair);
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
            if (free({ p, q }))
                return Pair(p, q);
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
    return !m_returned.empty()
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
    for (const auto& [pair, name] : m_former)
        if (!m_out.count(pair))
            state.WriteString(LinkSection, StrFormat("%s%d_%d", OutKeyHead, pair.first, pair.second), name);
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
        if (pair && !m_done.count(*pair)) {
            m_former[*pair] = state.ReadString(LinkSection, key, "");
            m_returned.push_back(*pair);
        }
    }
    return true;
}

} // namespace korvane
