/*
 * Holds one kept brain channel per side, with its brain's name, and a set of side and name pairs
 * that refused RESTART. Each method that lets channels go moves them into a local vector under the
 * mutex. It stops them only after the mutex is released, because a stop waits for the brain's
 * processes. The destructor stops every brain still kept.
 */
#include "players/brain_keeper.h"

#include "players/brain_channel.h"

#include <vector>

namespace korvane {

namespace {

void StopAll(std::vector<std::shared_ptr<BrainChannel>>& channels)
{
    for (const auto& channel : channels)
        if (channel)
            StopBrainProcess(*channel);
}

} // namespace

BrainKeeper::~BrainKeeper()
{
    StopAll();
}

void BrainKeeper::Keep(int side, const std::string& name, std::shared_ptr<BrainChannel> channel)
{
    std::vector<std::shared_ptr<BrainChannel>> stopped;
    {
        std::lock_guard guard(m_mutex);
        // operator[] creates an empty seat when none exists, so the first pushed entry may be
        // null; the helper skips null entries.
        auto& seat = m_kept[side];
        stopped.push_back(std::move(seat.second));
        // A refused pair's new channel is stopped and its seat erased, so a later Take for that
        // side finds nothing.
        if (m_refused.count({ side, name })) {
            stopped.push_back(std::move(channel));
            m_kept.erase(side);
        } else {
            seat = { name, std::move(channel) };
        }
    }
    // Outside the lock: a stop waits for the brain's processes.
    korvane::StopAll(stopped);
}

std::shared_ptr<BrainChannel> BrainKeeper::Take(int side, const std::string& name)
{
    std::vector<std::shared_ptr<BrainChannel>> stopped;
    std::shared_ptr<BrainChannel> taken;
    {
        std::lock_guard guard(m_mutex);
        const auto found = m_kept.find(side);
        if (found == m_kept.end())
            return nullptr;
        (found->second.first == name ? taken : stopped.emplace_back())
            = std::move(found->second.second);
        // The seat is emptied whatever its name: a matching brain is handed out, and any other is
        // stopped.
        m_kept.erase(found);
    }
    korvane::StopAll(stopped);
    return taken;
}

void BrainKeeper::Refuse(int side, const std::string& name)
{
    std::lock_guard guard(m_mutex);
    m_refused.insert({ side, name });
}

bool BrainKeeper::Refused(int side, const std::string& name) const
{
    std::lock_guard guard(m_mutex);
    return m_refused.count({ side, name }) > 0;
}

void BrainKeeper::StopAll()
{
    std::vector<std::shared_ptr<BrainChannel>> stopped;
    {
        std::lock_guard guard(m_mutex);
        for (auto& [side, seat] : m_kept)
            stopped.push_back(std::move(seat.second));
        m_kept.clear();
        m_refused.clear();
    }
    korvane::StopAll(stopped);
}

} // namespace korvane
