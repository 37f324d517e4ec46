// filetest: the file-protocol test brains in one program; the name it is started under (a link
// such as filetest-hang) picks the part. Each run answers one move in the current folder.
#include "engine/candidates.h"
#include "engine/move_text.h"
#include "engine/turn_files.h"
#include "test_environment.h"

#include <iostream>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace korvane::brain;

enum class FileTestBehaviour { Instant, Hang, NoAnswer, Bad, Message, MemHog, Daemon };

constexpr long long kDefaultMemHogMb = 100;
constexpr long long kMemHogPauseMs = 500;

bool lookUp(const std::string& name, FileTestBehaviour& behaviour)
{
    using enum FileTestBehaviour;
    static const std::map<std::string, FileTestBehaviour> names {
        { "", Instant },
        { "instant", Instant },
        { "hang", Hang },
        { "noanswer", NoAnswer },
        { "bad", Bad },
        { "message", Message },
        { "memhog", MemHog },
        { "daemon", Daemon },
    };
    const auto found = names.find(name);
    if (found == names.end())
        return false;
    behaviour = found->second;
    return true;
}

int fail(const std::string& error)
{
    std::cerr << "filetest: " << error << '\n';
    return 2;
}

// Leaves a daemon (fork, a session of its own, fork again, the middle process exits) asleep in
// the brain's folder, talks on standard error, and answers.
void leaveDaemon()
{
    const pid_t middle = fork();
    if (middle == 0) {
        if (setsid() < 0 || fork() != 0)
            _exit(0);
        sleepMs(kStrayLifetimeMs);
        _exit(0);
    }
    if (middle > 0)
        waitpid(middle, nullptr, 0);
    std::cerr << "filetest: a daemon is left behind" << std::endl;
}

int answerMove(FileTestBehaviour behaviour)
{
    FileTurn turn;
    std::string error;
    if (!readTurnFiles(".", turn, error))
        return fail(error);
    const Move move = chooseGreedy(turn.position, turn.ownMark);
    if (!move.isValid())
        return fail("the board is full");
    const std::string text = behaviour == FileTestBehaviour::Bad ? "10;10" : formatMove(move);
    if (!writeMoveFile(".", text, error))
        return fail(error);
    if (behaviour == FileTestBehaviour::Message && !writeMessageFile(".", "thinking hard", error))
        return fail(error);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string part = behaviourName(argc > 0 ? argv[0] : "filetest", "filetest");
    FileTestBehaviour behaviour {};
    if (!lookUp(part, behaviour))
        return fail("no test brain called \"" + part + "\"");
    switch (behaviour) {
    case FileTestBehaviour::Hang:
        sleepMs(kStrayLifetimeMs);
        return 0;
    case FileTestBehaviour::NoAnswer:
        return 0;
    case FileTestBehaviour::Daemon:
        leaveDaemon();
        return answerMove(behaviour);
    case FileTestBehaviour::MemHog: {
        const auto memory
            = touchMemory(environmentNumber("KORVANE_TEST_MEMHOG_MB", kDefaultMemHogMb));
        sleepMs(kMemHogPauseMs);
        return answerMove(behaviour);
    }
    default:
        return answerMove(behaviour);
    }
}
