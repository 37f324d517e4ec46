#pragma once

// Waits for the disk on a thread of its own. A file replaced by a rename is safe from the moment
// of the rename against anything that ends the organiser, a SIGKILL included: the kernel keeps
// the written pages and writes them out in its own time. Only a power loss (or a crash of the
// kernel) loses what the disk has not yet got; against that, the files named here are synced
// (fsync, then their folders) on this thread, all those of one interval together, so that games
// that end close together share one wait for the disk and the main thread never waits for it.
//
// A file noted here is synced at most SyncIntervalMs after its note (plus the time the sync
// takes); Flush syncs at once and waits. A round starts the writes of all its files before it
// waits for any: about one wait for the disk instead of one per file. Any thread.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace korvane {

// The longest a noted file waits for its sync; a power loss can cost what was noted this long
// before it (plus the sync's own time).
inline constexpr int SyncIntervalMs = 1000;

// What could not be synced: the file and the system's reason.
struct SyncFailure {
    std::string path;
    std::string reason;
};

// Notes files replaced or written since the last sync, and the folders whose entries changed.
// Returns the note's number, for SyncedUpTo.
std::uint64_t SyncSoon(const std::vector<std::string>& files, const std::vector<std::string>& folders);

// True once what was noted with this number (and before it) is on the disk; 0 always is.
bool SyncedUpTo(std::uint64_t note);

// Syncs everything noted so far and returns once it is on the disk. Called at a stop, at the end
// of a tournament and before the organiser exits (it also runs when the program ends normally).
void FlushPendingSyncs();

// The first sync that failed since the last call, if any; a later save reports it.
std::optional<SyncFailure> TakeSyncFailure();

// Whether what this process writes must come through a power loss (the default). A process whose
// files are only a working copy of what another process keeps (a client of the tournament link:
// the server keeps every game it reports, and deals again whatever a lost client had not
// reported) turns it off: then nothing waits for the disk, neither here nor in the file writes.
void SetPowerLossSafety(bool wanted);
bool PowerLossSafety();

} // namespace korvane
