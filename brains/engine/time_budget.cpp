/*
 * Works out one move's thinking time by taking the smallest of the limits that apply.
 */
#include "time_budget.h"

#include <algorithm>

namespace korvane::brain {

int moveBudgetMs(const TimeInfo& info)
{
    const bool gameUnlimited = info.timeoutMatch && *info.timeoutMatch == 0;
    std::optional<long long> gameLeft;
    if (!gameUnlimited)
        gameLeft = info.timeLeft ? info.timeLeft : info.timeoutMatch;
    if (!info.timeoutTurn && !gameLeft)
        return kDefaultBudgetMs;
    long long budget = kMaxBudgetMs;
    if (info.timeoutTurn)
        budget = std::min(budget, *info.timeoutTurn / 4);
    if (gameLeft)
        budget = std::min(budget, *gameLeft / 20);
    return static_cast<int>(std::max(0LL, budget));
}

} // namespace korvane::brain
