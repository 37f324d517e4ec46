#pragma once

#include <cstdint>
#include <string>

namespace korvane {

// Memory a process holds: its peak and current resident set, in bytes.
struct ProcessMemory {
    std::uint64_t peakBytes = 0;
    std::uint64_t currentBytes = 0;
};

// Reads the memory counters of a live process; false, with out untouched, when the process is
// gone (or already a zombie) or the counters cannot be read.
bool QueryProcessMemory(int pid, ProcessMemory& out);

// The memory of a child and of everything it started (its descendants, and what they left to
// the organiser carrying its tag, see process_tree.h): the sums over its live processes, whose
// peaks the kernel keeps each. False, with out untouched, when none of them can be read.
bool QueryTreeMemory(int root, const std::string& tag, ProcessMemory& out);

// Starts the kernel's memory peaks of the tree's processes afresh (a kept brain's next game
// measures its own peak). Processes that cannot be reset keep theirs.
void ResetTreePeakMemory(int root, const std::string& tag);

// The machine's physical memory and its commit (RAM plus swap the kernel promises), in bytes.
struct SystemMemory {
    std::uint64_t totalPhys = 0;
    std::uint64_t availPhys = 0;
    std::uint64_t totalCommit = 0;
    std::uint64_t availCommit = 0;
};

bool QuerySystemMemory(SystemMemory& out);

} // namespace korvane
