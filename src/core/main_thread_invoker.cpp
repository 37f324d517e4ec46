#include "core/main_thread_invoker.h"

#include "platform/wakeup_signal.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <stdexcept>

namespace korvane {

namespace {

struct Call {
    std::function<void()> fn;
    bool started = false;
    bool done = false;
};

} // namespace

// The calls travel through this queue under its own lock; the wake-up descriptor only tells the
// main thread to look, so nothing of a call passes through the event system's internals.
struct MainThreadInvoker::State {
    std::mutex lock;
    std::condition_variable changed;
    std::deque<std::shared_ptr<Call>> pending;
    bool shutDown = false;
    WakeupSignal wakeup;
};

MainThreadInvoker::MainThreadInvoker(QObject* mainThreadContext)
    : m_context(mainThreadContext)
    , m_state(std::make_shared<State>())
{
    // Without the application object the main thread has no event loop to watch the wake-up.
    if (!QCoreApplication::instance())
        throw std::logic_error("MainThreadInvoker needs the Qt application object first");
    m_notifier = std::make_unique<QSocketNotifier>(m_state->wakeup.fd(), QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_context, [this] { RunQueued(); });
}

MainThreadInvoker::~MainThreadInvoker() { Shutdown(); }

bool MainThreadInvoker::OnMainThread() const { return QThread::currentThread() == m_context->thread(); }

bool MainThreadInvoker::RunSync(std::function<void()> fn, const std::atomic<bool>* abandon)
{
    if (OnMainThread()) {
        fn();
        return true;
    }
    auto state = m_state;
    auto call = std::make_shared<Call>();
    call->fn = std::move(fn);
    {
        std::lock_guard guard(state->lock);
        if (state->shutDown)
            return false;
        state->pending.push_back(call);
    }
    state->wakeup.Signal();
    // Once the main thread has begun the call, it finishes it even if a shut-down comes meanwhile.
    // A call given up before it began leaves the queue, so it never runs later.
    std::unique_lock guard(state->lock);
    const auto givenUp = [&] { return state->shutDown || (abandon && abandon->load()); };
    state->changed.wait(guard, [&] { return call->done || (!call->started && givenUp()); });
    if (!call->done)
        std::erase(state->pending, call);
    return call->done;
}

void MainThreadInvoker::RunQueued()
{
    auto state = m_state;
    state->wakeup.Drain();
    for (;;) {
        std::shared_ptr<Call> call;
        {
            std::lock_guard guard(state->lock);
            if (state->shutDown || state->pending.empty())
                return;
            call = std::move(state->pending.front());
            state->pending.pop_front();
            call->started = true;
        }
        call->fn();
        std::lock_guard guard(state->lock);
        call->done = true;
        state->changed.notify_all();
    }
}

void MainThreadInvoker::WakeWaiters()
{
    std::lock_guard guard(m_state->lock);
    m_state->changed.notify_all();
}

void MainThreadInvoker::Shutdown()
{
    std::lock_guard guard(m_state->lock);
    m_state->shutDown = true;
    m_state->pending.clear();
    m_state->changed.notify_all();
}

} // namespace korvane
