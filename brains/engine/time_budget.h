#pragma once

#include <optional>

namespace korvane::brain {

// What the organiser has told a brain about its clock, in milliseconds; unset until told.
struct TimeInfo {
    std::optional<long long> timeoutTurn;
    std::optional<long long> timeoutMatch; // 0 means the game has no time limit
    std::optional<long long> timeLeft;
};

constexpr int kMaxBudgetMs = 1500;
constexpr int kDefaultBudgetMs = 300;

// Thinking time for one move: a quarter of the move limit, a twentieth of the game time left and
// never more than 1.5 s; 300 ms when nothing is known; 0 for "answer as fast as you can".
int moveBudgetMs(const TimeInfo& info);

} // namespace korvane::brain
