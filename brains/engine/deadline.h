#pragma once

#include <chrono>

namespace korvane::brain {

// The moment a search must give up by. It lies a tenth of the budget (at least 5 ms) before the
// budget's end, which leaves room for unwinding the search, the checks between time readings and
// writing the answer. Used by the thread that searches.
class Deadline {
public:
    using Clock = std::chrono::steady_clock;

    Deadline(Clock::time_point start, int budgetMs)
        : m_end(start + std::chrono::milliseconds(budgetMs - reserveMs(budgetMs)))
    {
    }

    static int reserveMs(int budgetMs) { return budgetMs / 10 > 5 ? budgetMs / 10 : 5; }

    bool passed() const { return Clock::now() >= m_end; }

private:
    Clock::time_point m_end;
};

} // namespace korvane::brain
