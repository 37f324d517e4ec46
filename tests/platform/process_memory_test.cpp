/*
 * Checks the memory queries against a fixture child that is told to hold 64 MiB in one of three
 * ways: in itself, in a child of its own, or in a grandchild left behind when its parent exits.
 * Each test waits for "ready" on the child's output before it measures, and then checks the
 * numbers against the 64 MiB. A failed query must return false and leave its output struct as it
 * was. The file also checks how keys in a status text are parsed and that the whole-system
 * counters agree with each other.
 */
#include "platform/proc_files.h"
#include "platform/process.h"
#include "platform/process_memory.h"

#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>

namespace korvane {
namespace {

// The byte thresholds below are multiples of this, compared against the 64 MiB the fixture child
// is asked to hold.
constexpr std::uint64_t kMiB = 1024 * 1024;

TEST(ProcessMemoryTest, MeasuresAChildThatHoldsMemoryAndNotOnceItIsGone)
{
    std::string error;
    auto child = ChildProcess::Start(
        { std::string(KORVANE_BIN_DIR) + "/fixture-child", "memhog", "64" }, {}, &error);
    ASSERT_TRUE(child) << error;
    std::string text;
    char buf[16];
    std::size_t got = 0;
    // The text builds up over reads of 16 bytes, so a "ready" split across two reads is still
    // found; the loop also stops on any status other than Data, such as end of file.
    while (text.find("ready") == std::string::npos
        && child->Read(buf, sizeof buf, &got) == ReadStatus::Data)
        text.append(buf, got);
    // Measuring before this would catch the child before it has allocated anything.
    ASSERT_NE(text.find("ready"), std::string::npos);

    ProcessMemory memory;
    ASSERT_TRUE(QueryProcessMemory(child->Pid(), memory));
    EXPECT_GE(memory.peakBytes, 64 * kMiB);
    EXPECT_GE(memory.currentBytes, 64 * kMiB);
    EXPECT_LE(memory.currentBytes, memory.peakBytes);

    // The pid is copied out first because the test expects the process to be gone once the object
    // is destroyed by the reset.
    const int pid = child->Pid();
    child.reset();
    // The values 7 and 9 make a failed query visible: a false result must leave both fields as
    // they were, and pids 0 and -1 must be refused too.
    ProcessMemory untouched { 7, 9 };
    EXPECT_FALSE(QueryProcessMemory(pid, untouched));
    EXPECT_EQ(untouched.peakBytes, 7u);
    EXPECT_EQ(untouched.currentBytes, 9u);
    EXPECT_FALSE(QueryProcessMemory(0, untouched));
    EXPECT_FALSE(QueryProcessMemory(-1, untouched));
}

TEST(ProcessMemoryTest, TreeMemoryCountsWhatTheChildStarted)
{
    std::string error;
    auto child = ChildProcess::Start(
        { std::string(KORVANE_BIN_DIR) + "/fixture-child", "childhog", "64" }, {}, &error);
    ASSERT_TRUE(child) << error;
    std::string text;
    char buf[16];
    std::size_t got = 0;
    while (text.find("ready") == std::string::npos
        && child->Read(buf, sizeof buf, &got) == ReadStatus::Data)
        text.append(buf, got);
    ASSERT_NE(text.find("ready"), std::string::npos);

    ProcessMemory own, tree;
    ASSERT_TRUE(QueryProcessMemory(child->Pid(), own));
    // The child itself stays small, so the 64 MiB seen below has to come from the process it
    // started, found through the pid and the tag.
    EXPECT_LT(own.peakBytes, 32 * kMiB) << "the memory is its child's";
    ASSERT_TRUE(QueryTreeMemory(child->Pid(), child->Tag(), tree));
    EXPECT_GE(tree.peakBytes, 64 * kMiB);
    EXPECT_GE(tree.currentBytes, 64 * kMiB);

    const int pid = child->Pid();
    const std::string tag = child->Tag();
    child->Kill();
    ProcessMemory untouched { 7, 9 };
    // After the kill the tree is gone, and the failed query leaves peakBytes untouched.
    EXPECT_FALSE(QueryTreeMemory(pid, tag, untouched));
    EXPECT_EQ(untouched.peakBytes, 7u);
}

// A process whose parent died belongs to the brain that started it; the brain is started from
// another thread, as players start theirs, and is looked at from a third.
TEST(ProcessMemoryTest, TreeMemoryCountsWhatTheOrganiserAdoptedOfTheChild)
{
    std::promise<std::unique_ptr<ChildProcess>> started;
    std::promise<void> measured;
    std::thread starter([&started, done = measured.get_future()]() mutable {
        std::string error;
        started.set_value(ChildProcess::Start(
            { std::string(KORVANE_BIN_DIR) + "/fixture-child", "orphanhog", "64" }, {}, &error));
        // A child dies with the thread that started it: this one waits for the look.
        done.wait();
    });
    // This blocks until the starter thread has called Start; the result may be null, so every use
    // below checks child first.
    const std::unique_ptr<ChildProcess> child = started.get_future().get();
    std::string text;
    char buf[16];
    std::size_t got = 0;
    while (child && text.find("ready") == std::string::npos
        && child->Read(buf, sizeof buf, &got) == ReadStatus::Data)
        text.append(buf, got);
    ProcessMemory tree;
    bool measuredTree = false;
    // The measurement runs on a third thread, joined at once, so the query is made from neither
    // the starting thread nor this one.
    if (child)
        std::thread([&] { measuredTree = QueryTreeMemory(child->Pid(), child->Tag(), tree); }).join();
    // The starter may exit only after this point; calling join before set_value would wait
    // forever.
    measured.set_value();
    starter.join();
    // The asserts come only after the join, so a failure cannot return while the starter thread is
    // still joinable.
    ASSERT_TRUE(child);
    ASSERT_NE(text.find("ready"), std::string::npos);
    ASSERT_TRUE(measuredTree);
    EXPECT_GE(tree.peakBytes, 64 * kMiB) << "the grandchild's memory is the child's";
    child->Kill();
}

TEST(ProcessMemoryTest, OwnProcessIsReadable)
{
    ProcessMemory memory;
    ASSERT_TRUE(QueryProcessMemory(getpid(), memory));
    EXPECT_GT(memory.currentBytes, 0u);
    EXPECT_GE(memory.peakBytes, memory.currentBytes);
}

// A status file's values are found by their whole key at a line's start, blanks before the
// value dropped.
TEST(ProcStatusValueTest, FindsTheWholeKeyAtALinesStart)
{
    // The text holds traps: a Name value that contains "VmHWM", a key "VmHWMx" that starts with
    // the key sought, blanks padding a value, and a key with nothing after it.
    const std::string status = "Name:\tVmHWM-brain\nState:\tS (sleeping)\nVmHWMx:\t9 kB\nVmHWM:\t   1234 kB\n"
                               "Threads:\t3\nEmpty:\n";
    EXPECT_EQ(ProcStatusValue(status, "VmHWM"), "1234 kB");
    EXPECT_EQ(ProcStatusValue(status, "State"), "S (sleeping)");
    EXPECT_EQ(ProcStatusValue(status, "Threads"), "3");
    EXPECT_EQ(ProcStatusValue(status, "Empty"), "");
    // A missing key gives nullopt, which is kept apart from the empty string of a key that is
    // present but has no value.
    EXPECT_EQ(ProcStatusValue(status, "VmRSS"), std::nullopt);
    EXPECT_EQ(ProcStatusValue(status, "Name"), "VmHWM-brain");
}

TEST(SystemMemoryTest, CountersAreConsistent)
{
    SystemMemory memory;
    ASSERT_TRUE(QuerySystemMemory(memory));
    EXPECT_GT(memory.totalPhys, 64 * kMiB);
    EXPECT_LE(memory.availPhys, memory.totalPhys);
    EXPECT_GT(memory.totalCommit, 0u);
    EXPECT_LE(memory.availCommit, memory.totalCommit);
}

} // namespace
} // namespace korvane
