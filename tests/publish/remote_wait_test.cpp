// The wait for a remote file against a real FTP server: the first try comes at once, a file that
// arrives later is fetched by a retry, and the wait closes a few ticks after it is here; the stop
// ends it at once. The favourite brains and the parked replay delay.

#include "platform/text_file.h"
#include "publish/remote_view.h"
#include "support/ftp_test_server.h"
#include "support/model_fixture.h"
#include "support/test_support.h"

#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace korvane;
using namespace korvane::test;

namespace {

int Count(const std::string& text, const std::string& word)
{
    int n = 0;
    for (auto at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        ++n;
    return n;
}

class RemoteWaitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureQtApp();
        ASSERT_TRUE(server.running());
        wait.SetServer(server.account());
        wait.SetTiming(RemoteTimingOf(50, 300));
        wait.onFtpLog = [this](const std::string& line) { log.push_back(line); };
        wait.onReport = [this](const std::string& text) { reports.push_back(text); };
        wait.onShow = [this](const std::string& name) { shown.push_back(name); };
        wait.onClose = [this] { ++closes; };
    }
    // A file put on the server as an uploader does: whole, under its name at once.
    void PutOnServer(const std::string& name, const std::string& bytes)
    {
        std::ofstream(server.file(name + ".tmp"), std::ios::binary) << bytes;
        std::filesystem::rename(server.file(name + ".tmp"), server.file(name));
    }

    FtpTestServer server { false };
    TempDir local;
    RemoteFileWait wait;
    std::vector<std::string> log;
    std::vector<std::string> reports;
    std::vector<std::string> shown;
    int closes = 0;
};

} // namespace

TEST_F(RemoteWaitTest, AFileThatArrivesLaterIsFetchedOnceAndTheWaitClosesAtOnce)
{
    bool closed = false;
    wait.SetRemoteFolder("Cup");
    wait.Wait(local.file("0102pbpb01.rec"), [&] { closed = true; });
    EXPECT_EQ(shown, std::vector<std::string> { "0102pbpb01.rec" });
    EXPECT_EQ(wait.AwaitedFile, local.file("0102pbpb01.rec"));
    ASSERT_TRUE(WaitUntil([&] { return !reports.empty(); }, 10000))
        << "the first try comes at once";
    EXPECT_EQ(reports.front().rfind("FTP DownLoad \"0102pbpb01.rec\" ", 0), 0u) << reports.front();
    EXPECT_FALSE(closed);

    std::filesystem::create_directory(server.file("Cup"));
    PutOnServer("Cup/0102pbpb01.rec", "-1,-1\r\n");
    ASSERT_TRUE(WaitUntil([&] { return closed; }, 20000));
    EXPECT_FALSE(wait.StopRequested);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(ReadBytes(local.file("0102pbpb01.rec")), "-1,-1\r\n");
    EXPECT_FALSE(FileExists(local.file("0102pbpb01.rec.part")));
    // One download brought it, and none follows.
    const int tries = Count(server.commandLog(), "RETR");
    PumpEvents(700);
    EXPECT_EQ(Count(server.commandLog(), "RETR"), tries);
    EXPECT_EQ(Count(ReadBytes(local.file("0102pbpb01.rec")), "-1,-1"), 1);
}

TEST_F(RemoteWaitTest, ADownloadThatCannotBeWrittenHereStopsTheWaitWithItsReason)
{
    PutOnServer("List.cfg", "pbrain-a\r\n");
    // The folder the file should go into is a plain file: nothing can be written there.
    std::ofstream(local.file("blocked")) << "x";
    bool closed = false;
    wait.Wait(local.file("blocked/List.cfg"), [&] { closed = true; });
    ASSERT_TRUE(WaitUntil([&] { return closed; }, 20000));
    EXPECT_TRUE(wait.StopRequested);
    ASSERT_FALSE(reports.empty());
    EXPECT_THAT(reports.back(), ::testing::HasSubstr("List.cfg"));
}

TEST_F(RemoteWaitTest, StopEndsTheWaitAndItsTries)
{
    bool closed = false;
    wait.Wait(local.file("Brondel.cfg"), [&] { closed = true; });
    ASSERT_TRUE(WaitUntil([&] { return !reports.empty(); }, 10000));
    wait.onLeaveMonitorClicked();
    EXPECT_TRUE(closed);
    EXPECT_TRUE(wait.StopRequested);
    EXPECT_FALSE(wait.Waiting());
    const int tries = Count(server.commandLog(), "RETR");
    PumpEvents(700);
    EXPECT_EQ(Count(server.commandLog(), "RETR"), tries);
}

TEST(RemoteView, FavouritesAreComparedInUpperCase)
{
    const std::vector<std::string> favourites { "pbrain-alpha", "Čert" };
    EXPECT_TRUE(IsFavouriteGame(favourites, "PBRAIN-ALPHA", "beta"));
    EXPECT_TRUE(IsFavouriteGame(favourites, "beta", "čert"));
    EXPECT_FALSE(IsFavouriteGame(favourites, "beta", "pbrain-alph"));
    EXPECT_FALSE(IsFavouriteGame({}, "a", "b"));
}

class RemoteViewTest : public ModelTest { };

TEST_F(RemoteViewTest, ContinueReplaysRecordsHereAtFullSpeedUntilTheFirstWait)
{
    // A tournament played here: its records are all present.
    ASSERT_TRUE(PlayTournament({ "pbrain-test-instant", "pbrain-test-occupied" }, 2));
    RemoteFileWait wait;
    RemoteView view(*tournament, wait);
    view.SetTiming(RemoteTimingOf(20, 300));
    std::vector<int> restored;
    std::vector<std::string> starts;
    view.onReplayDelayRestored = [&](int ms) { restored.push_back(ms); };
    view.onGameStarting
        = [&](const std::string& a, const std::string& b) { starts.push_back(a + " x " + b); };
    view.SavedReplayDelay = 1500;
    recorder.tournamentFinished = false;
    view.StartReplay();
    ASSERT_TRUE(WaitUntil([&] { return recorder.tournamentFinished; }, 30000));
    EXPECT_EQ(starts, std::vector<std::string>(2, "pbrain-test-instant x pbrain-test-occupied"));
    EXPECT_TRUE(restored.empty()) << "no record had to be waited for";
    EXPECT_EQ(view.SavedReplayDelay, 1500);

    // The first wait brings the parked delay back.
    wait.SetServer({});
    view.WaitForRemoteFile(home.file("missing.rec"), [] {});
    EXPECT_EQ(restored, std::vector<int> { 1500 });
    EXPECT_EQ(view.SavedReplayDelay, -1);
    wait.onLeaveMonitorClicked();
}
