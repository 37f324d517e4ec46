#include "platform/process_tree.h"

#include "platform/proc_files.h"
#include "platform/process_keeper.h"

#include <atomic>
#include <charconv>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <set>
#include <string_view>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace korvane {

namespace {

// A process that SIGKILL cannot end at once is stuck in the kernel; it is not waited for longer.
constexpr auto KillDeadline = std::chrono::seconds(3);
constexpr auto KillPollStep = std::chrono::milliseconds(1);
// An environment larger than this is not searched for the tag beyond it.
constexpr std::size_t MaxEnvironmentRead = 256 * 1024;

struct ProcEntry {
    int pid = 0;
    int ppid = 0;
    int session = 0;
    int threads = 0;
    char state = '?';
};

std::mutex g_registryMutex;
std::set<int> g_ownChildren;

// Fields after the state in /proc/<pid>/stat up to the number of threads: ppid, pgrp, session,
// tty_nr, tpgid, flags, minflt, cminflt, majflt, cmajflt, utime, stime, cutime, cstime,
// priority, nice.
constexpr int StatFieldsBeforeThreads = 16;

// Reads a small /proc file whole; empty when it cannot be read. The files read on every look
// at a brain's memory are kept open.
std::string ReadProcFile(const std::string& path, std::size_t limit, bool keptOpen = false)
{
    std::string content;
    if (keptOpen)
        ReadProcBytesKeptOpen(path, limit, content);
    else
        ReadProcBytes(path, limit, content);
    return content;
}

// "pid (name) S ppid ...": the name may hold blanks and parentheses, so the fields after it are
// found from its last ')'.
bool ReadEntry(int pid, ProcEntry& entry, bool keptOpen = false)
{
    const std::string stat = ReadProcFile("/proc/" + std::to_string(pid) + "/stat", 4096, keptOpen);
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 4 > stat.size())
        return false;
    entry.pid = pid;
    entry.state = stat[close + 2];
    char* rest = const_cast<char*>(stat.c_str() + close + 3);
    long fields[StatFieldsBeforeThreads + 1] = {};
    for (long& field : fields)
        field = std::strtol(rest, &rest, 10);
    entry.ppid = static_cast<int>(fields[0]);
    entry.session = static_cast<int>(fields[2]);
    entry.threads = static_cast<int>(fields[StatFieldsBeforeThreads]);
    return true;
}

// The whole number of a "Key:\t123" line of a /proc status file; nothing without the line.
std::optional<long> StatusNumber(std::string_view status, std::string_view key)
{
    const std::optional<std::string_view> value = ProcStatusValue(status, key);
    long number = 0;
    if (!value || std::from_chars(value->data(), value->data() + value->size(), number).ec != std::errc())
        return std::nullopt;
    return number;
}

// A process's state and threads from its status file ("State:\tS (sleeping)", "Threads:\t1"),
// for a process whose status is read anyway: one read of /proc instead of two.
bool ReadEntryFromStatus(int pid, std::string& status, ProcEntry& entry)
{
    status = ReadProcFile("/proc/" + std::to_string(pid) + "/status", MaxProcStatusBytes, true);
    const std::optional<std::string_view> state = ProcStatusValue(status, "State");
    const std::optional<long> threads = StatusNumber(status, "Threads");
    const std::optional<long> parent = StatusNumber(status, "PPid");
    if (!state || state->empty() || !threads || !parent)
        return false;
    entry.pid = pid;
    entry.state = state->front();
    entry.threads = int(*threads);
    entry.ppid = int(*parent);
    return true;
}

bool IsOwnChildLocked(int pid) { return g_ownChildren.count(pid) != 0; }

// A child of the organiser that it did not start through ChildProcess: one that came to it when
// its parent died. Every such process lives outside the organiser's session (children start in
// sessions of their own, and no process can join another's session), while a child the
// organiser started by other means (a system action, a test's QProcess) shares it: those are
// never touched.
// The organiser's process id, asked once: the memory look of every move needs it.
int OrganiserPid()
{
    static const int self = getpid();
    return self;
}

