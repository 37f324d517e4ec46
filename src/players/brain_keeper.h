#pragma once

// Brains kept running between the games of one match: a pipe brain that ended its game in good
// order waits here for its seat's next game, where it is sent "RESTART" instead of being started
// anew. A brain that refused RESTART is started anew for every later game of the match; one
// that crashed between games is started anew and kept again. Main thread and players' threads.

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>

namespace korvane {

struct BrainChannel;

class BrainKeeper {
public:
    BrainKeeper() = default;
    ~BrainKeeper();
    BrainKeeper(const BrainKeeper&) = delete;
    BrainKeeper& operator=(const BrainKeeper&) = delete;

    // Keeps the running brain of a seat; a brain kept there before is stopped. A brain that
    // refused RESTART is stopped at once.
    void Keep(int side, const std::string& name, std::shared_ptr<BrainChannel> channel);
    // The seat's kept brain when it has this name; none otherwise (another name's is stopped).
    std::shared_ptr<BrainChannel> Take(int side, const std::string& name);
    void Refuse(int side, const std::string& name);
    bool Refused(int side, const std::string& name) const;
    // The match is over: every kept brain is stopped and the refusals are forgotten.
    void StopAll();

private:
    using Seat = std::pair<int, std::string>;
    mutable std::mutex m_mutex;
    std::map<int, std::pair<std::string, std::shared_ptr<BrainChannel>>> m_kept;
    std::set<Seat> m_refused;
};

} // namespace korvane
