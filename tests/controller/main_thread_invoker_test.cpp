/*
 * Checks MainThreadInvoker from a worker std::thread. RunSync runs its call on the thread of the
 * QObject context and returns true once that call has run. Shutdown releases a worker blocked in
 * RunSync: RunSync then returns false and the posted call is never run. Both tests need
 * EnsureQtApp first, and each joins its worker only after the worker has returned.
 */
#include "controller/main_thread_invoker.h"
#include "support/test_support.h"

#include <QObject>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace korvane::test {
namespace {

TEST(MainThreadInvokerTest, RunsTheCallOnTheMainThreadAndWaitsForIt)
{
    EnsureQtApp();
    QObject context;
    MainThreadInvoker invoker(&context);
    std::atomic<bool> returned = false;
    QThread* ranOn = nullptr;
    bool result = false;
    std::thread worker([&] {
        // The worker blocks here, and the main thread waits in WaitUntil below. ranOn records
        // which thread actually ran the call.
        result = invoker.RunSync([&] { ranOn = QThread::currentThread(); });
        returned = true;
    });
    // returned is atomic because the main thread polls it while the worker sets it; a five-second
    // limit keeps a hang from blocking the suite.
    ASSERT_TRUE(WaitUntil([&] { return returned.load(); }, 5000));
    worker.join();
    EXPECT_TRUE(result);
    EXPECT_EQ(ranOn, context.thread());
}

TEST(MainThreadInvokerTest, ShutdownReleasesAWaitingWorkerWithoutRunningTheCall)
{
    EnsureQtApp();
    QObject context;
    std::atomic<bool> ran = false;
    std::atomic<bool> returned = false;
    // result starts true so that the false checked below can only come from RunSync.
    bool result = true;
    {
        MainThreadInvoker invoker(&context);
        std::thread worker([&] {
            result = invoker.RunSync([&] { ran = true; });
            returned = true;
        });
        // The main thread never runs its event loop here: the worker stays blocked until shut-down.
        QThread::msleep(50);
        EXPECT_FALSE(returned.load());
        invoker.Shutdown();
        worker.join();
    }
    EXPECT_TRUE(returned.load());
    // A RunSync released by Shutdown reports false, so callers can tell that their call was
    // skipped.
    EXPECT_FALSE(result);
    PumpEvents(20); // the posted call is dropped, not run
    EXPECT_FALSE(ran.load());
}

} // namespace
} // namespace korvane::test
