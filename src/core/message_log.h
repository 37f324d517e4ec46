#pragma once

// The log queue and the message file: any thread may add a line; the main thread moves the
// queued lines to the message view. A line enters the queue and the file in one locked step,
// so both keep the same order. The main thread keeps the copies of the light mode, the replay
// mode and the message file path that other threads read here.

#include "platform/text_file.h"

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace korvane {

// The message file of a tournament folder, and the header of the organiser's own reports in it.
constexpr const char* MessageLogFileName = "KorvaneMsg.log";
constexpr const char* ReportHeader = "KORVANE MSG";

// How much message text one source may put into the log: a brain in one game. What goes beyond
// is counted, not logged, so a brain that floods its messages cannot fill the disk. Any thread.
class MessageBudget {
public:
    explicit MessageBudget(std::size_t bytes)
        : m_left(bytes)
    {
    }
    // True while a line of this many bytes still fits; once one does not, false for it and for
    // every line after it.
    bool Take(std::size_t bytes);
    // True exactly once: for the first line that did not fit.
    bool JustRanOut();
    // Once anything was dropped: the line that tells how much, given only once; else empty.
    std::string TakeDroppedNotice();

private:
    std::mutex m_lock;
    std::size_t m_left;
    std::size_t m_droppedBytes = 0;
    std::size_t m_droppedLines = 0;
    bool m_over = false;
    bool m_told = false;
    bool m_noticeTaken = false;
};

class MessageLog {
public:
    // Any thread.
    void QueueLog(const std::string& line);

    // Main thread: the queued lines, oldest first, taken out of the queue.
    std::vector<std::string> TakeQueued();

    // Main thread: the copies that QueueLog reads.
    void SetLightMode(bool on);
    void SetReplayMode(bool on);
    void SetMessageFile(const std::string& path);

    bool LightMode() const;
    std::size_t QueuedCount() const;
    // Any thread: whether a line queued now is also appended to the file at this path.
    bool WritesTo(const std::string& path) const;

    // Called, on the thread that queues it, when a line enters an empty queue; it must not call
    // back into the log. Lets the main thread drain the queue when there is something to drain
    // instead of looking at it all the time.
    void SetOnFirstQueued(std::function<void()> callback);

private:
    mutable std::mutex m_lock;
    std::deque<std::string> m_queue;
    // Kept open from line to line.
    AppendedFile m_messageFile;
    std::function<void()> m_onFirstQueued;
    bool m_lightMode = false;
    bool m_replayMode = false;
};

} // namespace korvane
