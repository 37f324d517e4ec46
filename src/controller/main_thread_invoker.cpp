#include "controller/main_thread_invoker.h"

#include <QMetaObject>
#include <QThread>
#include <condition_variable>
#include <mutex>

namespace korvane {

// Shared with every posted call, so a call that runs (or a worker that wakes) after the invoker
// is gone still finds valid state.
struct MainThreadInvoker::State {
    std::mutex lock;
    std::condition_variable changed;
    bool shutDown = false;
};

namespace {

struct Call {
    bool started = false;
    bool done = false;
};

} // namespace

MainThreadInvoker::MainThreadInvoker(QObject* mainThreadContext)
    : m_context(mainThreadContext)
    , m_state(std::make_shared<State>())
{
}

MainThreadInvoker::~MainThreadInvoker() { Shutdown(); }

bool MainThreadInvoker::RunSync(std::function<void()> fn)
{
    if (QThread::currentThread() == m_context->thread()) {
        fn();
        return true;
    }
    auto state = m_state;
    auto call = std::make_shared<Call>();
    {
        std::lock_guard guard(state->lock);
        if (state->shutDown)
            return false;
    }
    QMetaObject::invokeMethod(
        m_context,
        [state, call, fn = std::move(fn)] {
            {
                std::lock_guard guard(state->lock);
                if (state->shutDown)
                    return;
                call->started = true;
            }
            fn();
            std::lock_guard guard(state->lock);
            call->done = true;
            state->changed.notify_all();
        },
        Qt::QueuedConnection);
    // Once the main thread has begun the call, it finishes it even if a shut-down comes meanwhile.
    std::unique_lock guard(state->lock);
    state->changed.wait(guard, [&] { return call->done || (state->shutDown && !call->started); });
    return call->done;
}

void MainThreadInvoker::Shutdown()
{
    std::lock_guard guard(m_state->lock);
    m_state->shutDown = true;
    m_state->changed.notify_all();
}

} // namespace korvane