bool IsAdoptedLocked(const ProcEntry& entry, int self = OrganiserPid())
{
    static const int ownSession = getsid(0);
    return entry.ppid == self && !IsOwnChildLocked(entry.pid) && entry.session != ownSession;
}

// Whether an adopted process belongs to the child of this tag.
bool AdoptedBelongs(int pid, const std::string& tag, bool untagged)
{
    const std::string found = ProcessTagOf(pid);
    if (found == HelperTag)
        return false;
    return found == tag || (untagged && found.empty());
}

void ReapAdoptedLocked(const std::vector<ProcEntry>& all)
{
    for (const ProcEntry& entry : all)
        if (entry.state == 'Z' && IsAdoptedLocked(entry))
            waitpid(entry.pid, nullptr, WNOHANG);
}

} // namespace

std::string ProcessTagOf(int pid)
{
    const std::string environment
        = ReadProcFile("/proc/" + std::to_string(pid) + "/environ", MaxEnvironmentRead);
    const std::string key = std::string(ProcessTagVariable) + "=";
    for (std::size_t at = 0; at < environment.size();) {
        std::size_t end = environment.find('\0', at);
        if (end == std::string::npos)
            end = environment.size();
        if (environment.compare(at, key.size(), key) == 0)
            return environment.substr(at + key.size(), end - at - key.size());
        at = end + 1;
    }
    return {};
}

void BecomeSubreaper()
{
    static std::once_flag once;
    std::call_once(once, [] { prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0); });
}

std::string NewProcessTag()
{
    static std::atomic<unsigned> next { 0 };
    return RunId() + "." + std::to_string(++next);
}

std::unique_lock<std::mutex> LockChildRegistry() { return std::unique_lock(g_registryMutex); }

void RegisterOwnChildLocked(int pid) { g_ownChildren.insert(pid); }

void UnregisterOwnChild(int pid)
{
    {
        std::lock_guard lock(g_registryMutex);
        g_ownChildren.erase(pid);
    }
    ForgetProcFiles(pid);
}

namespace {

void AddChildrenOfTask(const std::string& taskFolder, std::vector<int>& children, bool keptOpen)
{
    const std::string list = ReadProcFile(taskFolder + "/children", MaxEnvironmentRead, keptOpen);
    const char* at = list.c_str();
    char* end = nullptr;
    for (long child = std::strtol(at, &end, 10); end != at; child = std::strtol(at, &end, 10)) {
        children.push_back(static_cast<int>(child));
        at = end;
    }
}

// The children the main thread of a process (the one whose id is the process's) started or
// adopted.
std::vector<int> MainThreadChildrenOf(int pid, bool keptOpen)
{
    std::vector<int> children;
    const std::string pidText = std::to_string(pid);
    AddChildrenOfTask("/proc/" + pidText + "/task/" + pidText, children, keptOpen);
    return children;
}

// The children of a process, as its threads list them; cheap next to a walk over all of /proc,
// and good enough for a count of memory (a child forked this very moment may be missed). A
// process seen with a single thread has one list to read, without the walk over its threads.
// keptOpen: the lists of a process looked at on every move (a brain) stay open, those of
// threads that have ended are closed.
std::vector<int> ChildrenOf(int pid, int threads, bool keptOpen)
{
    if (threads == 1)
        return MainThreadChildrenOf(pid, keptOpen);
    std::vector<int> children;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = opendir(tasks.c_str());
    if (!dir)
        return children;
    std::vector<std::string> listed;
    while (dirent* item = readdir(dir))
        if (item->d_name[0] != '.') {
            listed.emplace_back(item->d_name);
            AddChildrenOfTask(tasks + "/" + item->d_name, children, keptOpen);
        }
    closedir(dir);
    if (keptOpen)
        ForgetProcFilesBelow(tasks, listed);
    return children;
}

} // namespace

