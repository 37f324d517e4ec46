#include "platform/reused_threads.h"

#include <deque>

namespace korvane {

namespace {

// Enough for the two players of a game and the players of the last one on their way out.
constexpr int MaxIdleThreads = 4;

} // namespace

ReusedThreadJob::ReusedThreadJob(std::function<void()> fn)
    : m_fn(std::move(fn))
{
}

bool ReusedThreadJob::Done() const
{
    std::lock_guard guard(m_mutex);
    return m_finished;
}

void ReusedThreadJob::Wait() const
{
    std::unique_lock guard(m_mutex);
    m_done.wait(guard, [this] { return m_finished; });
}

bool ReusedThreadJob::OnItsThread() const
{
    std::lock_guard guard(m_mutex);
    return m_runner == std::this_thread::get_id();
}

void ReusedThreadJob::Run()
{
    {
        std::lock_guard guard(m_mutex);
        m_runner = std::this_thread::get_id();
    }
    m_fn();
    // The job's captures go before anyone hears that it is done.
    m_fn = nullptr;
    std::lock_guard guard(m_mutex);
    m_finished = true;
    m_runner = std::thread::id();
    m_done.notify_all();
}

// The kept threads. Never destroyed: a thread still running a job when the program ends must
// not be waited for at its exit.
class ReusedThreads {
public:
    static ReusedThreads& Instance()
    {
        static auto* threads = new ReusedThreads;
        return *threads;
    }

    void Run(std::shared_ptr<ReusedThreadJob> job)
    {
        bool newThread;
        {
            std::lock_guard guard(m_mutex);
            m_jobs.push_back(std::move(job));
            // Every job waiting has an idle thread of its own, or gets a new one.
            newThread = int(m_jobs.size()) > m_idle;
        }
        if (newThread)
            std::thread([this] { Serve(); }).detach();
        else
            m_wake.notify_one();
    }

private:
    void Serve()
    {
        std::unique_lock guard(m_mutex);
        for (;;) {
            while (m_jobs.empty()) {
                if (m_idle >= MaxIdleThreads)
                    return;
                ++m_idle;
                m_wake.wait(guard);
                --m_idle;
            }
            std::shared_ptr<ReusedThreadJob> job = std::move(m_jobs.front());
            m_jobs.pop_front();
            guard.unlock();
            job->Run();
            job.reset();
            guard.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::shared_ptr<ReusedThreadJob>> m_jobs;
    int m_idle = 0;
};

std::shared_ptr<ReusedThreadJob> RunOnReusedThread(std::function<void()> fn)
{
    auto job = std::make_shared<ReusedThreadJob>(std::move(fn));
    ReusedThreads::Instance().Run(job);
    return job;
}

} // namespace korvane
