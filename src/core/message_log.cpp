#include "core/message_log.h"

#include "platform/text_file.h"

namespace korvane {

void MessageLog::QueueLog(const std::string& line)
{
    std::lock_guard guard(m_lock);
    if (m_lightMode)
        return;
    m_queue.push_back(line);
    if (!m_replayMode && !m_messageFile.empty())
        AppendTextLine(m_messageFile, line, true);
    if (m_queue.size() == 1 && m_onFirstQueued)
        m_onFirstQueued();
}

void MessageLog::SetOnFirstQueued(std::function<void()> callback)
{
    std::lock_guard guard(m_lock);
    m_onFirstQueued = std::move(callback);
}

std::vector<std::string> MessageLog::TakeQueued()
{
    std::lock_guard guard(m_lock);
    if (m_lightMode)
        return {};
    std::vector<std::string> lines(m_queue.begin(), m_queue.end());
    m_queue.clear();
    return lines;
}

void MessageLog::SetLightMode(bool on)
{
    std::lock_guard guard(m_lock);
    m_lightMode = on;
}

void MessageLog::SetReplayMode(bool on)
{
    std::lock_guard guard(m_lock);
    m_replayMode = on;
}

void MessageLog::SetMessageFile(const std::string& path)
{
    std::lock_guard guard(m_lock);
    m_messageFile = path;
}

bool MessageLog::LightMode() const
{
    std::lock_guard guard(m_lock);
    return m_lightMode;
}

std::size_t MessageLog::QueuedCount() const
{
    std::lock_guard guard(m_lock);
    return m_queue.size();
}

} // namespace korvane
