#pragma once

// The synchronous hand-over from a worker thread to the main thread: the worker posts a function
// to the main thread's event loop and waits until it has run. Shutdown releases every waiting
// worker and refuses new calls, so a worker blocked in a hand-over can never hold up the exit.
// RunSync is for worker threads (on the main thread it runs the function directly); Shutdown is
// for the main thread.

#include <QObject>
#include <functional>
#include <memory>

namespace korvane {

class MainThreadInvoker {
public:
    explicit MainThreadInvoker(QObject* mainThreadContext);
    ~MainThreadInvoker();
    MainThreadInvoker(const MainThreadInvoker&) = delete;
    MainThreadInvoker& operator=(const MainThreadInvoker&) = delete;

    // Runs fn on the main thread and waits for it. False when the invoker was shut down before
    // fn could run (fn is then never run).
    bool RunSync(std::function<void()> fn);

    void Shutdown();

private:
    struct State;
    QObject* m_context;
    std::shared_ptr<State> m_state;
};

} // namespace korvane
