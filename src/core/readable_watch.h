#pragma once

// Calls a function on the main thread's event loop whenever one of a few descriptors has
// something to read (or its writer has gone), while the watch is on. A negative descriptor
// stands for none. Made, switched and let go
// on the main thread only. A descriptor must stay open while the watch is on; one that may close
// meanwhile is watched only while it cannot.

#include <QObject>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

class QSocketNotifier;

namespace korvane {

class ReadableWatch {
public:
    ReadableWatch(std::initializer_list<int> fds, std::function<void()> onReadable);
    // Safe inside its own call: the notifiers go later, switched off.
    ~ReadableWatch();
    ReadableWatch(const ReadableWatch&) = delete;
    ReadableWatch& operator=(const ReadableWatch&) = delete;

    void SetOn(bool on);
    bool IsOn() const { return m_on; }
    // Whether it watches exactly these descriptors, in this order.
    bool Watches(std::initializer_list<int> fds) const;

private:
    std::vector<int> m_fds;
    std::vector<QSocketNotifier*> m_notifiers;
    std::function<void()> m_onReadable;
    bool m_on = false;
};

} // namespace korvane
