/*
 * Records the count of open descriptors when constructed; Check later compares against it and
 * looks for children left behind.
 */
#include "support/leak_guard.h"

#include "platform/proc_files.h"

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>

namespace korvane::test {

std::size_t OpenFdCount()
{
    namespace fs = std::filesystem;
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

LeakGuard::LeakGuard()
    : m_fdsBefore(OpenFdCount())
{
}

void LeakGuard::Check(int settleMs) const
{
    // The /proc files a look at a brain's memory keeps open are no leak.
    CloseKeptProcFiles();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(settleMs);
    // Closing descriptors may lag, so this waits up to settleMs before comparing.
    while (OpenFdCount() > m_fdsBefore && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(OpenFdCount(), m_fdsBefore) << "descriptors leaked";
    // Cleared so that ECHILD can only come from this waitpid.
    errno = 0;
    // With WNOHANG, 0 means a child is still running, a positive pid means a zombie was reaped,
    // and -1 with ECHILD means there are no children.
    const pid_t left = waitpid(-1, nullptr, WNOHANG);
    EXPECT_EQ(left, -1) << (left == 0 ? "a child process is still running" : "a zombie was left");
    EXPECT_EQ(errno, ECHILD);
}

} // namespace korvane::test
