#include "core/main_thread_invoker.h"
#include "players/human_player.h"
#include "support/test_support.h"

#include <QObject>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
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
        result = invoker.RunSync([&] { ranOn = QThread::currentThread(); });
        returned = true;
    });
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
    EXPECT_FALSE(result);
    PumpEvents(20); // the posted call is dropped, not run
    EXPECT_FALSE(ran.load());
}

TEST(MainThreadInvokerTest, AnAbandonedCallIsGivenUpAndNeverRuns)
{
    EnsureQtApp();
    QObject context;
    MainThreadInvoker invoker(&context);
    std::atomic<bool> abandon = false;
    std::atomic<bool> ran = false;
    std::atomic<bool> returned = false;
    bool result = true;
    std::thread worker([&] {
        result = invoker.RunSync([&] { ran = true; }, &abandon);
        returned = true;
    });
    QThread::msleep(50);
    EXPECT_FALSE(returned.load());
    abandon = true;
    invoker.WakeWaiters();
    worker.join(); // would hang if the worker still waited for the main thread
    EXPECT_FALSE(result);
    PumpEvents(20);
    EXPECT_FALSE(ran.load());
}

TEST(MainThreadInvokerTest, ReleasedPlayerWaitingInAHandOverCanBeJoined)
{
    EnsureQtApp();
    QObject context;
    MainThreadInvoker invoker(&context);
    PlayerEnvironment environment;
    environment.invoker = &invoker;
    // As the controller releases a player (Terminate, later Join), and by letting go of it alone.
    for (const bool controllerRelease : { true, false }) {
        SCOPED_TRACE(controllerRelease ? "Terminate and Join" : "last copy let go");
        auto delivered = std::make_shared<std::atomic<bool>>(false);
        auto human = LaunchPlayer<HumanPlayer>(0, false, environment);
        human->OnMove = [delivered](int, int) { *delivered = true; };
        human->RequestMove();
        ASSERT_TRUE(WaitUntil([&] { return human->WaitingForClick(); }, 2000));
        human->HumanMove(3, 3);
        // The main thread does not run its loop: the player's thread now waits in its hand-over.
        QThread::msleep(50);
        if (controllerRelease) {
            human->Terminate();
            human->Join();
            EXPECT_TRUE(human->Finished());
        }
        human.reset();
        PumpEvents(20);
        EXPECT_FALSE(delivered->load()) << "a released player delivered its move";
    }
}

} // namespace
} // namespace korvane::test
