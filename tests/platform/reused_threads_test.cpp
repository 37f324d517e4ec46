#include "platform/reused_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <unistd.h>
#include <vector>

namespace korvane {
namespace {

// Players block in their brains' pipes for as long as a game lasts: every job must get a thread
// of its own at once, however many are busy.
TEST(ReusedThreadsTest, JobsThatWaitForEachOtherAllRunAtOnce)
{
    constexpr int Jobs = 10;
    std::mutex mutex;
    std::condition_variable changed;
    int started = 0;
    std::vector<std::shared_ptr<ReusedThreadJob>> jobs;
    for (int i = 0; i < Jobs; ++i)
        jobs.push_back(RunOnReusedThread([&] {
            std::unique_lock guard(mutex);
            ++started;
            changed.notify_all();
            changed.wait_for(guard, std::chrono::seconds(20), [&] { return started == Jobs; });
        }));
    for (const auto& job : jobs)
        job->Wait();
    EXPECT_EQ(started, Jobs);
    for (const auto& job : jobs)
        EXPECT_TRUE(job->Done());
}

TEST(ReusedThreadsTest, AJobKnowsItsThread)
{
    bool onItsThread = false;
    std::thread::id runner;
    std::shared_ptr<ReusedThreadJob> job;
    std::atomic<bool> published { false };
    job = RunOnReusedThread([&] {
        while (!published)
            std::this_thread::yield();
        runner = std::this_thread::get_id();
        onItsThread = job->OnItsThread();
    });
    published = true;
    job->Wait();
    EXPECT_TRUE(job->Done());
    EXPECT_TRUE(onItsThread);
    EXPECT_FALSE(job->OnItsThread());
    EXPECT_NE(runner, std::this_thread::get_id());
}

// Jobs one after another run on the threads that finished the ones before; the kernel's thread
// ids are not handed out again soon, so new threads would show as new ids.
TEST(ReusedThreadsTest, FinishedJobsLeaveTheirThreadsToTheNext)
{
    constexpr int Jobs = 20;
    std::set<pid_t> threads;
    for (int i = 0; i < Jobs; ++i) {
        pid_t thread = 0;
        RunOnReusedThread([&] { thread = gettid(); })->Wait();
        threads.insert(thread);
    }
    EXPECT_LT(threads.size(), std::size_t(Jobs / 2));
}

} // namespace
} // namespace korvane
