#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace korvane::brain {

// Small services of the test brains: knobs from the environment, pauses and memory use.

// The integer value of an environment variable, or `fallback` when it is unset or not a number.
long long environmentNumber(const char* name, long long fallback);

void sleepMs(long long milliseconds);

// Allocates `megabytes` MB and writes to every page, so that they count as resident memory for
// as long as the returned block lives.
std::vector<char> touchMemory(long long megabytes);

// The part name a test brain was started under: "pbrain-test-slow.exe" with the prefix
// "pbrain-test" gives "slow"; an empty text when the name carries no part.
std::string behaviourName(std::string_view programPath, std::string_view prefix);

// How long a brain that plays "hung" stays alive once nobody talks to it any more, so that a
// test which forgot to stop it leaves no process behind for long.
constexpr long long kStrayLifetimeMs = 10 * 60 * 1000;

} // namespace korvane::brain
