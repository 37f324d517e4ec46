#include "platform/process_memory.h"

#include "platform/proc_files.h"
#include "platform/process_tree.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

namespace korvane {

namespace {

constexpr std::uint64_t kBytesPerKb = 1024;

// Reads "Key:  1234 kB" lines of a /proc file into kilobyte values by key.
std::map<std::string, std::uint64_t> ReadKbFields(const std::string& path)
{
    std::map<std::string, std::uint64_t> fields;
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        std::istringstream value(line.substr(colon + 1));
        std::uint64_t kb = 0;
        std::string unit;
        if (value >> kb >> unit && unit == "kB")
            fields[line.substr(0, colon)] = kb;
    }
    return fields;
}

// The kilobytes of a "Key:   1234 kB" line of a /proc status file; nothing without the line.
std::optional<std::uint64_t> KbField(std::string_view text, std::string_view key)
{
    const std::optional<std::string_view> value = ProcStatusValue(text, key);
    if (!value)
        return std::nullopt;
    std::uint64_t kb = 0;
    const char* stop = value->data() + value->size();
    const auto [rest, error] = std::from_chars(value->data(), stop, kb);
    if (error != std::errc() || std::string_view(rest, std::size_t(stop - rest)) != " kB")
        return std::nullopt;
    return kb;
}

// The memory a process's status text tells; a zombie's status has no Vm lines, so a finished
// process reads as gone.
bool MemoryOfStatus(std::string_view status, ProcessMemory& out)
{
    const auto peak = KbField(status, "VmHWM");
    const auto current = KbField(status, "VmRSS");
    if (!peak || !current)
        return false;
    out.peakBytes = *peak * kBytesPerKb;
    out.currentBytes = *current * kBytesPerKb;
    return true;
}

bool ReadMemory(int pid, ProcessMemory& out)
{
    if (pid <= 0)
        return false;
    std::string status;
    return ReadProcBytes("/proc/" + std::to_string(pid) + "/status", MaxProcStatusBytes, status)
        && MemoryOfStatus(status, out);
}

} // namespace

bool QueryProcessMemory(int pid, ProcessMemory& out) { return ReadMemory(pid, out); }

bool QueryTreeMemory(int root, const std::string& tag, ProcessMemory& out)
{
    ProcessMemory sum;
    bool any = false;
    // The root, a brain looked at on every move, is read once: its status tells the walk of its
    // tree what it needs and its memory too.
    std::string rootStatus;
    for (const int pid : ProcessesOf(root, tag, false, &rootStatus)) {
        ProcessMemory one;
        if (!(pid == root ? MemoryOfStatus(rootStatus, one) : ReadMemory(pid, one)))
            continue;
        sum.peakBytes += one.peakBytes;
        sum.currentBytes += one.currentBytes;
        any = true;
    }
    if (any)
        out = sum;
    return any;
}

void ResetTreePeakMemory(int root, const std::string& tag)
{
    for (const int pid : ProcessesOf(root, tag, false)) {
        // "5" resets the peak resident set size the kernel keeps (VmHWM).
        const std::string path = "/proc/" + std::to_string(pid) + "/clear_refs";
        if (std::FILE* file = std::fopen(path.c_str(), "w")) {
            std::fputs("5", file);
            std::fclose(file);
        }
    }
}

bool QuerySystemMemory(SystemMemory& out)
{
    const auto fields = ReadKbFields("/proc/meminfo");
    auto get = [&fields](const char* key, std::uint64_t* kb) {
        const auto it = fields.find(key);
        if (it == fields.end())
            return false;
        *kb = it->second;
        return true;
    };
    std::uint64_t total = 0, avail = 0, commitLimit = 0, committed = 0;
    if (!get("MemTotal", &total) || !get("MemAvailable", &avail)
        || !get("CommitLimit", &commitLimit) || !get("Committed_AS", &committed))
        return false;
    out.totalPhys = total * kBytesPerKb;
    out.availPhys = avail * kBytesPerKb;
    out.totalCommit = commitLimit * kBytesPerKb;
    // With overcommit the kernel may have promised more than its limit.
    out.availCommit = committed < commitLimit ? (commitLimit - committed) * kBytesPerKb : 0;
    return true;
}

} // namespace korvane
