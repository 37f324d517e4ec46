// pbrain-test: every pipe test brain in one program; the name it is started under (a link such as
// pbrain-test-slow) picks the part it plays.
#include "pipe_test_brains.h"
#include "test_environment.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sched.h>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    using namespace korvane::brain;
    const std::string program = argc > 0 ? argv[0] : "pbrain-test";
    const std::string part = behaviourName(program, "pbrain-test");
    const auto behaviour = pipeTestBehaviour(part);
    if (!behaviour) {
        std::cerr << "pbrain-test: no test brain called \"" << part << "\"\n";
        return 2;
    }
    const std::string name = part.empty() ? "pbrain-test" : "pbrain-test-" + part;
    if (const char* startLog = std::getenv("KORVANE_TEST_START_LOG"))
        if (std::FILE* file = std::fopen(startLog, "a")) {
            std::fprintf(file, "%s %d\n", name.c_str(), int(getpid()));
            std::fclose(file);
        }
    // The CPUs the brain may run on, as "0" or "0,1", one line a start.
    if (const char* cpuLog = std::getenv("KORVANE_TEST_CPU_LOG"))
        if (std::FILE* file = std::fopen(cpuLog, "a")) {
            cpu_set_t mask;
            CPU_ZERO(&mask);
            std::string cpus;
            if (sched_getaffinity(0, sizeof mask, &mask) == 0)
                for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
                    if (CPU_ISSET(cpu, &mask))
                        cpus += (cpus.empty() ? "" : ",") + std::to_string(cpu);
            std::fprintf(file, "%s\n", cpus.c_str());
            std::fclose(file);
        }
    PipeTestBrain brain(name, *behaviour);
    LineReader input(stdin);
    LineWriter output(stdout, lineEndingOf(*behaviour));
    return brain.run(input, output);
}
