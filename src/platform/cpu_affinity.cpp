/*
 * Reads and narrows the CPUs this process and its threads may run on, through the Linux affinity
 * calls.
 */
#include "platform/cpu_affinity.h"

#include <cstdlib>
#include <dirent.h>
#include <sched.h>
#include <sys/types.h>

namespace korvane {

namespace {

bool SetMask(pid_t thread, const std::vector<int>& cpus)
{
    cpu_set_t mask;
    CPU_ZERO(&mask);
    // CPUs outside the set's range are dropped; a mask left empty is refused rather than passed to
    // the system.
    for (const int cpu : cpus)
        if (cpu >= 0 && cpu < CPU_SETSIZE)
            CPU_SET(cpu, &mask);
    return CPU_COUNT(&mask) > 0 && sched_setaffinity(thread, sizeof mask, &mask) == 0;
}

} // namespace

std::vector<int> AllowedCpus()
{
    cpu_set_t mask;
    CPU_ZERO(&mask);
    std::vector<int> cpus;
    if (sched_getaffinity(0, sizeof mask, &mask) != 0)
        return cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &mask))
            cpus.push_back(cpu);
    return cpus;
}

bool KeepProcessOnCpus(const std::vector<int>& cpus)
{
    // Affinity belongs to each thread, so every thread under /proc/self/task is set on its own;
    // without that folder only the calling thread is set.
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks)
        return SetMask(0, cpus);
    bool all = true;
    while (const dirent* task = readdir(tasks))
        if (task->d_name[0] != '.')
            all = SetMask(pid_t(std::atoi(task->d_name)), cpus) && all;
    closedir(tasks);
    return all;
}

bool KeepCallingThreadOnCpu(int cpu)
{
    // No allocation: a child forked from a process of many threads may only make system calls.
    if (cpu < 0 || cpu >= CPU_SETSIZE)
        return false;
    cpu_set_t mask;
    CPU_ZERO(&mask);
    CPU_SET(cpu, &mask);
    return sched_setaffinity(0, sizeof mask, &mask) == 0;
}

} // namespace korvane