std::vector<int> ProcessesOf(int root, const std::string& tag, bool untagged, std::string* rootStatus)
{
    std::vector<int> pending { root };
    {
        const int self = OrganiserPid();
        std::lock_guard lock(g_registryMutex);
        // A process whose parent dies goes to the first live thread of its subreaper (the
        // kernel's choice of a new parent), the organiser's main thread; the other threads have
        // only the children ChildProcess started, the organiser's own, so their lists are not
        // read on every move.
        for (const int child : MainThreadChildrenOf(self, true)) {
            ProcEntry entry;
            if (child != root && !IsOwnChildLocked(child) && ReadEntry(child, entry)
                && IsAdoptedLocked(entry, self) && AdoptedBelongs(child, tag, untagged))
                pending.push_back(child);
        }
    }
    std::vector<int> pids;
    std::set<int> seen;
    while (!pending.empty()) {
        const int pid = pending.back();
        pending.pop_back();
        ProcEntry entry;
        if (!seen.insert(pid).second)
            continue;
        // Only the brain's own files stay open: what it starts comes and goes.
        const bool read = pid == root && rootStatus ? ReadEntryFromStatus(pid, *rootStatus, entry)
                                                    : ReadEntry(pid, entry, pid == root);
        if (!read || entry.state == 'Z')
            continue;
        pids.push_back(pid);
        for (const int child : ChildrenOf(pid, entry.threads, pid == root))
            pending.push_back(child);
    }
    return pids;
}

namespace {

// The organiser's children: those it started and those that came to it when their parent died.
std::vector<ProcEntry> OrganiserChildren()
{
    std::vector<ProcEntry> children;
    for (const int child : ChildrenOf(getpid(), 0, false)) {
        ProcEntry entry;
        if (ReadEntry(child, entry))
            children.push_back(entry);
    }
    return children;
}

// The members of ProcessesOf, live or not: root and the adopted children of the tag, with their
// descendants, found from the children lists of these processes rather than a walk over all of
// /proc, which costs a read of every process of the machine.
std::vector<ProcEntry> MembersLocked(
    const std::vector<ProcEntry>& organiserChildren, int root, const std::string& tag, bool untagged)
{
    std::vector<int> pending { root };
    for (const ProcEntry& entry : organiserChildren)
        if (entry.pid != root && entry.state != 'Z' && IsAdoptedLocked(entry)
            && AdoptedBelongs(entry.pid, tag, untagged))
            pending.push_back(entry.pid);
    std::vector<ProcEntry> members;
    std::set<int> seen;
    while (!pending.empty()) {
        const int pid = pending.back();
        pending.pop_back();
        ProcEntry entry;
        if (!seen.insert(pid).second || !ReadEntry(pid, entry))
            continue;
        members.push_back(entry);
        if (entry.state != 'Z')
            for (const int child : ChildrenOf(pid, entry.threads, false))
                pending.push_back(child);
    }
    return members;
}

} // namespace

void KillProcessTree(int root, const std::string& tag, bool killRoot)
{
    // The group first: it costs one call and takes the common case of plain children at once.
    kill(-root, SIGKILL);
    if (killRoot)
        kill(root, SIGKILL);
    const auto deadline = std::chrono::steady_clock::now() + KillDeadline;
    // Every round lists again: a process may fork until the kill reaches it, and what it
    // leaves comes to the organiser when it dies.
    for (;;) {
        bool alive = false;
        {
            std::lock_guard lock(g_registryMutex);
            const std::vector<ProcEntry> children = OrganiserChildren();
            for (const ProcEntry& entry : MembersLocked(children, root, tag, true)) {
                if (entry.state == 'Z' || (entry.pid == root && !killRoot))
                    continue;
                kill(entry.pid, SIGKILL);
                alive = true;
            }
            ReapAdoptedLocked(children);
        }
        if (!alive || std::chrono::steady_clock::now() > deadline)
            return;
        std::this_thread::sleep_for(KillPollStep);
    }
}

void ReapAdoptedZombies()
{
    const std::vector<ProcEntry> children = OrganiserChildren();
    std::lock_guard lock(g_registryMutex);
    ReapAdoptedLocked(children);
}

} // namespace korvane
