#pragma once

// Checks that a test leaves nothing of the processes it started: no child process (running or
// a zombie) and no open descriptor beyond those open when the guard was made. Make it when the
// test begins (after anything that opens descriptors for the whole program, such as the Qt
// application) and call Check when the test has released everything. Main thread of the test.

#include <cstddef>

namespace korvane::test {

std::size_t OpenFdCount();

class LeakGuard {
public:
    LeakGuard();

    // Records gtest failures for what is left. Descriptors closed by other threads on their
    // way out are given settleMs to go.
    void Check(int settleMs = 2000) const;

private:
    std::size_t m_fdsBefore;
};

} // namespace korvane::test
