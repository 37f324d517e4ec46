// pbrain-test: every pipe test brain in one program; the name it is started under (a link such as
// pbrain-test-slow) picks the part it plays.
#include "pipe_test_brains.h"
#include "test_environment.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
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
    PipeTestBrain brain(name, *behaviour);
    LineReader input(stdin);
    LineWriter output(stdout, lineEndingOf(*behaviour));
    return brain.run(input, output);
}
