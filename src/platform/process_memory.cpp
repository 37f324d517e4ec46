#include "platform/process_memory.h"

#include "platform/process_tree.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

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

} // namespace

bool QueryProcessMemory(int pid, ProcessMemory& out)
{
    if (pid <= 0)
        return false;
    // A zombie's status has no Vm lines, so a finished process reads as gone.
    const auto fields = ReadKbFields("/proc/" + std::to_string(pid) + "/status");
    const auto peak = fields.find("VmHWM");
    const auto current = fields.find("VmRSS");
    if (peak == fields.end() || current == fields.end())
        return false;
    out.peakBytes = peak->second * kBytesPerKb;
    out.currentBytes = current->second * kBytesPerKb;
    return true;
}

bool QueryTreeMemory(int root, const std::string& tag, ProcessMemory& out)
{
    ProcessMemory sum;
    bool any = false;
    for (const int pid : ProcessesOf(root, tag, false)) {
        ProcessMemory one;
        if (!QueryProcessMemory(pid, one))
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
