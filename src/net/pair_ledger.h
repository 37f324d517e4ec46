#pragma once

// The server's book of the pairs of a linked tournament: which are done, which are out and with
// whom, which came back from a lost client and are to be dealt again, and which were out with
// a client when the server fell (that client's late result for it is taken once). It chooses
// the next free pair and keeps itself in the state file's [Link] section. Main thread.

#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>

namespace korvane {

class IniFile;

class PairLedger {
public:
    using Pair = std::pair<int, int>;
    // The server itself holds its own match as holder 0.
    static constexpr int OwnHolder = 0;

    // A new tournament of n brains: every pair free.
    void Reset(int brains);
    int Brains() const { return m_brains; }
    void Deal(Pair pair, int holder, const std::string& holderName);
    // True when the pair is out with that holder; it is then done.
    bool TakeReport(Pair pair, int holder);
    // A result from the client that held the pair when the server fell: true (and the pair is
    // done) once, while the pair is not done.
    bool TakeFormer(Pair pair, const std::string& holderName);
    // The client that held the pair when the server fell is back with its match still going:
    // true (and the pair is out with it again) while the pair is neither done nor dealt again.
    bool TakeBack(Pair pair, int holder, const std::string& holderName);
    void MarkDone(Pair pair);
    // The holder is gone: its pairs are to be dealt again.
    void Release(int holder);
    // The next pair to deal: one that came back first, else the first free pair in order.
    std::optional<Pair> NextFree();
    bool IsDone(Pair pair) const { return m_done.count(pair) > 0; }
    bool Holds(Pair pair, int holder) const;
    bool HoldsAny(int holder) const;
    // Pairs out with a holder or waiting to be dealt again.
    bool Unsettled() const { return !m_out.empty() || !m_returned.empty(); }
    // Pairs out with another organiser or waiting to be dealt again.
    bool OutWithOthers() const;
    bool AllDone() const { return int(m_done.size()) == m_brains * (m_brains - 1) / 2; }
    int DoneCount() const { return int(m_done.size()); }

    // The [Link] section of the state file: the pairs done, and those out with their holders.
    void Save(IniFile& state) const;
    // From a saved state; false when it has no [Link] section. Pairs that were out are free
    // again, their holders remembered for a late result.
    bool Load(const IniFile& state, int brains);

private:
    struct Holder {
        int id = OwnHolder;
        std::string name;
    };
    bool free(Pair pair) const;

    int m_brains = 0;
    std::set<Pair> m_done;
    std::map<Pair, Holder> m_out;
    std::deque<Pair> m_returned;
    std::map<Pair, std::string> m_former;
};

} // namespace korvane
