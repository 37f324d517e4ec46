#pragma once

// The organiser answers for every process its children start. It is their subreaper, so a
// process whose parent has died comes to the organiser rather than to init; and every child
// started through ChildProcess carries a tag in its environment that its descendants inherit.
// With both, whatever a brain started, however it detached (a daemon in a session of its own, a
// child in a process group of its own), is found, killed and reaped with the brain.

#include <mutex>
#include <string>
#include <vector>

namespace korvane {

// The environment variable that carries a child's tag.
inline constexpr const char* ProcessTagVariable = "KORVANE_PROCESS_TAG";
// The tag of the organiser's own helpers (wine's server and what its prefix start runs): a
// process that carries it is never killed with a brain.
inline constexpr const char* HelperTag = "helper";

// The tag in a process's environment: empty when it has none or cannot be read. Any thread.
std::string ProcessTagOf(int pid);

// Makes the organiser the subreaper of everything it starts. Idempotent; any thread.
void BecomeSubreaper();

// A new tag, unique within this organiser: the run's id (process_keeper.h), a dot, a number.
std::string NewProcessTag();

// The children ChildProcess owns and reaps itself: no sweep ever reaps or counts them as
// adopted. The lock is held while a child is started and registered.
std::unique_lock<std::mutex> LockChildRegistry();
void RegisterOwnChildLocked(int pid);
void UnregisterOwnChild(int pid);

// The processes of one child: root and its live descendants, and every adopted process (one
// whose parent died) that carries tag, with its descendants. untagged: adopted processes that
// carry no tag at all (they cleared their environment) count too. Helpers never count.
// rootStatus: root is read from its /proc status file (kept open), whose text is handed back
// for a look at its memory, rather than from its stat file.
std::vector<int> ProcessesOf(int root, const std::string& tag, bool untagged, std::string* rootStatus = nullptr);

// Kills root (when killRoot) and all ProcessesOf(root, tag, true), and reaps what the organiser
// adopted of them. Returns once all of them are dead, or after a few seconds for a process that
// cannot die (stuck in the kernel). root itself is left for its owner to reap.
void KillProcessTree(int root, const std::string& tag, bool killRoot);

// Reaps adopted processes that have ended by themselves. Any thread.
void ReapAdoptedZombies();

} // namespace korvane
