/*
 * Tests the pipe channel to brain processes: the start handshake and its errors, the command lines
 * a brain receives in CP1250 with CRLF, how answers are parsed, and how a dead or stopped brain
 * ends a request. Each test gets a home folder into which test brains and the scripted fixture are
 * linked. The scripted brain reads its answers from script.txt, and Received polls received.txt
 * for what it was sent. Requests go through Ask, which runs AskBrainForMove on its own thread and
 * stops the brain if the request never ends. TearDown runs the leak guard's check after every
 * test.
 */
#include "core/message_log.h"
#include "core/text_util.h"
#include "platform/text_file.h"
#include "players/brain_channel.h"
#include "support/leak_guard.h"
#include "support/test_support.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>
#include <sched.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>

namespace korvane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The outcome of one request: whether it succeeded, and the coordinates as AskBrainForMove left
// them.
struct MoveResult {
    bool ok = false;
    int x = 0;
    int y = 0;
};

// Brains run from a home folder of their own: the test brains and the scripted fixture are
// linked into it under the names the organiser starts.
class BrainChannelTest : public ::testing::Test {
protected:
    // A move time of 5000 ms plus a tolerance of 1000 ms leaves slow machines enough time. The
    // test of the start bound lowers both values.
    BrainChannelTest()
    {
        options.homeDir = m_home.path();
        options.log = &log;
        options.limits.moveTimeMs = 5000;
        options.tolerance = 1000;
    }
    // Runs before the fixture's members are destroyed, so the check happens while the home folder
    // still exists.
    void TearDown() override { m_guard.Check(); }

    void Link(const std::string& name, const std::string& program)
    {
        // The link has the name the organiser starts, and its target is the built test program.
        fs::create_symlink(test::BinDir() + "/" + program, m_home.file(name));
    }

    std::shared_ptr<BrainChannel> Start(const std::string& name)
    {
        // Test brains are linked on first use under their own name. Other names, such as scripted
        // or deliberately missing ones, are started as they are.
        if (name.starts_with("pbrain-test") && !fs::exists(m_home.file(name)))
            Link(name, name);
        return StartBrainProcess(name, options, lastError);
    }

    // The scripted brain with one script line for each command that wants an answer.
    std::shared_ptr<BrainChannel> StartScripted(const std::vector<std::string>& script)
    {
        // The script is written and closed before the brain starts, so the brain finds it
        // complete.
        std::ofstream file(m_home.file("script.txt"), std::ios::binary | std::ios::trunc);
        for (const std::string& line : script)
            file << line << '\n';
        file.close();
        // The link is made only once per test, because create_symlink would throw on a name that
        // already exists when StartScripted is called again.
        if (!fs::exists(m_home.file("pbrain-scripted")))
            Link("pbrain-scripted", "fixture-scripted_brain");
        return Start("pbrain-scripted");
    }

    // The lines the scripted brain has received, once there are at least count of them.
    std::vector<std::string> Received(std::size_t count)
    {
        // Polls every 10 ms for up to 10 s. On timeout it returns what it has, so the caller's
        // comparison shows the shortfall instead of hanging.
        const auto deadline = Clock::now() + 10s;
        for (;;) {
            std::vector<std::string> lines;
            // The whole file is read again on every round, because it may still be growing.
            std::istringstream text(test::ReadBytes(m_home.file("received.txt")));
            for (std::string line; std::getline(text, line);)
                lines.push_back(line);
            if (lines.size() >= count || Clock::now() > deadline)
                return lines;
            std::this_thread::sleep_for(10ms);
        }
    }

    // AskBrainForMove on a thread of its own, as the player calls it; a request that never ends is
    // stopped after a while so that the test fails instead of hanging.
    static MoveResult Ask(BrainChannel& channel, int x, int y,
        const std::vector<std::string>* board = nullptr, std::int32_t timeLeft = 1000)
    {
        // Starts from the given coordinates, so a test can tell whether a failed request left them
        // alone or reset them.
        MoveResult result { false, x, y };
        std::mutex lock;
        std::condition_variable changed;
        bool done = false;
        // The coordinates are read only after join, so the lock is needed only for ok, done and
        // the wakeup.
        std::thread asker([&] {
            const bool ok
                = AskBrainForMove(&channel, result.x, result.y, timeLeft, board != nullptr, board);
            std::lock_guard guard(lock);
            result.ok = ok;
            done = true;
            changed.notify_all();
        });
        {
            std::unique_lock guard(lock);
            // On timeout the reader is taken out and the brain stopped, which wakes the blocked
            // request so that the join below can return.
            if (!changed.wait_for(guard, 20s, [&] { return done; })) {
                ADD_FAILURE() << "the request did not end";
                TakeOutReader(channel);
                StopBrainProcess(channel);
            }
        }
        asker.join();
        return result;
    }

