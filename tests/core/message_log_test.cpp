#include "core/message_log.h"
#include "platform/text_file.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace korvane {
namespace {

std::vector<std::string> FileLines(const std::string& path)
{
    std::vector<std::string> lines;
    ReadTextLines(path, lines);
    return lines;
}

// The message file stays open from line to line: every line of every thread still reaches it,
// whole and in the queue's order, and a file removed meanwhile (or another folder's file) gets
// the lines that come after.
TEST(MessageLog, TheFileGetsEveryLineInTheQueuesOrderWhereverItIsNow)
{
    test::TempDir dir;
    const std::string path = dir.file("KorvaneMsg.log");
    MessageLog log;
    log.SetMessageFile(path);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&log, t] {
            for (int i = 0; i < 300; ++i)
                log.QueueLog("Hráč " + std::to_string(t) + " line " + std::to_string(i) + std::string(std::size_t(i % 90), 'x'));
        });
    for (std::thread& thread : threads)
        thread.join();
    const std::vector<std::string> queued = log.TakeQueued();
    ASSERT_EQ(queued.size(), 1200u);
    EXPECT_EQ(FileLines(path), queued);

    ASSERT_TRUE(RemoveFile(path));
    log.QueueLog("after the file was removed");
    EXPECT_EQ(FileLines(path), std::vector<std::string> { "after the file was removed" });

    const std::string other = dir.file("other.log");
    log.SetMessageFile(other);
    log.QueueLog("into the other folder's file");
    EXPECT_EQ(FileLines(path), std::vector<std::string> { "after the file was removed" });
    EXPECT_EQ(FileLines(other), std::vector<std::string> { "into the other folder's file" });
}

} // namespace
} // namespace korvane
