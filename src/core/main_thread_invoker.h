#pragma once

// The synchronous hand-over from a worker thread to the main thread: the worker queues a function
// for the main thread's event loop and waits until it has run. Shutdown releases every waiting
// worker and refuses new calls, so a worker blocked in a hand-over can never hold up the exit.
// RunSync is for worker threads (on the main thread it runs the function directly); the
// constructor, Shutdown and the destructor are for the main thread.

#include <QObject>
#include <atomic>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace korvane {

class MainThreadInvoker {
public:
    explicit MainThreadInvoker(QObject* mainThreadContext);
    ~MainThreadInvoker();
    MainThreadInvoker(const MainThreadInvoker&) = delete;
    MainThreadInvoker& operator=(const MainThreadInvoker&) = delete;

    // Runs fn on the main thread and waits for it. False when the invoker was shut down, or
    // *abandon became true (see WakeWaiters), before fn could run; fn is then never run.
    bool RunSync(std::function<void()> fn, const std::atomic<bool>* abandon = nullptr);

    // Whether the caller runs on the main thread, whose event loop runs the calls.
    bool OnMainThread() const;

    // Makes waiting workers look at their abandon flags again; any thread.
    void WakeWaiters();

    void Shutdown();

private:
    struct State;
    void RunQueued();

    QObject* m_context;
    // Shared with the workers, so a worker that wakes after the invoker is gone finds it valid.
    std::shared_ptr<State> m_state;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace korvane
