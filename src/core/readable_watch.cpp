/*
 * Holds one Qt read notifier per non-negative descriptor, each created disabled and each calling
 * the one stored function while the watch is on. SetOn switches all the notifiers together, and
 * Watches compares the kept descriptors in order. The destructor disables and disconnects the
 * notifiers and leaves their deletion to the event loop.
 */
#include "core/readable_watch.h"

#include <QSocketNotifier>

namespace korvane {

ReadableWatch::ReadableWatch(std::initializer_list<int> fds, std::function<void()> onReadable)
    : m_onReadable(std::move(onReadable))
{
    for (const int fd : fds) {
        // Negative descriptors are skipped here and in Watches, so Watches({-1, 5}) matches a
        // watch made from {5}.
        if (fd < 0)
            continue;
        auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read);
        notifier->setEnabled(false);
        QObject::connect(notifier, &QSocketNotifier::activated, notifier, [this] {
            // The call may let the watch go: it runs on a copy, and nothing of the watch is
            // touched after it.
            if (m_on) {
                const std::function<void()> call = m_onReadable;
                call();
            }
        });
        m_fds.push_back(fd);
        m_notifiers.push_back(notifier);
    }
}

ReadableWatch::~ReadableWatch()
{
    for (QSocketNotifier* notifier : m_notifiers) {
        notifier->setEnabled(false);
        QObject::disconnect(notifier, nullptr, nullptr, nullptr);
        // Deletion is left to the event loop because this destructor may run inside a notifier's
        // own activated call.
        notifier->deleteLater();
    }
}

bool ReadableWatch::Watches(std::initializer_list<int> fds) const
{
    std::size_t matched = 0;
    for (const int fd : fds) {
        if (fd < 0)
            continue;
        if (matched == m_fds.size() || m_fds[matched] != fd)
            return false;
        ++matched;
    }
    return matched == m_fds.size();
}

void ReadableWatch::SetOn(bool on)
{
    if (m_on == on)
        return;
    m_on = on;
    for (QSocketNotifier* notifier : m_notifiers)
        notifier->setEnabled(on);
}

} // namespace korvane
