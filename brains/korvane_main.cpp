// pbrain-korvane: the engine behind the pipe protocol, as an opponent for demos and tournaments.
#include "engine/pipe_brain.h"

int main()
{
    korvane::brain::PipeBrain brain("pbrain-korvane");
    korvane::brain::LineReader input(stdin);
    korvane::brain::LineWriter output(stdout, korvane::brain::LineEnding::CrLf);
    return brain.run(input, output);
}
