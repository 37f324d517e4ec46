/*
 * Records each piece of linked work in the collections it passes through: m_out while dealt,
 * m_returned once a dropped holder gave it up, m_former once its holder was cut off, and m_done
 * when its result is in, while m_split and m_closed mark per match whether it is played in game
 * pairs and whether it was decided. free() derives from all of them whether work may be dealt, and
 * NextFree and waitingAgain build on it. Save writes the [Link] section as text, "0,1" for a match
 * and "0,1,3" for its game pair 3, and Load rebuilds the book from it after Reset, so the brain
 * and game-pair counts are needed before loading.
 */
#include "net/pair_ledger.h"

#include "platform/ini_file.h"

#include <algorithm>
#include <charconv>
#include <sstream>

namespace korvane {

namespace {

// Done and Closed hold blank-separated work lists; each key starting with Out names one piece of
// work, its numbers joined by '_', with the holder's name as its value.
constexpr const char* LinkSection = "Link";
constexpr const char* DoneKey = "Done";
constexpr const char* ClosedKey = "Closed";
constexpr const char* OutKeyHead = "Out";

void AppendNumber(std::string& text, int number)
{
    // A 32-bit int needs at most 11 chars, so to_chars fits here and its ptr marks the end of the
    // digits.
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    text.append(digits, end);
}

// Appends "0,1" for a whole match, "0,1,3" for its game pair 3. The list of work done is written
// at every save and grows with the games of a long match, so it is built without formatting.
void AppendWorkText(std::string& text, const PairLedger::Work& work, char separator = ',')
{
    AppendNumber(text, work.first);
    text += separator;
    AppendNumber(text, work.second);
    if (!work.Whole()) {
        text += separator;
        AppendNumber(text, work.gamePair);
    }
}

std::string WorkText(const PairLedger::Work& work, char separator = ',')
{
    std::string text;
    AppendWorkText(text, work, separator);
    return text;
}

// The works as words separated by blanks.
template <typename Works, typename AsWork>
std::string WorkList(const Works& works, AsWork asWork)
{
    std::string text;
    // About ten chars per work ("12,34,5" plus a blank), so a long Done list is built with few
    // reallocations.
    text.reserve(works.size() * 10);
    for (const auto& item : works) {
        if (!text.empty())
            text += ' ';
        AppendWorkText(text, asWork(item));
    }
    return text;
}

std::optional<PairLedger::Work> ParseWork(const std::string& text, int brains, int gamePairs)
{
    // k starts as the whole-match marker, so a two-number word leaves it as that.
    int p = -1, q = -1, k = LinkWork::WholeMatch;
    char rest = 0;
    // read is 2 for "0,1", 3 for "0,1,3" and 4 when a character follows the third number, which is
    // rejected; with 5 brains and 2 game pairs, "1,4,1" is accepted, "4,1" fails q > p and "1,4,2"
    // fails k < gamePairs.
    const int read = std::sscanf(text.c_str(), "%d,%d,%d%c", &p, &q, &k, &rest);
    if ((read != 2 && read != 3) || p < 0 || q <= p || q >= brains)
        return std::nullopt;
    if (read == 3 && (k < 0 || k >= gamePairs))
        return std::nullopt;
    return PairLedger::Work { p, q, read == 3 ? k : LinkWork::WholeMatch };
}

} // namespace

void PairLedger::Reset(int brains, bool gauntlet, int gamePairs)
{
    // Counts are clamped: no brains gives no matches, and every match has at least one game pair,
    // which the game-pair loops and ParseWork's k range rely on.
    m_brains = std::max(brains, 0);
    m_gauntlet = gauntlet;
    m_gamePairs = std::max(gamePairs, 1);
    m_done.clear();
    m_split.clear();
    m_closed.clear();
    m_out.clear();
    m_returned.clear();
    m_former.clear();
}

std::vector<PairLedger::Pair> PairLedger::matches() const
{
    std::vector<Pair> pairs;
    // In a gauntlet the inner loop runs only for p == 0, so 4 brains give (0,1),(0,2),(0,3); pairs
    // come in ascending order, the order NextFree deals them in.
    for (int p = 0; p < m_brains; ++p)
        for (int q = p + 1; q < m_brains && (p == 0 || !m_gauntlet); ++q)
            pairs.emplace_back(p, q);
    return pairs;
}

void PairLedger::Deal(Work work, int holder, const std::string& holderName, double due)
{
    // Dealing a game pair marks its match split, so it is never dealt whole; an m_former entry
    // stays, so LateResultProblem can still weigh the cut-off holder's result.
    std::erase(m_returned, work);
    if (!work.Whole())
        m_split.insert(work.Pair());
    m_out[work] = Holder { holder, holderName, due };
}

bool PairLedger::TakeReport(Work work, int holder)
{
    if (!Holds(work, holder))
        return false;
    MarkDone(work);
    return true;
}

std::string PairLedger::LateResultProblem(Work work, const std::string& holderName, double now) const
{
    // The checks run in this order: work both done and closed reports "merged already", and a
    // client that never held the work is told so even when the server now plays it.
    if (IsDone(work))
        return "merged already";
    if (m_closed.count(work.Pair()))
        return "of a match decided already";
    const auto at = m_former.find(work);
    if (at == m_former.end() || at->second.name != holderName)
        return "not out with this client";
    // Work this organiser took up itself is credited by its own games.
    if (Holds(work, OwnHolder))
        return "played by the server itself";
    // A due of 0 means no deadline; Load sets it so, which keeps results of work remembered across
    // a server fall acceptable at any time.
    if (at->second.due > 0 && now > at->second.due)
        return "past its deadline";
    return {};
}

bool PairLedger::TakeBack(Work work, int holder, const std::string& holderName)
{
    const auto at = m_former.find(work);
    // Only the named cut-off holder gets the work back, and only while free(): not done, not out
    // with anyone, and its match neither done nor closed.
    if (at == m_former.end() || at->second.name != holderName || !free(work))
        return false;
    const double due = at->second.due;
    m_former.erase(at);
    Deal(work, holder, holderName, due);
    return true;
}

double PairLedger::DueOf(Work work) const
{
    const auto at = m_out.find(work);
    return at == m_out.end() ? 0 : at->second.due;
}

std::optional<int> PairLedger::HolderOf(Work work) const
{
    const auto at = m_out.find(work);
    return at == m_out.end() ? std::nullopt : std::optional<int>(at->second.id);
}

void PairLedger::MarkDone(Work work)
{
    // Done work leaves every other collection, so it is neither dealt again nor taken as a late
    // result; a game pair also marks its match split, which Load relies on when replaying the Done
    // list.
    m_done.insert(work);
    if (!work.Whole())
        m_split.insert(work.Pair());
    m_out.erase(work);
    m_former.erase(work);
    std::erase(m_returned, work);
}

std::vector<std::pair<PairLedger::Work, int>> PairLedger::CloseMatch(Pair pair)
{
    m_closed.insert(pair);
    std::vector<std::pair<Work, int>> calledOff;
    const auto ofPair = [&](const Work& work) { return work.Pair() == pair; };
    for (auto at = m_out.begin(); at != m_out.end();) {
        if (!ofPair(at->first)) {
            ++at;
            continue;
        }
        // Work the server held itself is dropped without being listed; only other holders are
        // returned, with the work they hold.
        if (at->second.id != OwnHolder)
            calledOff.emplace_back(at->first, at->second.id);
        at = m_out.erase(at);
    }
    std::erase_if(m_former, [&](const auto& former) { return ofPair(former.first); });
    std::erase_if(m_returned, ofPair);
    return calledOff;
}

bool PairLedger::MatchDone(Pair pair) const
{
    if (m_closed.count(pair) || m_done.count(Work { pair.first, pair.second }))
        return true;
    // An unsplit match has no game pairs to count; a split one needs every k below m_gamePairs
    // done, so with 3 game pairs, 0 and 2 done and 1 out is not yet done.
    if (!m_split.count(pair))
        return false;
    for (int k = 0; k < m_gamePairs; ++k)
        if (!m_done.count(Work { pair.first, pair.second, k }))
            return false;
    return true;
}

std::vector<PairLedger::Pair> PairLedger::Resize(int gamePairs)
{
    gamePairs = std::max(gamePairs, 1);
    if (gamePairs == m_gamePairs)
        return {};
    // Split matches already complete are closed before the count changes, so raising 2 game pairs
    // to 3 cannot reopen a match whose 2 pairs are done.
    for (const Pair& pair : matches())
        if (m_split.count(pair) && MatchDone(pair))
            m_closed.insert(pair);
    m_gamePairs = gamePairs;
    // Game pairs at or past the new count vanish from out, cut-off and returned work; done ones
    // stay in m_done but MatchDone's loop no longer reaches them.
    const auto beyond = [gamePairs](const Work& work) { return !work.Whole() && work.gamePair >= gamePairs; };
    std::erase_if(m_out, [&](const auto& out) { return beyond(out.first); });
    std::erase_if(m_former, [&](const auto& former) { return beyond(former.first); });
    std::erase_if(m_returned, beyond);
    std::vector<Pair> completed;
    // Closed matches are skipped, so only matches completed by shrinking are returned: with 3 game
    // pairs, 0 and 1 done and 2 out, a count of 2 drops pair 2 and reports the match.
    for (const Pair& pair : matches())
        if (m_split.count(pair) && !m_closed.count(pair) && MatchDone(pair))
            completed.push_back(pair);
    return completed;
}

bool PairLedger::dealtWhole(Pair pair) const
{
    const Work whole { pair.first, pair.second };
    // Whole work that is done, out, with a cut-off holder or waiting to return means the match is
    // played whole and NextFree offers none of its game pairs.
    return m_out.count(whole) || m_former.count(whole) || m_done.count(whole)
        || std::count(m_returned.begin(), m_returned.end(), whole);
}

void PairLedger::Release(int holder, bool cutOff)
{
    for (auto at = m_out.begin(); at != m_out.end();) {
        if (at->second.id != holder) {
            ++at;
            continue;
        }
        // A cut-off holder's entry, with name and deadline, is kept for a late result or TakeBack;
        // a dropped holder's work joins the back of the queue NextFree serves first.
        if (cutOff)
            m_former[at->first] = at->second;
        else
            m_returned.push_back(at->first);
        at = m_out.erase(at);
    }
}

bool PairLedger::free(Work work) const
{
    if (m_done.count(work) || m_out.count(work) || MatchDone(work.Pair()))
        return false;
    // A match is played whole or in game pairs, never both.
    if (work.Whole())
        return !m_split.count(work.Pair());
    // A game pair is free only while the match is not out whole; a whole match done already made
    // MatchDone true above.
    return !m_out.count(Work { work.first, work.second }) && !m_done.count(Work { work.first, work.second });
}

bool PairLedger::waitingAgain() const
{
    const auto waiting = [this](const Work& work) { return free(work); };
    return std::any_of(m_returned.begin(), m_returned.end(), waiting)
        || std::any_of(m_former.begin(), m_former.end(), [&](const auto& former) { return waiting(former.first); });
}

std::optional<PairLedger::Work> PairLedger::NextFree(bool gamePairs)
{
    // Stale returned entries are purged first, so the queue offers only free work; the first that
    // fits the taker is removed from it and returned.
    std::erase_if(m_returned, [this](const Work& work) { return !free(work); });
    for (auto at = m_returned.begin(); at != m_returned.end(); ++at)
        if (fits(*at, gamePairs)) {
            const Work work = *at;
            m_returned.erase(at);
            return work;
        }
    // A game-pair taker gets the lowest free game pair of each match not dealt whole, a
    // whole-match taker the first free whole match; cut-off work is skipped here to give its
    // holder time to come back.
    for (const Pair& pair : matches()) {
        if (gamePairs && !dealtWhole(pair)) {
            for (int k = 0; k < m_gamePairs; ++k) {
                const Work work { pair.first, pair.second, k };
                if (free(work) && !m_former.count(work))
                    return work;
            }
            continue;
        }
        const Work whole { pair.first, pair.second };
        if (!gamePairs && free(whole) && !m_former.count(whole))
            return whole;
    }
    // Cut-off work is offered only when nothing else is free; it keeps its m_former entry, and
    // only Deal marks any work out.
    for (const auto& [work, holder] : m_former)
        if (fits(work, gamePairs) && free(work))
            return work;
    return std::nullopt;
}

bool PairLedger::Holds(Work work, int holder) const
{
    const auto at = m_out.find(work);
    return at != m_out.end() && at->second.id == holder;
}

bool PairLedger::HoldsAny(int holder) const
{
    return std::any_of(m_out.begin(), m_out.end(), [holder](const auto& out) { return out.second.id == holder; });
}

int PairLedger::HeldBy(int holder) const
{
    return int(std::count_if(m_out.begin(), m_out.end(), [holder](const auto& out) { return out.second.id == holder; }));
}

bool PairLedger::OutWithOthers() const
{
    return waitingAgain()
        || std::any_of(m_out.begin(), m_out.end(), [](const auto& out) { return out.second.id != OwnHolder; });
}

bool PairLedger::AllDone() const
{
    // With fewer than two brains there are no matches, and this is true.
    const std::vector<Pair> pairs = matches();
    return std::all_of(pairs.begin(), pairs.end(), [this](const Pair& pair) { return MatchDone(pair); });
}

void PairLedger::Save(IniFile& state) const
{
    // The section is rewritten from scratch, so keys of work no longer out do not linger; Done is
    // written even when empty, Closed only when some match is.
    state.EraseSection(LinkSection);
    state.WriteString(LinkSection, DoneKey, WorkList(m_done, [](const Work& work) { return work; }));
    if (!m_closed.empty())
        state.WriteString(
            LinkSection, ClosedKey, WorkList(m_closed, [](const Pair& pair) { return Work { pair.first, pair.second }; }));
    // Work out with this organiser is its own, which the state's pair keeps.
    for (const auto& [work, holder] : m_out)
        if (holder.id != OwnHolder)
            state.WriteString(LinkSection, OutKeyHead + WorkText(work, '_'), holder.name);
    // Work of a fallen server's clients not yet back stays remembered across another fall.
    for (const auto& [work, former] : m_former)
        if (!m_out.count(work))
            state.WriteString(LinkSection, OutKeyHead + WorkText(work, '_'), former.name);
}

bool PairLedger::Load(const IniFile& state, int brains, bool gauntlet, int gamePairs)
{
    // Reset comes first, so ParseWork checks against the new counts and nothing of the old book
    // survives a missing section.
    Reset(brains, gauntlet, gamePairs);
    if (!state.SectionExists(LinkSection))
        return false;
    const auto words = [&](const char* key, auto take) {
        std::istringstream text(state.ReadString(LinkSection, key, ""));
        for (std::string word; text >> word;)
            if (const auto work = ParseWork(word, m_brains, m_gamePairs))
                take(*work);
    };
    // Done and Closed are read before the Out keys, so work done or of a closed match is skipped
    // there rather than remembered as out.
    words(DoneKey, [this](const Work& work) { MarkDone(work); });
    words(ClosedKey, [this](const Work& work) { m_closed.insert(work.Pair()); });
    for (const std::string& key : state.ReadSection(LinkSection)) {
        if (key.rfind(OutKeyHead, 0) != 0)
            continue;
        // substr(3) drops the letters "Out", so "Out0_1_3" becomes "0,1,3" once the underscores
        // are replaced.
        std::string text = key.substr(3);
        std::replace(text.begin(), text.end(), '_', ',');
        const auto work = ParseWork(text, m_brains, m_gamePairs);
        if (!work || m_done.count(*work) || m_closed.count(work->Pair()))
            continue;
        // A game pair out when saved proves its match was split, which keeps it from being dealt
        // whole after loading.
        if (!work->Whole())
            m_split.insert(work->Pair());
        // The holder's deadline went with the server: its result is taken whenever it comes.
        m_former[*work] = Holder { OwnHolder, state.ReadString(LinkSection, key, ""), 0 };
    }
    return true;
}

} // namespace korvane
