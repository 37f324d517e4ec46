#pragma once

// A file descriptor that one thread makes readable to wake another thread's event loop. Signal
// may be called from any thread; the waiting side watches fd() and drains it.

namespace korvane {

class WakeupSignal {
public:
    WakeupSignal();
    ~WakeupSignal();
    WakeupSignal(const WakeupSignal&) = delete;
    WakeupSignal& operator=(const WakeupSignal&) = delete;

    int fd() const { return m_fd; }
    void Signal();
    // Makes the descriptor unreadable again until the next Signal.
    void Drain();

private:
    int m_fd;
};

} // namespace korvane
