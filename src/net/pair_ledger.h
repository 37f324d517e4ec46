#pragma once

// The server's book of the pairs of a linked tournament: which are done, which are out and with
// whom, which came back from a dropped client and are to be dealt again, and which were out
// with a client that was merely cut off (or held them when the server fell): that client's
// late result for such a pair is taken once, unless the pair is done, the server plays it
// itself or the client's deadline for it has passed. Those pairs are dealt again only when no
// other pair is free, so that their holders have the time to come back. It chooses the next
// free pair and keeps itself in the state file's [Link] section. Main thread.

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
    // due: the time (in days, as HPNow) by which the holder must report; 0: none.
    void Deal(Pair pair, int holder, const std::string& holderName, double due = 0);
    // True when the pair is out with that holder; it is then done.
    bool TakeReport(Pair pair, int holder);
    // Why a result from a holder that lost the pair (holderName) cannot be taken at the time
    // now: "merged already", "played by the server itself", "past its deadline", "not out with
    // this client"; empty when it can, once (MarkDone then).
    std::string LateResultProblem(Pair pair, const std::string& holderName, double now) const;
    // The holder that was cut off with the pair is back with its match still going: true (and
    // the pair is out with it again, due as before) while the pair is neither done nor dealt again.
    bool TakeBack(Pair pair, int holder, const std::string& holderName);
    // The time by which the pair's holder must report; 0 when none is known.
    double DueOf(Pair pair) const;
    // The holder the pair is out with.
    std::optional<int> HolderOf(Pair pair) const;
    void MarkDone(Pair pair);
    // The holder is gone: its pairs are to be dealt again. A holder that was cut off rather than
    // dropped (cutOff) may still report them.
    void Release(int holder, bool cutOff = false);
    // The next pair to deal: one that came back from a dropped holder first, then the first free
    // pair in order, then one whose cut-off holder may still come back.
    std::optional<Pair> NextFree();
    bool IsDone(Pair pair) const { return m_done.count(pair) > 0; }
    bool Holds(Pair pair, int holder) const;
    bool HoldsAny(int holder) const;
    // Pairs out with a holder or waiting to be dealt again.
    bool Unsettled() const { return !m_out.empty() || waitingAgain(); }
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
        double due = 0;
    };
    bool free(Pair pair) const;
    // Pairs not out and not done that came back from their holders.
    bool waitingAgain() const;

    int m_brains = 0;
    std::set<Pair> m_done;
    std::map<Pair, Holder> m_out;
    std::deque<Pair> m_returned;
    // Pairs whose holder was cut off (or held them when the server fell), by pair; the holder's
    // id is no longer used.
    std::map<Pair, Holder> m_former;
};

} // namespace korvane
