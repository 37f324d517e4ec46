#include "platform/wakeup_signal.h"

#include <cstdint>
#include <stdexcept>
#include <sys/eventfd.h>
#include <unistd.h>

namespace korvane {

WakeupSignal::WakeupSignal()
    : m_fd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
    if (m_fd < 0)
        throw std::runtime_error("cannot create a wake-up descriptor");
}

WakeupSignal::~WakeupSignal() { ::close(m_fd); }

void WakeupSignal::Signal()
{
    const std::uint64_t one = 1;
    // A full counter (never reached in practice) still leaves the descriptor readable.
    [[maybe_unused]] const auto written = ::write(m_fd, &one, sizeof one);
}

void WakeupSignal::Drain()
{
    std::uint64_t count;
    [[maybe_unused]] const auto got = ::read(m_fd, &count, sizeof count);
}

} // namespace korvane
