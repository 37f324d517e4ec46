/*
 * Drives ChildProcess through starting, writing, reading, waiting, cancelling and killing, and
 * checks what each ProcessOptions field does to the child. It also tests the free helpers that
 * split command lines, find executables and build the argv for a Windows executable. The
 * ProcessTest fixture counts open descriptors in SetUp, and TearDown demands the same count with
 * no child left, running or unreaped. Reads go through ReadUntil, whose Watchdog kills the child
 * after 20 s so that a blocked read ends. Most tests run the fixture-child program in one of its
 * modes.
 */
#include "platform/process.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace korvane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kChild = std::string(KORVANE_BIN_DIR) + "/fixture-child";

// The iterator's own descriptor on /proc/self/fd is counted as well, but it is counted in every
// call alike, so comparing two counts stays fair.
std::size_t OpenFdCount()
{
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

// Every test must leave no child process, zombie or descriptor behind.
class ProcessTest : public ::testing::Test {
protected:
    void SetUp() override { m_fdsBefore = OpenFdCount(); }
    void TearDown() override
    {
        EXPECT_EQ(OpenFdCount(), m_fdsBefore);
        errno = 0;
        // With WNOHANG the call returns -1 and ECHILD only when this process has no children at
        // all; 0 means one is still running, and a pid means a zombie was left, which this call
        // also reaps.
        EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << "a child is left";
        EXPECT_EQ(errno, ECHILD);
        if (!m_tempDir.empty())
            fs::remove_all(m_tempDir);
    }

    // A helper that returns a value cannot use ASSERT, so a failed start is reported with EXPECT
    // and the callers assert on the returned pointer.
    std::unique_ptr<ChildProcess> StartChild(
        const std::vector<std::string>& args, const ProcessOptions& options = {})
    {
        std::vector<std::string> argv { kChild };
        argv.insert(argv.end(), args.begin(), args.end());
        std::string error;
        auto child = ChildProcess::Start(argv, options, &error);
        EXPECT_NE(child, nullptr) << error;
        return child;
    }

    const std::string& TempDir()
    {
        // The directory is made on first use only; TearDown removes it only if it was made.
        if (m_tempDir.empty()) {
            std::string pattern = (fs::temp_directory_path() / "korvane-proc-XXXXXX").string();
            // mkdtemp rewrites the XXXXXX in the buffer itself, which is why a writable copy of
            // the pattern is passed.
            m_tempDir = mkdtemp(pattern.data());
        }
        return m_tempDir;
    }

    std::string WriteFile(const std::string& name, const std::string& content, bool exec)
    {
        const std::string path = TempDir() + "/" + name;
        // Parent directories are created so that names such as "home/sub/tool" work.
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << content;
        chmod(path.c_str(), exec ? 0755 : 0644);
        return path;
    }

private:
    std::size_t m_fdsBefore = 0;
    std::string m_tempDir;
};

// Kills the child when a test waits for it too long, so a fault fails the test, not hangs.
class Watchdog {
public:
    // The thread starts inside the initializer list; it can use m_mutex, m_cv and m_done because
    // m_thread is declared after them and so is built last.
    explicit Watchdog(ChildProcess& child, std::chrono::seconds limit = 20s)
        : m_thread([this, &child, limit] {
            std::unique_lock lock(m_mutex);
            // The predicate form returns false only if the limit passes with m_done still false;
            // only then is the child killed, which ends the caller's blocked Read.
            if (!m_cv.wait_for(lock, limit, [this] { return m_done; }))
                child.Kill();
        })
    {
    }
    ~Watchdog()
    {
        {
            // m_done is set under the lock, so the thread cannot test the predicate and then miss
            // the notify that follows.
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_cv.notify_all();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_done = false;
    std::thread m_thread;
};

// Reads until the output contains stop, or to the end when stop is empty.
std::string ReadUntil(ChildProcess& child, const std::string& stop, ReadStatus* last = nullptr)
{
    Watchdog watchdog(child);
    std::string text;
    char buf[64];
    std::size_t got = 0;
    ReadStatus status;
    while ((status = child.Read(buf, sizeof buf, &got)) == ReadStatus::Data) {
        text.append(buf, got);
        // The search covers all the text read so far, so a stop string split across two 64-byte
        // reads is found; bytes read after it in the same chunk stay in the result.
        if (!stop.empty() && text.find(stop) != std::string::npos)
            break;
    }
    if (last)
        *last = status;
    return text;
}

TEST(SplitCommandLineTest, SplitsOnRunsOfBlanksOnly)
{
    struct Case {
        std::string line;
        std::vector<std::string> words;
    };
    // Only spaces and tabs split the line: quotes, semicolons, pipes and $ stay inside the words,
    // so nothing is parsed the way a shell would.
    const Case cases[] = {
        { "", {} },
        { " \t ", {} },
        { "pbrain-a.exe", { "pbrain-a.exe" } },
        { "  wine \t brain.exe  -x ", { "wine", "brain.exe", "-x" } },
        { "say \"two words\"", { "say", "\"two", "words\"" } },
        { "a;b|c $HOME", { "a;b|c", "$HOME" } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitCommandLine(c.line), c.words) << "line: [" << c.line << "]";
}

TEST_F(ProcessTest, EchoRoundTrip)
{
    auto child = StartChild({ "echo" });
    ASSERT_TRUE(child);
    EXPECT_GT(child->Pid(), 0);
    ASSERT_TRUE(child->Write("hello\n"));
    EXPECT_EQ(ReadUntil(*child, "\n"), "hello\n");
    ASSERT_TRUE(child->Write("two\nlines\n"));
    EXPECT_EQ(ReadUntil(*child, "lines\n"), "two\nlines\n");
    EXPECT_FALSE(child->HasExited());
}

// The main thread writes a request itself only when the write cannot wait for the child: a
// child that does not read gets writes until its input is full, and from then on never.
TEST_F(ProcessTest, AWriteAtOnceIsOfferedOnlyWhileTheInputHasRoom)
{
    auto child = StartChild({ "sleep", "20000" });
    ASSERT_TRUE(child);
    // Only writes of up to PIPE_BUF bytes are atomic on a pipe, so anything longer is refused even
    // while the pipe is empty.
    EXPECT_FALSE(child->CanWriteAtOnce(PIPE_BUF + 1)) << "a longer write may be split";
    const std::string block(PIPE_BUF, 'x');
    int written = 0;
    // The child sleeps and never reads, so its pipe fills. The cap of 1024 blocks, 4 MiB at a
    // PIPE_BUF of 4096, stops the loop if the check never says no.
    while (written < 1024 && child->CanWriteAtOnce(block.size())) {
        ASSERT_TRUE(child->Write(block));
        ++written;
    }
    EXPECT_LT(written, 1024) << "the full input was still offered";
    EXPECT_GT(written, 0);
    // Once the pipe is full, even a single byte is refused.
    EXPECT_FALSE(child->CanWriteAtOnce(1));

    auto reader = StartChild({ "echo" });
    ASSERT_TRUE(reader);
    EXPECT_TRUE(reader->CanWriteAtOnce(40));
    reader->Kill();
    EXPECT_FALSE(reader->CanWriteAtOnce(40)) << "a child that has gone reads nothing";
}

TEST_F(ProcessTest, StderrIsMergedOrDropped)
{
    auto merged = StartChild({ "stderr", "oops" });
    ASSERT_TRUE(merged);
    ReadStatus last;
    // An empty stop string reads to end of file; with stderr merged, "oops" arrives on the output.
    EXPECT_EQ(ReadUntil(*merged, "", &last), "oops");
    EXPECT_EQ(last, ReadStatus::EndOfFile);

    ProcessOptions quiet;
    quiet.mergeStderr = false;
    auto dropped = StartChild({ "stderr", "oops" }, quiet);
    ASSERT_TRUE(dropped);
    // With mergeStderr off, the child's stderr never reaches the output, which is then empty up to
    // end of file.
    EXPECT_EQ(ReadUntil(*dropped, "", &last), "");
    EXPECT_EQ(last, ReadStatus::EndOfFile);
}

TEST_F(ProcessTest, NullStdioNeverHoldsAChildOnItsOutputOrInput)
{
    // More output than a pipe holds on both streams, then a read of the whole input: on pipes
    // that nobody serves this child would wait for ever.
    ProcessOptions options;
    options.nullStdio = true;
    std::string error;
    auto child = ChildProcess::Start({ "/bin/sh", "-c",
                                         "head -c 1048576 /dev/zero; head -c 1048576 /dev/zero >&2; "
                                         "cat; exit 7" },
        options, &error);
    ASSERT_TRUE(child) << error;
    int status = -1;
    // The child writes 1 MiB to each stream and then reads its input to the end, so exit code 7
    // shows that nothing held it up.
    EXPECT_TRUE(child->WaitForExit(20000, &status));
    EXPECT_EQ(status, 7);
    char buf[16];
    std::size_t got = 0;
    // With nullStdio there is no output to read and no input to write: Read gives end of file at
    // once and Write fails.
    EXPECT_EQ(child->Read(buf, sizeof buf, &got), ReadStatus::EndOfFile);
    EXPECT_FALSE(child->Write("x"));
}

TEST_F(ProcessTest, FailedStartGivesErrorAndLeavesNoProcess)
{
    // The script is marked executable but has no #! line, while the plain file has one but no
    // execute bit; the two fail with different errors.
    const std::string script = WriteFile("noshebang", "echo should-not-run\n", true);
    const std::string plain = WriteFile("plain", "#!/bin/sh\necho hi\n", false);
    struct Case {
        std::vector<std::string> argv;
        std::string error;
    };
    const Case cases[] = {
        { { "/nonexistent/brain" }, "createprocess: No such file or directory" },
        { { "no-such-brain-anywhere" }, "createprocess: No such file or directory" },
        { { plain }, "createprocess: Permission denied" },
        // No shell takes over a file the kernel cannot run.
        { { script }, "createprocess: Exec format error" },
        { {}, "createprocess: empty command line" },
    };
    for (const Case& c : cases) {
        std::string error;
        // Each case must give a null pointer and the exact message; TearDown then checks that no
        // half-started child is left.
        EXPECT_EQ(ChildProcess::Start(c.argv, {}, &error), nullptr);
        EXPECT_EQ(error, c.error);
    }
}

// Gone for good: killed and reaped (the organiser adopts what its children leave).
bool Gone(int pid)
{
    // A zombie still has a /proc entry, so opening this file fails only once the process has been
    // reaped as well.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    return !stat;
}

bool GoneWithin(int pid, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The loop polls every 10 ms, and the final check decides the result, so a process that is
    // gone at the deadline still counts.
    while (!Gone(pid) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    return Gone(pid);
}

TEST_F(ProcessTest, KillTakesEverythingTheChildStartedHoweverItDetached)
{
    // A plain grandchild, one in a process group of its own, and a daemon in its own session.
    for (const char* mode : { "grandchild", "newgroup", "daemon" }) {
        auto child = StartChild({ mode });
        ASSERT_TRUE(child);
        // The mode prints the pid of the process it left behind on its first line; atoi gives 0
        // for junk, which the next assert catches.
        const int escaped = std::atoi(ReadUntil(*child, "\n").c_str());
        ASSERT_GT(escaped, 0) << mode;
        // Signal 0 only checks that the pid exists and can be signalled.
        ASSERT_EQ(kill(escaped, 0), 0) << mode;
        child->Kill();
        // A second Kill on a child that is already dead must do nothing harmful.
        child->Kill();
        EXPECT_TRUE(child->HasExited());
        EXPECT_TRUE(GoneWithin(escaped, 10s)) << mode;
    }
}

TEST_F(ProcessTest, WhatAChildLeftIsKilledWhenItEndsByItself)
{
    // A file brain runs once per move: its daemon must not outlive the run.
    auto child = StartChild({ "daemon" });
    ASSERT_TRUE(child);
    const int escaped = std::atoi(ReadUntil(*child, "\n").c_str());
    ASSERT_GT(escaped, 0);
    // The child is signalled directly, not through Kill, so to ChildProcess it ends by itself, and
    // what it left must still be swept when the exit is seen.
    ASSERT_EQ(kill(child->Pid(), SIGTERM), 0);
    int status = -1;
    EXPECT_TRUE(child->WaitForExit(20000, &status));
    // A death by signal is reported as 128 plus the signal number: SIGTERM, 15, gives 143.
    EXPECT_EQ(status, 128 + SIGTERM);
    EXPECT_TRUE(GoneWithin(escaped, 10s));
}

TEST_F(ProcessTest, HelpersAndOtherChildrenAreLeftAlone)
{
    ProcessOptions helperOptions;
    helperOptions.helper = true;
    // The helper flag marks a child whose leftovers later kills must not touch.
    auto helper = StartChild({ "daemon" }, helperOptions);
    ASSERT_TRUE(helper);
    const int helperDaemon = std::atoi(ReadUntil(*helper, "\n").c_str());
    auto other = StartChild({ "daemon" });
    ASSERT_TRUE(other);
    const int otherDaemon = std::atoi(ReadUntil(*other, "\n").c_str());
    ASSERT_GT(helperDaemon, 0);
    ASSERT_GT(otherDaemon, 0);

    auto brain = StartChild({ "daemon" });
    ASSERT_TRUE(brain);
    const int brainDaemon = std::atoi(ReadUntil(*brain, "\n").c_str());
    brain->Kill();
    EXPECT_TRUE(GoneWithin(brainDaemon, 10s));
    // Killing the brain must not reach the helper's daemon or the daemon of the other, unrelated
    // ChildProcess.
    EXPECT_EQ(kill(helperDaemon, 0), 0);
    EXPECT_EQ(kill(otherDaemon, 0), 0);

    // A child the organiser started by other means is neither killed nor reaped by a sweep:
    // its owner waits for it.
    const pid_t plain = fork();
    // This child is made with a bare fork, outside ChildProcess, and waits in pause until it is
    // killed.
    if (plain == 0) {
        pause();
        _exit(0);
    }
    ASSERT_GT(plain, 0);
    auto another = StartChild({ "daemon" });
    ASSERT_TRUE(another);
    ReadUntil(*another, "\n");
    another->Kill();
    // 0 from a WNOHANG wait means the plain child is still running and still unreaped, so the
    // sweep that followed the kill neither killed nor reaped it.
    EXPECT_EQ(waitpid(plain, nullptr, WNOHANG), 0) << "a plain child was taken";
    kill(plain, SIGKILL);
    // Reaping it here also keeps the fixture's no-child check in TearDown passing.
    EXPECT_EQ(waitpid(plain, nullptr, 0), plain);

    // Killing the helper itself leaves what it detached; the test cleans that up by hand.
    helper->Kill();
    EXPECT_EQ(kill(helperDaemon, 0), 0);
    other->Kill();
    EXPECT_TRUE(GoneWithin(otherDaemon, 10s));
    kill(helperDaemon, SIGKILL);
    // This waitpid succeeds only because the daemon has become a child of this process, and
    // reaping it leaves none for TearDown to find.
    EXPECT_EQ(waitpid(helperDaemon, nullptr, 0), helperDaemon);
}

TEST_F(ProcessTest, StandardErrorLinesGoToTheirSinkAndNeverToTheOutput)
{
    std::vector<std::string> lines;
    ProcessOptions options;
    options.stderrLines = [&lines](std::string_view line) { lines.emplace_back(line); };
    std::string error;
    // On stderr: a line ending in CR LF, a line ending in LF, 10000 'x' with no newline, then a
    // newline and "last" with no end of line; only "answer" goes to stdout.
    auto child = ChildProcess::Start({ "/bin/sh", "-c",
                                         "printf 'one\\r\\ntwo\\n' >&2; echo answer; "
                                         "head -c 10000 /dev/zero | tr '\\0' x >&2; "
                                         "printf '\\nlast' >&2" },
        options, &error);
    ASSERT_TRUE(child) << error;
    ReadStatus last;
    EXPECT_EQ(ReadUntil(*child, "", &last), "answer\n");
    EXPECT_EQ(last, ReadStatus::EndOfFile);
    EXPECT_TRUE(child->WaitForExit(20000));
    // Four lines: the CR is stripped from "one", and the 10000 x's come out as a single line of
    // the first 4096, so the rest of that line adds no line of its own; "last" is delivered at end
    // of file without a newline.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "one");
    EXPECT_EQ(lines[1], "two");
    EXPECT_EQ(lines[2], std::string(4096, 'x')) << "a long line is cut";
    EXPECT_EQ(lines[3], "last");
}

TEST_F(ProcessTest, FileLikeChildTalkingOnStandardErrorIsServedWhileWaited)
{
    // More than a pipe holds: unserved, the child would never exit.
    std::size_t count = 0;
    ProcessOptions options;
    options.nullStdio = false;
    options.stderrLines = [&count](std::string_view) { ++count; };
    std::string error;
    // Each line is about ten bytes, so 20000 lines come to some 200 KB, far more than a pipe
    // holds; the child can only finish if WaitForExit drains stderr into the sink.
    auto child = ChildProcess::Start(
        { "/bin/sh", "-c", "i=0; while [ $i -lt 20000 ]; do echo line $i >&2; i=$((i+1)); done" },
        options, &error);
    ASSERT_TRUE(child) << error;
    int status = -1;
    EXPECT_TRUE(child->WaitForExit(60000, &status));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(count, 20000u);
}

TEST_F(ProcessTest, BlockedReaderIsReleasedByKillOrCancel)
{
    for (bool useKill : { true, false }) {
        auto child = StartChild({ "sleep", "60000" });
        ASSERT_TRUE(child);
        ReadStatus status = ReadStatus::Data;
        std::thread reader([&] {
            char buf[16];
            std::size_t got = 0;
            status = child->Read(buf, sizeof buf, &got);
        });
        // This gives the reader time to block inside Read before it is released.
        std::this_thread::sleep_for(50ms);
        if (useKill)
            child->Kill();
        else
            child->CancelRead();
        reader.join();
        if (useKill) {
            // After a kill the blocked read may come back as either Cancelled or end of file.
            EXPECT_TRUE(status == ReadStatus::Cancelled || status == ReadStatus::EndOfFile);
            EXPECT_TRUE(child->HasExited());
        } else {
            EXPECT_EQ(status, ReadStatus::Cancelled);
            // CancelRead leaves the child running, and the cancel lasts: a later Read is refused
            // too.
            EXPECT_FALSE(child->HasExited());
            char buf[16];
            std::size_t got = 0;
            EXPECT_EQ(child->Read(buf, sizeof buf, &got), ReadStatus::Cancelled);
        }
    }
}

TEST_F(ProcessTest, ExitedChildIsEndOfFileAndItsCodeIsKept)
{
    auto child = StartChild({ "exit", "3" });
    ASSERT_TRUE(child);
    ReadStatus last;
    EXPECT_EQ(ReadUntil(*child, "", &last), "");
    EXPECT_EQ(last, ReadStatus::EndOfFile);
    int code = -1;
    EXPECT_TRUE(child->WaitForExit(10000, &code));
    EXPECT_EQ(code, 3);
    EXPECT_TRUE(child->HasExited());
    code = -1;
    // Once it is known, the exit code is kept, so a wait with no time returns it again.
    EXPECT_TRUE(child->WaitForExit(0, &code));
    EXPECT_EQ(code, 3);
}

TEST_F(ProcessTest, WaitForExitTimesOutThenSeesTheKill)
{
    auto sleeper = StartChild({ "sleep", "60000" });
    ASSERT_TRUE(sleeper);
    // A 50 ms wait on a sleeping child times out and reports no exit.
    EXPECT_FALSE(sleeper->WaitForExit(50));
    EXPECT_FALSE(sleeper->HasExited());
    sleeper->Kill();
    int code = -1;
    // A wait of 0 succeeds at once after Kill, which shows the exit is already known; SIGKILL, 9,
    // gives 137.
    EXPECT_TRUE(sleeper->WaitForExit(0, &code));
    EXPECT_EQ(code, 128 + SIGKILL);

    auto quick = StartChild({ "sleep", "20" });
    ASSERT_TRUE(quick);
    code = -1;
    EXPECT_TRUE(quick->WaitForExit(20000, &code));
    EXPECT_EQ(code, 0);
}

TEST_F(ProcessTest, WaitForExitInOneThreadEndsWhenAnotherKills)
{
    auto child = StartChild({ "sleep", "60000" });
    ASSERT_TRUE(child);
    bool exited = false;
    // A limit of -1 waits with no timeout until the exit is seen, here caused by the other
    // thread's kill.
    std::thread waiter([&] { exited = child->WaitForExit(-1); });
    std::this_thread::sleep_for(50ms);
    child->Kill();
    waiter.join();
    EXPECT_TRUE(exited);
}

TEST_F(ProcessTest, ChildInheritsNoOtherDescriptors)
{
    // This child keeps its own pipes open meanwhile, so the check below shows that those
    // descriptors are not passed on.
    auto other = StartChild({ "sleep", "60000" });
    ASSERT_TRUE(other);
    for (bool merge : { true, false }) {
        ProcessOptions options;
        options.mergeStderr = merge;
        auto child = StartChild({ "fds" }, options);
        ASSERT_TRUE(child);
        // The fds mode prints each descriptor open in the child; only the three standard ones may
        // be there, whether or not stderr is merged.
        EXPECT_EQ(ReadUntil(*child, ""), "0\n1\n2\n") << "merge " << merge;
    }
}

TEST_F(ProcessTest, WriteToClosedInputFailsWithoutSignal)
{
    // SIGPIPE keeps its default action here: the write alone must not raise it.
    struct sigaction old { };
    struct sigaction dfl { };
    dfl.sa_handler = SIG_DFL;
    // With the default action, a SIGPIPE raised by Write would kill the test program, so the test
    // passes only if Write reports the error instead.
    sigaction(SIGPIPE, &dfl, &old);
    auto child = StartChild({ "exit", "0" });
    ASSERT_TRUE(child);
    ASSERT_TRUE(child->WaitForExit(20000));
    EXPECT_FALSE(child->Write("TURN 10,10\r\n"));
    // A write far larger than a pipe holds must fail as well, not block.
    EXPECT_FALSE(child->Write(std::string(200000, 'x')));
    std::string error;
    EXPECT_FALSE(child->Write("x", &error));
    // The error text is the system's message for EPIPE.
    EXPECT_EQ(error, "Broken pipe");
    sigaction(SIGPIPE, &old, nullptr);
}

TEST_F(ProcessTest, ReadWithTimeLimitTimesOutAndLeavesTheStreamIntact)
{
    auto child = StartChild({ "echo" });
    ASSERT_TRUE(child);
    char buf[16];
    // got starts as 7 so the test can see that a timeout sets it to 0.
    std::size_t got = 7;
    EXPECT_EQ(child->Read(buf, sizeof buf, &got, 50), ReadStatus::Timeout);
    EXPECT_EQ(got, 0u);
    ASSERT_TRUE(child->Write("hi\n"));
    ASSERT_EQ(child->Read(buf, sizeof buf, &got, 20000), ReadStatus::Data);
    EXPECT_EQ(std::string(buf, got), "hi\n");
    // A limit of 0 checks once and returns Timeout when no data is waiting.
    EXPECT_EQ(child->Read(buf, sizeof buf, &got, 0), ReadStatus::Timeout);
    child->CancelRead();
    // A read after CancelRead is refused at once, however long its limit.
    EXPECT_EQ(child->Read(buf, sizeof buf, &got, 20000), ReadStatus::Cancelled);
}

TEST_F(ProcessTest, ChildDoesNotInheritIgnoredSigpipe)
{
    struct sigaction old { };
    sigaction(SIGPIPE, nullptr, &old);
    // This sets SIGPIPE to ignored in the test process; the child must start with the default
    // action again.
    IgnoreSigpipe();
    auto child = StartChild({ "sleep", "60000" });
    ASSERT_TRUE(child);
    std::ifstream status("/proc/" + std::to_string(child->Pid()) + "/status");
    std::string line;
    // All ones, so a status file with no SigIgn line fails the check.
    unsigned long long ignored = ~0ULL;
    while (std::getline(status, line))
        if (line.rfind("SigIgn:", 0) == 0)
            ignored = std::stoull(line.substr(7), nullptr, 16);
    EXPECT_EQ(ignored & (1ULL << (SIGPIPE - 1)), 0u);
    sigaction(SIGPIPE, &old, nullptr);
}

TEST_F(ProcessTest, IdlePriorityIsVisibleToTheChild)
{
    ProcessOptions idle;
    idle.idlePriority = true;
    auto low = StartChild({ "nice" }, idle);
    ASSERT_TRUE(low);
    const std::string lowText = ReadUntil(*low, "");
    // Either form of low priority is accepted: the idle policy, or niceness 19.
    EXPECT_TRUE(lowText.find("policy=idle") != std::string::npos
        || lowText.find("nice=19") != std::string::npos)
        << lowText;

    auto normal = StartChild({ "nice" });
    ASSERT_TRUE(normal);
    EXPECT_EQ(ReadUntil(*normal, ""),
        "policy=other nice=" + std::to_string(getpriority(PRIO_PROCESS, 0)) + "\n");
}

TEST_F(ProcessTest, WorkingDirectoryIsSetOrReported)
{
    ProcessOptions options;
    options.workingDir = TempDir();
    auto child = StartChild({ "pwd" }, options);
    ASSERT_TRUE(child);
    // Both sides are made canonical because the temp path may pass through symbolic links.
    EXPECT_EQ(ReadUntil(*child, ""), fs::canonical(TempDir()).string() + "\n");

    options.workingDir = TempDir() + "/missing";
    std::string error;
    EXPECT_EQ(ChildProcess::Start({ kChild, "pwd" }, options, &error), nullptr);
    // A missing working directory fails the start, and the message names that directory.
    EXPECT_EQ(error, "createprocess: " + options.workingDir + ": No such file or directory");
}

// Sets PATH for one scope, then puts back the old value, or unsets PATH if it had none.
class ScopedPath {
public:
    explicit ScopedPath(const std::string& value)
    {
        const char* old = std::getenv("PATH");
        m_had = old != nullptr;
        m_old = old ? old : "";
        setenv("PATH", value.c_str(), 1);
    }
    ~ScopedPath()
    {
        if (m_had)
            setenv("PATH", m_old.c_str(), 1);
        else
            unsetenv("PATH");
    }

private:
    bool m_had = false;
    std::string m_old;
};

TEST_F(ProcessTest, ResolveLooksInHomeThenPath)
{
    const std::string home = TempDir() + "/home";
    const std::string bin = TempDir() + "/bin";
    WriteFile("home/brain", "#!/bin/sh\n", true);
    WriteFile("home/sub/tool", "#!/bin/sh\n", true);
    WriteFile("home/notexec", "#!/bin/sh\n", false);
    WriteFile("bin/brain", "#!/bin/sh\n", true);
    WriteFile("bin/onpath", "#!/bin/sh\n", true);
    WriteFile("bin/notexec", "#!/bin/sh\n", true);
    fs::create_directories(bin + "/adir");
    // The missing first entry checks that a directory that does not exist is skipped.
    ScopedPath path("/nonexistent:" + bin);

    // The home directory is searched before PATH, and an empty home searches PATH only.
    EXPECT_EQ(ResolveExecutable("brain", home), home + "/brain");
    EXPECT_EQ(ResolveExecutable("onpath", home), bin + "/onpath");
    EXPECT_EQ(ResolveExecutable("brain", ""), bin + "/brain");
    // A file in home without the execute bit is passed over for the one found on PATH.
    EXPECT_EQ(ResolveExecutable("notexec", home), bin + "/notexec");
    // A name with a slash is looked up only under home, never on PATH, and an absolute path comes
    // back unchanged.
    EXPECT_EQ(ResolveExecutable("sub/tool", home), home + "/sub/tool");
    EXPECT_EQ(ResolveExecutable(bin + "/onpath", home), bin + "/onpath");
    EXPECT_EQ(ResolveExecutable("sub/onpath", home), "");
    // A directory does not count as an executable; a missing or empty name gives an empty result.
    EXPECT_EQ(ResolveExecutable("adir", home), "");
    EXPECT_EQ(ResolveExecutable("missing", home), "");
    EXPECT_EQ(ResolveExecutable("", home), "");
}

TEST_F(ProcessTest, WindowsExecutablesGoThroughTheRunner)
{
    // The content holds a NUL, so the length 5 must be given for the whole byte string to be kept.
    const std::string exe = WriteFile("game.exe", std::string("MZ\x90\0\3", 5), true);
    const std::string almost = WriteFile("almost.exe", "M", true);
    // The stand-in runner prints what it was asked to run.
    const std::string runner = WriteFile("runner", "#!/bin/sh\necho \"$@\"\n", true);

    EXPECT_TRUE(IsWindowsExecutable(exe));
    // A one-byte file, a native program and a missing file are all rejected.
    EXPECT_FALSE(IsWindowsExecutable(almost));
    EXPECT_FALSE(IsWindowsExecutable(kChild));
    EXPECT_FALSE(IsWindowsExecutable(TempDir() + "/missing"));

    using Argv = std::vector<std::string>;
    // The runner string is split on blanks, so the double space disappears; the executable and its
    // arguments follow the runner's words.
    EXPECT_EQ(BuildLaunchArgv(exe, { "-a" }, runner + "  --quiet"),
        (Argv { runner, "--quiet", exe, "-a" }));
    // With an empty runner, the executable is run directly.
    EXPECT_EQ(BuildLaunchArgv(exe, {}, ""), (Argv { exe }));
    // A file that is not a Windows executable ignores the runner.
    EXPECT_EQ(BuildLaunchArgv(kChild, { "echo" }, runner), (Argv { kChild, "echo" }));

    std::string error;
    auto child = ChildProcess::Start(BuildLaunchArgv(exe, { "-a" }, runner), {}, &error);
    ASSERT_TRUE(child) << error;
    // The runner script prints its arguments, so its output shows what the child was asked to run.
    EXPECT_EQ(ReadUntil(*child, ""), exe + " -a\n");
}

TEST_F(ProcessTest, DefaultRunnerIsWineWhenOnPath)
{
    const std::string bin = TempDir() + "/bin";
    fs::create_directories(bin);
    {
        ScopedPath path(bin);
        // With no runner found on PATH, the result is empty.
        EXPECT_EQ(DefaultWindowsRunner(), "");
    }
    WriteFile("bin/wine", "#!/bin/sh\n", true);
    ScopedPath path(bin);
    EXPECT_EQ(DefaultWindowsRunner(), "wine");
}

} // namespace
} // namespace korvane
