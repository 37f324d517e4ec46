#pragma once

// Threads kept for reuse: a thread that has run its job waits for the next one instead of
// ending, so that work which starts often (a player's loop, one per side and game) costs a
// wake-up rather than a new thread. A few idle threads are kept; more end at once. A child
// started from such a thread is not killed when the job ends (the thread lives on): whoever
// starts one there stops it. Any thread.

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace korvane {

// One job on a reused thread.
class ReusedThreadJob {
public:
    explicit ReusedThreadJob(std::function<void()> fn);
    // The job has returned.
    bool Done() const;
    // Waits until the job has returned; never call it from the job itself.
    void Wait() const;
    // The calling thread is the one running the job.
    bool OnItsThread() const;

private:
    friend class ReusedThreads;
    void Run();

    std::function<void()> m_fn;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_done;
    bool m_finished = false;
    std::thread::id m_runner;
};

// Runs fn on an idle kept thread, or on a new one when none is idle.
std::shared_ptr<ReusedThreadJob> RunOnReusedThread(std::function<void()> fn);

} // namespace korvane
