#pragma once

// The CPUs a process runs on. With --parallel on a machine of several CPUs, each game played at
// once can keep a CPU of its own, together with its brains: a move then goes from the organiser
// to the brain and back on one CPU, without waking another, and the games do not push each other
// from CPU to CPU.

#include <vector>

namespace korvane {

// The CPUs this process may run on, in ascending order; empty when the system does not say.
std::vector<int> AllowedCpus();

// Lets every thread of this process run only on these CPUs; the threads and processes they start
// from now on inherit it. False when the system refuses (a CPU outside the allowed ones).
bool KeepProcessOnCpus(const std::vector<int>& cpus);

// The same for the calling thread alone: safe in a child between fork and exec.
bool KeepCallingThreadOnCpu(int cpu);

} // namespace korvane
