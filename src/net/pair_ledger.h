#pragma once

// The server's book of the work of a linked tournament: whole matches and game pairs of matches
// (LinkWork). It knows which are done, which are out and with whom, which came back from a
// dropped client and are to be dealt again, and which were out with a client that was merely
// cut off (or held them when the server fell): that client's late result for such work is
// taken once, unless the work is done, the server plays it itself or the client's deadline for
// it has passed. That work is dealt again only when nothing else is free, so that its holders
// have the time to come back. A match once split into game pairs is never dealt whole, and one
// dealt whole is never split; a match whose sequential test has decided is closed: nothing more
// of it is dealt or taken. It chooses the next free work and keeps itself in the state file's
// [Link] section. Main thread.

#include "tournament/pair_dealer.h"

#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace korvane {

class IniFile;

class PairLedger {
public:
    using Work = LinkWork;
    using Pair = std::pair<int, int>;
    // The server itself holds its own work as holder 0.
    static constexpr int OwnHolder = 0;

    // A new tournament of n brains (the first brain's matches only in a gauntlet), each match
    // of gamePairs game pairs: every match free.
    void Reset(int brains, bool gauntlet = false, int gamePairs = 1);
    int Brains() const { return m_brains; }
    // A loaded gauntlet's kind comes with its rules, after its book.
    void SetGauntlet(bool gauntlet) { m_gauntlet = gauntlet; }
    // due: the time (in days, as HPNow) by which the holder must report; 0: none.
    void Deal(Work work, int holder, const std::string& holderName, double due = 0);
    // True when the work is out with that holder; it is then done.
    bool TakeReport(Work work, int holder);
    // Why a result from a holder that lost the work (holderName) cannot be taken at the time
    // now: "merged already", "of a match decided already", "played by the server itself",
    // "past its deadline", "not out with this client"; empty when it can, once (MarkDone then).
    std::string LateResultProblem(Work work, const std::string& holderName, double now) const;
    // The holder that was cut off with the work is back with its games still going: true (and
    // the work is out with it again, due as before) while it is neither done nor dealt again.
    bool TakeBack(Work work, int holder, const std::string& holderName);
    // The time by which the work's holder must report; 0 when none is known.
    double DueOf(Work work) const;
    // The holder the work is out with.
    std::optional<int> HolderOf(Work work) const;
    void MarkDone(Work work);
    // The match is decided: nothing more of it is dealt, and a late result of it is dropped.
    // Returns the work of it that was out with others, and with whom.
    std::vector<std::pair<Work, int>> CloseMatch(Pair pair);
    // The holder is gone: its work is to be dealt again. A holder that was cut off rather than
    // dropped (cutOff) may still report it.
    void Release(int holder, bool cutOff = false);
    // The next work to deal: some that came back from a dropped holder first, then the first
    // free work in order, then some whose cut-off holder may still come back. A taker of game
    // pairs (gamePairs) is dealt game pairs of the matches not dealt whole, and whole matches
    // that came back; any other taker whole matches not split.
    std::optional<Work> NextFree(bool gamePairs = false);
    bool IsDone(Work work) const { return m_done.count(work) > 0; }
    // Every game of the match is in, or its test has decided.
    bool MatchDone(Pair pair) const;
    bool Split(Pair pair) const { return m_split.count(pair) > 0; }
    bool Holds(Work work, int holder) const;
    bool HoldsAny(int holder) const;
    // How many pieces of work are out with the holder.
    int HeldBy(int holder) const;
    // Matches of gamePairs game pairs from now on (PairDealer::ChangeGamesCount): a split match
    // complete before is closed as it was played, work beyond the new count is no longer out or
    // waiting; returns the matches now complete that were not before.
    std::vector<Pair> Resize(int gamePairs);
    int GamePairs() const { return m_gamePairs; }
    // Work out with a holder or waiting to be dealt again.
    bool Unsettled() const { return !m_out.empty() || waitingAgain(); }
    // Work out with another organiser or waiting to be dealt again.
    bool OutWithOthers() const;
    bool AllDone() const;

    // The [Link] section of the state file: the work done, the matches closed, and the work
    // out with its holders.
    void Save(IniFile& state) const;
    // From a saved state; false when it has no [Link] section. Work that was out is free
    // again, its holders remembered for a late result.
    bool Load(const IniFile& state, int brains, bool gauntlet = false, int gamePairs = 1);

private:
    struct Holder {
        int id = OwnHolder;
        std::string name;
        double due = 0;
    };
    bool free(Work work) const;
    // Whole matches for a taker of whole matches; anything for a taker of game pairs.
    bool fits(Work work, bool gamePairs) const { return gamePairs || work.Whole(); }
    bool dealtWhole(Pair pair) const;
    std::vector<Pair> matches() const;
    // Work not out and not done that came back from its holders.
    bool waitingAgain() const;

    int m_brains = 0;
    bool m_gauntlet = false;
    int m_gamePairs = 1;
    std::set<Work> m_done;
    std::set<Pair> m_split;
    std::set<Pair> m_closed;
    std::map<Work, Holder> m_out;
    std::deque<Work> m_returned;
    // Work whose holder was cut off (or held it when the server fell); the holder's id is no
    // longer used.
    std::map<Work, Holder> m_former;
};

} // namespace korvane
