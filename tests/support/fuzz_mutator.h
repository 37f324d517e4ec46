#pragma once

// The seeded random mutator of the fuzz tests: a file of the corpus in tests/fuzz_corpus, changed
// a little at a time as damage, a careless hand or a hostile brain would change it.

#include <random>
#include <string>

namespace korvane::test {

// Rounds of each fuzz test: enough to meet every check many times, few enough for a quick run.
constexpr int FuzzRounds = 1500;
// Only a guard against a hang: the rounds are fixed, so a slow machine runs them all the same.
constexpr double FuzzGuardSeconds = 60;

// A file of tests/fuzz_corpus as bytes.
std::string CorpusFile(const std::string& name);

// One to three random changes: bits flipped, bytes set to edge values, the text cut, a piece
// doubled or dropped, a line end or a digit put in.
std::string Mutate(std::string bytes, std::mt19937& random);

} // namespace korvane::test