    static bool Contains(const std::vector<std::string>& lines, const std::string& line)
    {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    test::TempDir m_home;
    MessageLog log;
    BrainStartOptions options;
    std::string lastError;
    test::LeakGuard m_guard;
};

TEST_F(BrainChannelTest, StartSequenceGoesOutInCp1250WithCrLf)
{
    // The three limits appear as timeout_match, timeout_turn and max_memory, in that order, in the
    // lines expected below.
    options.limits = PipeLimits { 123000, 4567, 777 };
    options.idlePriority = true;
    options.dataFolder = m_home.file("Data aplikací");
    auto channel = StartScripted({ "OK\\r\\n" });
    ASSERT_NE(channel, nullptr) << lastError;
    EXPECT_EQ(lastError, "");
    // Received splits only at LF, so each line keeps the CR of its CRLF, and the folder name's
    // accented letter arrives as a single byte.
    const std::vector<std::string> expected = {
        "START 20\r",
        "INFO timeout_match 123000\r",
        "INFO timeout_turn 4567\r",
        "INFO max_memory 777\r",
        "INFO game_type 2\r",
        "INFO folder " + m_home.file("Data aplikac\xED\r"),
    };
    EXPECT_EQ(Received(expected.size()), expected);
    // The brain runs in the home folder (it wrote received.txt there) at idle priority.
    const int pid = channel->Pid();
    // Either the idle scheduling class or the lowest nice value, 19, counts as idle priority.
    EXPECT_TRUE(sched_getscheduler(pid) == SCHED_IDLE || getpriority(PRIO_PROCESS, pid) == 19);
    EXPECT_TRUE(StopBrainProcess(*channel));
    EXPECT_TRUE(channel->Stopped());
}

TEST_F(BrainChannelTest, StartAnswerMustBeOkInAnyCase)
{
    struct Case {
        std::string script;
        std::string error; // empty: the brain is accepted
    };
    // OK is matched in any letter case and may follow blank lines, MESSAGE lines and DEBUG lines.
    // Any other answer, even OK with a trailing space, is quoted in the error, and a brain that
    // exits reports its exit status.
    const Case cases[] = {
        { "OK\\r\\n", "" },
        { "ok\\r\\n", "" },
        { "Ok\\n", "" },
        { "\\r\\n\\r\\nok\\r", "" },
        { "MESSAGE hello\\r\\nDEBUG internals\\r\\nOK\\r\\n", "" },
        { "OK \\r\\n", "Brain error at start: \"OK \"" },
        { "MESSAGE\\r\\n", "Brain error at start: \"MESSAGE\"" },
        { "ERROR no\\r\\n", "Brain error at start: \"ERROR no\"" },
        { "<exit>", "Brain error at start: exited with status 0" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        auto channel = StartScripted({ c.script });
        EXPECT_EQ(channel != nullptr, c.error.empty());
        EXPECT_EQ(lastError, c.error);
    }
    // A test brain that refuses the start must give the same error text as the scripted one.
    auto refused = Start("pbrain-test-refuse-start");
    EXPECT_EQ(refused, nullptr);
    EXPECT_EQ(lastError, "Brain error at start: \"ERROR no\"");
}

TEST_F(BrainChannelTest, NamesThatCannotBeStarted)
{
    // An executable file that starts with MZ, which cannot be run directly when no runner is set.
    std::ofstream(m_home.file("pbrain-win.exe"), std::ios::binary) << "MZ\x90";
    fs::permissions(m_home.file("pbrain-win.exe"), fs::perms::owner_all);
    struct Case {
        std::string name;
        std::string error;
    };
    const Case cases[] = {
        { "filebrain.exe", "" }, // not a pipe brain: no channel and no error text
        { "pbrain-missing.exe",
            "could not be started: 'pbrain-missing.exe' is not in " + m_home.path() + " nor on the PATH" },
        { "pbrain-win.exe", "could not be started: Exec format error" }, // a Windows program with no runner
    };
    for (const Case& c : cases) {
        // The error is preset to stale text, so each case proves that a failure overwrites it, or
        // clears it for a name that is not a pipe brain.
        lastError = "stale";
        EXPECT_EQ(StartBrainProcess(c.name, options, lastError), nullptr) << c.name;
        EXPECT_EQ(lastError, c.error) << c.name;
    }
}

TEST_F(BrainChannelTest, StartThatIsNeverAnsweredFailsAtTheBound)
{
    // The start wait is move time plus tolerance, here 300 + 200 = 500 ms, as the expected error
    // text shows.
    options.limits.moveTimeMs = 300;
    options.tolerance = 200;
    const auto begin = Clock::now();
    auto channel = StartScripted({});
    const auto waited = Clock::now() - begin;
    EXPECT_EQ(channel, nullptr);
    EXPECT_EQ(lastError, "Brain error at start: no answer within 500 ms");
    EXPECT_GE(waited, 500ms);
    // The upper limit only catches a hang; the wait need not end close to 500 ms.
    EXPECT_LT(waited, 10s);
}

TEST_F(BrainChannelTest, WindowsExecutableRunsThroughTheRunner)
{
    std::ofstream(m_home.file("pbrain-win.exe"), std::ios::binary) << "MZ\x90";
    fs::permissions(m_home.file("pbrain-win.exe"), fs::perms::owner_all);
    // The stand-in runner notes its arguments and runs a real brain in place of the program.
    std::ofstream(m_home.file("runner.sh"))
        << "#!/bin/sh\necho \"$@\" > args.txt\nexec " << test::BinDir() << "/pbrain-test-instant\n";
    fs::permissions(m_home.file("runner.sh"), fs::perms::owner_all);
    // As args.txt shows, the runner's own argument comes first, then the program's full path in
    // the home folder, then the brain's arguments.
    options.windowsRunner = m_home.file("runner.sh") + " --quiet";
    auto channel = Start("pbrain-win.exe -x");
    ASSERT_NE(channel, nullptr) << lastError;
    EXPECT_EQ(test::ReadBytes(m_home.file("args.txt")),
        "--quiet " + m_home.file("pbrain-win.exe") + " -x\n");
    const MoveResult move = Ask(*channel, -1, -1);
    EXPECT_TRUE(move.ok);
    StopBrainProcess(*channel);
}

TEST_F(BrainChannelTest, AnswerForms)
{
    struct Case {
        std::string answer;
        bool ok;
        int x, y;
    };
    // Leading spaces and $ with hex digits are accepted, so "$A,-$1" gives 10,-1. A trailing
    // space, another separator or a missing number fails, and a failed answer sets the move to
    // -1,-1.
    const Case cases[] = {
        { "10,10\\r\\n", true, 10, 10 }, { " 10, 10\\r\\n", true, 10, 10 },
        { "$A,-$1\\r\\n", true, 10, -1 },
        { "MESSAGE thinking\\r\\nDEBUG d\\n\\n7,8\\r", true, 7, 8 },
        { "10,10 \\r\\n", false, -1, -1 }, { "10;10\\r\\n", false, -1, -1 },
        { ",5\\r\\n", false, -1, -1 }, { "10\\r\\n", false, -1, -1 },
        { "MESSAGE\\r\\n", false, -1, -1 },
        { "4,4\\r\\n", true, 4, 4 }, // a failed request leaves the channel usable
    };
    // The first script line answers START; the others answer the requests in order, one for each
    // case.
    std::vector<std::string> script { "OK\\r\\n" };
    for (const Case& c : cases)
        script.push_back(c.answer);
    auto channel = StartScripted(script);
    ASSERT_NE(channel, nullptr) << lastError;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        const MoveResult move = Ask(*channel, 3, 3);
        EXPECT_EQ(move.ok, c.ok);
        EXPECT_EQ(move.x, c.x);
        EXPECT_EQ(move.y, c.y);
    }
    // The MESSAGE text from the fourth answer reaches the log under the brain's name.
    EXPECT_TRUE(Contains(log.TakeQueued(), HeaderLine("pbrain-scripted", "thinking")));
}

TEST_F(BrainChannelTest, EveryLineEndAndSplitOrLongOutputGiveTheSameMove)
{
    // The instant brain's move is the reference. Each brain below differs only in how it sends its
    // output.
    auto reference = Start("pbrain-test-instant");
    ASSERT_NE(reference, nullptr) << lastError;
    const MoveResult expected = Ask(*reference, -1, -1);
    ASSERT_TRUE(expected.ok);
    for (const char* name :
        { "pbrain-test-crlf", "pbrain-test-cr", "pbrain-test-lf", "pbrain-test-split",
            "pbrain-test-chatty", "pbrain-test-longline", "pbrain-test-suggest" }) {
        SCOPED_TRACE(name);
        auto channel = Start(name);
        ASSERT_NE(channel, nullptr) << lastError;
        const MoveResult move = Ask(*channel, -1, -1);
        EXPECT_TRUE(move.ok);
        EXPECT_EQ(move.x, expected.x);
        EXPECT_EQ(move.y, expected.y);
        // The brain's next answer must not be spoiled by what the last one left in the buffer.
        const MoveResult next = Ask(*channel, 0, 0);
        EXPECT_TRUE(next.ok);
    }
}

TEST_F(BrainChannelTest, RequestLinesForBoardBeginAndTurn)
{
    // After SUGGEST the channel sends PLAY with the suggested field, and the answer to that
    // becomes the move.
    auto channel = StartScripted({ "OK\\r\\n", "SUGGEST 7,8\\r\\n", "7,8\\r\\n", "1,1\\r\\n",
        "2,2\\r\\n", "3,3\\r\\n", "4,4\\r\\n" });
    ASSERT_NE(channel, nullptr) << lastError;
    const std::vector<std::string> record { "A", "B", "10,10,300", "11,11,250" };
    const std::vector<std::string> names { "A", "B" };
    // As the expected lines show, the record's third numbers are not sent on, and "bad" is left
    // out while the stones around it are still sent.
    const std::vector<std::string> odd { "A", "B", "9,9,5", "bad", "3,4,1" };
    const MoveResult suggested = Ask(*channel, 5, 6, &record, 5000);
    EXPECT_TRUE(suggested.ok);
    EXPECT_EQ(suggested.x, 7);
    EXPECT_EQ(suggested.y, 8);
    EXPECT_TRUE(Ask(*channel, 5, 6, &names).ok);
    EXPECT_TRUE(Ask(*channel, 5, 6, &odd).ok);
    // With no board and -1,-1 the brain is told BEGIN, and the largest int time is sent unchanged.
    EXPECT_TRUE(Ask(*channel, -1, -1, nullptr, 2147483647).ok);
    // A real opponent move is sent as TURN.
    EXPECT_TRUE(Ask(*channel, 4, 19).ok);
    const std::vector<std::string> expected = {
        "INFO time_left 5000\r",
        "BOARD\r",
        "10,10,1\r",
        "11,11,2\r",
        "DONE\r",
        "PLAY 7,8\r",
        "INFO time_left 1000\r",
        "BOARD\r",
        "DONE\r",
        "INFO time_left 1000\r",
        "BOARD\r",
        "9,9,2\r",
        "3,4,2\r",
        "DONE\r",
        "INFO time_left 2147483647\r",
        "BEGIN\r",
        "INFO time_left 1000\r",
        "TURN 4,19\r",
    };
    // The first six received lines are the start sequence, dropped before the comparison.
    std::vector<std::string> lines = Received(6 + expected.size());
    ASSERT_GE(lines.size(), 6u);
    lines.erase(lines.begin(), lines.begin() + 6);
    EXPECT_EQ(lines, expected);
}

TEST_F(BrainChannelTest, BrainMessagesGoToTheLogQueueAndTheMessageFile)
{
    auto channel = Start("pbrain-test-chatty");
    ASSERT_NE(channel, nullptr) << lastError;
    EXPECT_TRUE(Ask(*channel, -1, -1).ok);
    const std::string line = HeaderLine("pbrain-test-chatty", "chatty brain is about to answer");
    const std::vector<std::string> queued = log.TakeQueued();
    EXPECT_TRUE(Contains(queued, line));
    for (const std::string& entry : queued)
        EXPECT_EQ(entry.find("internals"), std::string::npos) << "a DEBUG line was logged";
    std::vector<std::string> file;
    ASSERT_TRUE(ReadTextLines(m_home.file("KorvaneMsg.log"), file));
    EXPECT_TRUE(Contains(file, line));
    EXPECT_EQ(file.size(), queued.size());
}

// Without a tournament folder the log's message file is the home folder's own copy: the line is
// in it once, not once for the log and once for the copy.
TEST_F(BrainChannelTest, AMessageIsWrittenOnceWhenTheLogFileIsTheHomeCopy)
{
    const std::string homeFile = m_home.file("KorvaneMsg.log");
    log.SetMessageFile(homeFile);
    auto channel = Start("pbrain-test-chatty");
    ASSERT_NE(channel, nullptr) << lastError;
    EXPECT_TRUE(Ask(*channel, -1, -1).ok);
    const std::string line = HeaderLine("pbrain-test-chatty", "chatty brain is about to answer");
    // The file is detached before the comparison, so nothing more is written to it.
    log.SetMessageFile("");
    const std::vector<std::string> queued = log.TakeQueued();
    EXPECT_TRUE(Contains(queued, line));
    std::vector<std::string> file;
    ASSERT_TRUE(ReadTextLines(homeFile, file));
    EXPECT_EQ(file, queued);
}

TEST_F(BrainChannelTest, FloodedLineFailsTheRequest)
{
    auto channel = Start("pbrain-test-flood");
    ASSERT_NE(channel, nullptr) << lastError;
    // A flooded line fails the request with -1,-1, and the channel is then stopped explicitly.
    const MoveResult move = Ask(*channel, -1, -1);
    EXPECT_FALSE(move.ok);
    EXPECT_EQ(move.x, -1);
    EXPECT_EQ(move.y, -1);
    StopBrainProcess(*channel);
}

TEST_F(BrainChannelTest, DeadBrainFailsAtOnceAndAFailedWriteIsLogged)
{
    auto channel = Start("pbrain-test-crash");
    ASSERT_NE(channel, nullptr) << lastError;
    MoveResult move = Ask(*channel, -1, -1);
    EXPECT_FALSE(move.ok);
    EXPECT_EQ(move.x, -1);
    // A later request on the dead brain also fails and resets even the given 2,3 to -1,-1. The
    // write into the dead pipe is logged as Broken pipe.
    move = Ask(*channel, 2, 3);
    EXPECT_FALSE(move.ok);
    EXPECT_EQ(move.x, -1);
    EXPECT_EQ(move.y, -1);
    EXPECT_TRUE(Contains(log.TakeQueued(), HeaderLine("write", "Broken pipe")));
    StopBrainProcess(*channel);
}

TEST_F(BrainChannelTest, StopWakesABlockedRequestAndLeavesOtherChannelsAlone)
{
    auto hung = Start("pbrain-test-hang");
    auto other = Start("pbrain-test-instant");
    ASSERT_NE(hung, nullptr) << lastError;
    ASSERT_NE(other, nullptr) << lastError;
    MoveResult result { false, 5, 6 };
    // The thread holds its own shared pointer, so the channel outlives the request while the test
    // stops it.
    std::thread asker([&, channel = hung] {
        // Time enough that only the stop ends the request, however slowly this machine runs.
        result.ok = AskBrainForMove(channel.get(), result.x, result.y, 60000, false, nullptr);
    });
    // Gives the request time to start waiting before the stop arrives.
    std::this_thread::sleep_for(100ms);
    TakeOutReader(*hung);
    StopBrainProcess(*hung);
    asker.join();
    EXPECT_FALSE(result.ok);
    // A request ended by a stop leaves the coordinates as given, unlike a failed answer, which
    // sets them to -1,-1.
    EXPECT_EQ(result.x, 5);
    EXPECT_EQ(result.y, 6);
    // The other brain may be slow to come up on a loaded machine: its move gets time enough.
    EXPECT_TRUE(Ask(*other, -1, -1, nullptr, 20000).ok);
    // A stopped channel, or none at all, fails at once and leaves the move as it was.
    for (BrainChannel* channel : { hung.get(), static_cast<BrainChannel*>(nullptr) }) {
        int x = 1, y = 2;
        EXPECT_FALSE(AskBrainForMove(channel, x, y, 1000, false, nullptr));
        EXPECT_EQ(x, 1);
        EXPECT_EQ(y, 2);
    }
}

} // namespace
} // namespace korvane
