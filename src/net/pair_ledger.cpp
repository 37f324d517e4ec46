#include "net/pair_ledger.h"

namespace korvane {

void PairLedger::Clear()
{
    m_out.clear();
    m_returned.clear();
}

void PairLedger::Deal(Pair pair, int holder)
{
    m_out[pair] = holder;
}

bool PairLedger::TakeReport(Pair pair, int holder)
{
    const auto at = m_out.find(pair);
    if (at == m_out.end() || at->second != holder)
        return false;
    m_out.erase(at);
    return true;
}

void PairLedger::Release(int holder)
{
    for (auto at = m_out.begin(); at != m_out.end();) {
        if (at->second == holder) {
            m_returned.push_back(at->first);
            at = m_out.erase(at);
        } else {
            ++at;
        }
    }
}

std::optional<PairLedger::Pair> PairLedger::TakeReturned()
{
    if (m_returned.empty())
        return std::nullopt;
    const Pair pair = m_returned.front();
    m_returned.pop_front();
    return pair;
}

bool PairLedger::Holds(Pair pair, int holder) const
{
    const auto at = m_out.find(pair);
    return at != m_out.end() && at->second == holder;
}

bool PairLedger::HoldsAny(int holder) const
{
    for (const auto& [pair, owner] : m_out)
        if (owner == holder)
            return true;
    return false;
}

} // namespace korvane
