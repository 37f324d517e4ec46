/*
 * Implements a per-source byte budget and the locked log queue. MessageBudget counts down from its
 * starting bytes. The first line that does not fit flips it over for good, and every line from
 * then on is counted as dropped. QueueLog adds a line to the queue, and outside replay mode also
 * to the message file, under one lock. TakeQueued empties that queue for the main thread.
 */
#include "core/message_log.h"

#include "platform/text_file.h"

namespace korvane {

bool MessageBudget::Take(std::size_t bytes)
{
    std::lock_guard guard(m_lock);
    // Once over, even a line that would fit is refused: with 10 bytes left, a 12-byte line and
    // then a 3-byte line are both dropped.
    if (!m_over && bytes <= m_left) {
        m_left -= bytes;
        return true;
    }
    m_over = true;
    m_droppedBytes += bytes;
    ++m_droppedLines;
    return false;
}

bool MessageBudget::JustRanOut()
{
    std::lock_guard guard(m_lock);
    if (!m_over || m_told)
        return false;
    m_told = true;
    return true;
}

std::string MessageBudget::TakeDroppedNotice()
{
    std::lock_guard guard(m_lock);
    if (m_droppedLines == 0 || m_noticeTaken)
        return {};
    m_noticeTaken = true;
    return std::to_string(m_droppedBytes) + " bytes in " + std::to_string(m_droppedLines)
        + " messages of this brain in this game were dropped from the log";
}

void MessageLog::QueueLog(const std::string& line)
{
    std::lock_guard guard(m_lock);
    // In light mode the line is neither queued nor written to the file.
    if (m_lightMode)
        return;
    m_queue.push_back(line);
    if (!m_replayMode)
        m_messageFile.AppendLine(line);
    // The callback runs while the lock is held, which is why it must not call back into the log.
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
    m_messageFile.SetPath(path);
}

bool MessageLog::LightMode() const
{
    std::lock_guard guard(m_lock);
    return m_lightMode;
}

bool MessageLog::WritesTo(const std::string& path) const
{
    std::lock_guard guard(m_lock);
    return !m_lightMode && !m_replayMode && !path.empty() && m_messageFile.path() == path;
}

std::size_t MessageLog::QueuedCount() const
{
    std::lock_guard guard(m_lock);
    return m_queue.size();
}

} // namespace korvane
