// The upload queue against a real FTP server on loopback that is stopped for a while: what was
// queued meanwhile arrives once the server is back, in the order it was queued, each failure is
// reported once, and a file queued again while it waits goes up once with its newest bytes.

#include "publish/ftp_uploader.h"
#include "support/ftp_test_server.h"
#include "support/test_support.h"

#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace korvane;
using namespace korvane::test;

namespace {

void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

} // namespace

TEST(FtpUploader, WhatWasQueuedWhileTheServerWasDownArrivesInOrder)
{
    EnsureQtApp();
    FtpTestServer server(true);
    ASSERT_TRUE(server.running());
    FtpServer s = server.account();
    s.folder = "Cup";
    s.connectTimeoutS = 2;
    TempDir local;
    FtpUploader uploader;
    uploader.SetTiming({ 100, 400, 200 });
    std::vector<std::string> failures;
    std::vector<std::string> uploaded;
    uploader.onFailed = [&](const std::string& path, const std::string& error) {
        failures.push_back(path.substr(path.find_last_of('/') + 1) + ": " + error);
    };
    uploader.onUploaded
        = [&](const std::string&, const std::string& name) { uploaded.push_back(name); };

    server.stop();
    std::vector<std::string> names;
    for (int game = 1; game <= 6; ++game) {
        names.push_back("0102pbpb0" + std::to_string(game) + ".rec");
        WriteBytes(local.file(names.back()), "game " + std::to_string(game));
        uploader.Upload(s, local.file(names.back()));
        if (game == 3) {
            WriteBytes(local.file("page.html"), "old page");
            uploader.Upload(s, local.file("page.html"));
        }
    }
    ASSERT_TRUE(WaitUntil([&] { return !failures.empty(); }, 20000));
    // Queued again while it waits: it goes up once, with the bytes it has by then.
    WriteBytes(local.file("page.html"), "new page");
    uploader.Upload(s, local.file("page.html"));
    PumpEvents(1500);
    EXPECT_FALSE(uploader.WaitIdle(10));
    EXPECT_EQ(uploader.StillQueued().size(), 7u);
    EXPECT_EQ(uploader.StillQueued().front().localPath, local.file(names.front()));

    ASSERT_TRUE(server.start());
    ASSERT_TRUE(uploader.WaitIdle(60000));
    PumpEvents(100);
    std::vector<std::string> expected = names;
    expected.insert(expected.begin() + 3, "page.html");
    EXPECT_EQ(server.landed(), expected);
    EXPECT_EQ(uploaded, expected);
    for (const std::string& name : names)
        EXPECT_EQ(ReadBytes(server.file("Cup/" + name)), ReadBytes(local.file(name))) << name;
    EXPECT_EQ(ReadBytes(server.file("Cup/page.html")), "new page");
    // The first file failed again and again; it was reported once, in words.
    ASSERT_EQ(failures.size(), 1u) << ::testing::PrintToString(failures);
    EXPECT_THAT(failures.front(), ::testing::HasSubstr("0102pbpb01.rec: cannot connect"));
}

TEST(FtpUploader, AnUploadCutOffMidwayLeavesTheOldFileUntilARetryLandsTheWholeNewOne)
{
    EnsureQtApp();
    FtpTestServer server;
    ASSERT_TRUE(server.running());
    FtpServer s = server.account();
    s.folder = "Cup";
    s.connectTimeoutS = 2;
    std::filesystem::create_directories(server.file("Cup"));
    WriteBytes(server.file("Cup/drop-page.html"), "old page");
    TempDir local;
    FtpUploader uploader;
    uploader.SetTiming({ 100, 400, 200 });
    std::vector<std::string> failures;
    uploader.onFailed = [&](const std::string&, const std::string& error) { failures.push_back(error); };
    // The server drops the first upload with a few bytes of it kept, which the retry replaces.
    const std::string page = "new page " + std::string(64 * 1024, 'x');
    WriteBytes(local.file("drop-page.html"), page);
    uploader.Upload(s, local.file("drop-page.html"));

    ASSERT_TRUE(WaitUntil([&] { return !failures.empty(); }, 20000));
    EXPECT_EQ(ReadBytes(server.file("Cup/drop-page.html")), "old page") << "the old page stays until the new one is whole";
    ASSERT_TRUE(uploader.WaitIdle(30000));
    EXPECT_EQ(ReadBytes(server.file("Cup/drop-page.html")), page);
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(server.file("Cup")))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string> { "drop-page.html" }) << "no partial file on the server";
    EXPECT_EQ(failures.size(), 1u);
}

TEST(FtpUploader, AFileThatIsGoneHoldsUpNothing)
{
    EnsureQtApp();
    FtpTestServer server(false);
    ASSERT_TRUE(server.running());
    const FtpServer s = server.account();
    TempDir local;
    FtpUploader uploader;
    std::vector<std::string> failures;
    uploader.onFailed
        = [&](const std::string&, const std::string& error) { failures.push_back(error); };
    WriteBytes(local.file("b.rec"), "b");
    uploader.Upload(s, local.file("a.rec"));
    uploader.Upload(s, local.file("b.rec"));
    ASSERT_TRUE(uploader.WaitIdle(30000));
    PumpEvents(100);
    EXPECT_EQ(server.landed(), std::vector<std::string> { "b.rec" });
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_THAT(failures.front(), ::testing::HasSubstr("a.rec: it is gone"));
}
