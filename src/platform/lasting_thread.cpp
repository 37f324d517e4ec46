/*
 * Runs callers' functions one at a time on a single worker thread, which starts at the first
 * RunOnLastingThread call and is joined when statics are destroyed. Run queues a wrapper under
 * m_mutex, wakes Serve through m_wake and sleeps on m_done until the wrapper sets its flag.
 */
#include "platform/lasting_thread.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace korvane {

namespace {

class LastingThread {
public:
    LastingThread()
        : m_thread([this] { Serve(); })
    {
    }
    ~LastingThread()
    {
        {
            std::lock_guard guard(m_mutex);
            m_ending = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

    void Run(const std::function<void()>& fn)
    {
        bool done = false;
        std::unique_lock guard(m_mutex);
        // fn and done are captured by reference, which holds because Run does not return before
        // done is set.
        m_jobs.push_back([&] {
            fn();
            std::lock_guard doneGuard(m_mutex);
            done = true;
        });
        m_wake.notify_all();
        m_done.wait(guard, [&] { return done; });
    }

private:
    void Serve()
    {
        std::unique_lock guard(m_mutex);
        for (;;) {
            m_wake.wait(guard, [this] { return m_ending || !m_jobs.empty(); });
            // On ending, queued jobs still run; Serve returns only once the queue is empty.
            if (m_jobs.empty())
                return;
            std::function<void()> job = std::move(m_jobs.front());
            m_jobs.pop_front();
            guard.unlock();
            job();
            m_done.notify_all();
            guard.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::deque<std::function<void()>> m_jobs;
    bool m_ending = false;
    // This member is declared last, so every member Serve uses is constructed before the thread
    // starts.
    std::thread m_thread;
};

} // namespace

void RunOnLastingThread(const std::function<void()>& fn)
{
    static LastingThread thread;
    thread.Run(fn);
}

} // namespace korvane
