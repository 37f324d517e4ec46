#pragma once

#include <chrono>

namespace korvane::brain {

// The moment a search must give up by. Used by the thread that searches.
class Deadline {
public:
    using Clock = std::chrono::steady_clock;

    Deadline(Clock::time_point start, int budgetMs)
        : m_end(start + std::chrono::milliseconds(budgetMs))
    {
    }

    bool passed() const { return Clock::now() >= m_end; }

private:
    Clock::time_point m_end;
};

} // namespace korvane::brain
