#include "core/main_thread_invoker.h"
#include "players/file_player.h"
#include "players/protocol_files.h"
#include "support/leak_guard.h"
#include "support/secret_environment.h"
#include "support/test_support.h"

#include <QObject>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <optional>
#include <thread>

namespace korvane {
namespace {

namespace fs = std::filesystem;

constexpr int kMoveWaitMs = 20000;

// What the callbacks of one player saw, in order.
struct Calls {
    std::vector<std::string> order;
    std::vector<Move> moves;
    int timeouts = 0;
    bool allOnMainThread = true;
};

// A home folder with the organiser's files for one move, and players that hand their moves to
// this test's main thread. Checks after each test that no brain process and no descriptor is
// left behind.
class FilePlayerTest : public ::testing::Test {
protected:
    FilePlayerTest()
    {
        test::EnsureQtApp();
        Board board {};
        board[9][9].Mark = 1;
        board[10][10].Mark = 2;
        WriteTurnFiles(board, 1);
    }

    void SetUp() override { m_leaks.emplace(); }
    void TearDown() override { m_leaks->Check(); }

    void WriteTurnFiles(const Board& board, StoneMark side)
    {
        WriteProtocolFile(m_home.path(), BoardFileName, BoardFileText(board));
        WriteProtocolFile(m_home.path(), TimeoutsFileName, TimeoutsFileText(30, 180000));
        WriteProtocolFile(m_home.path(), SideFileName, SideFileText(side));
    }

    // Puts a built brain into the home folder under the given name.
    void LinkBrain(const std::string& built, const std::string& name)
    {
        fs::create_symlink(test::BinDir() + "/" + built, m_home.file(name));
    }

    void WriteScript(const std::string& name, const std::string& body)
    {
        std::ofstream(m_home.file(name)) << "#!/bin/sh\n" << body << "\n";
        fs::permissions(m_home.file(name), fs::perms::owner_all, fs::perm_options::add);
    }

    void WriteHome(const std::string& name, const std::string& bytes)
    {
        std::ofstream(m_home.file(name), std::ios::binary) << bytes;
    }

    std::shared_ptr<FilePlayer> MakePlayer(const std::string& brain,
        std::int32_t tolerance = 1000, bool idle = false, const std::string& params = "",
        const std::string& windowsRunner = "")
    {
        PlayerEnvironment environment;
        environment.invoker = &m_invoker;
        environment.homeDir = m_home.path();
        environment.windowsRunner = windowsRunner;
        auto player = LaunchPlayer<FilePlayer>(tolerance, idle, environment, params);
        const auto mainThread = std::this_thread::get_id();
        player->OnMove = [this, mainThread](int x, int y) {
            m_calls.allOnMainThread &= std::this_thread::get_id() == mainThread;
            m_calls.order.push_back("move");
            m_calls.moves.push_back({ x, y });
        };
        player->OnTimeout = [this, mainThread] {
            m_calls.allOnMainThread &= std::this_thread::get_id() == mainThread;
            m_calls.order.push_back("timeout");
            ++m_calls.timeouts;
        };
        player->StartBrain(brain);
        return player;
    }

    // Asks for one move and runs the event loop until it has been handed over.
    Move PlayMove(Player& player)
    {
        const std::size_t before = m_calls.moves.size();
        player.RequestMove();
        EXPECT_TRUE(test::WaitUntil([&] { return m_calls.moves.size() > before; }, kMoveWaitMs));
        return m_calls.moves.size() > before ? m_calls.moves.back() : Move { -2, -2 };
    }

    test::TempDir m_home;
    // The invoker watches its wake-up descriptor through the application's event loop, so the
    // application object comes first.
    bool m_appReady = (test::EnsureQtApp(), true);
    QObject m_context;
    MainThreadInvoker m_invoker { &m_context };
    Calls m_calls;
    std::optional<test::LeakGuard> m_leaks;
};

TEST_F(FilePlayerTest, BrainMoveArrivesOnTheMainThread)
{
    LinkBrain("filetest-instant", "filetest-instant");
    auto player = MakePlayer("filetest-instant");
    EXPECT_EQ(player->CommandLine(), "filetest-instant.exe ");

    const Move move = PlayMove(*player);
    EXPECT_TRUE(move.x >= 0 && move.x < 20 && move.y >= 0 && move.y < 20)
        << move.x << "," << move.y;
    EXPECT_FALSE(move == (Move { 9, 9 }) || move == (Move { 10, 10 }));
    EXPECT_EQ(m_calls.timeouts, 0);
    EXPECT_TRUE(m_calls.allOnMainThread);
    EXPECT_EQ(player->BrainMessage(), "");
    EXPECT_FALSE(player->IsBusy());
    EXPECT_GT(player->GetTimeUsed(), 0);
}

TEST_F(FilePlayerTest, NameDotExeIsPreferredToTheBareName)
{
    // The bare "alpha" answers the corner; "alpha.exe" is a real brain that plays near the stones.
    WriteScript("alpha", "printf '0,0\\r\\n' > tah.dat");
    LinkBrain("filetest", "alpha.exe");
    auto player = MakePlayer("alpha");
    const Move withExe = PlayMove(*player);
    EXPECT_TRUE(withExe.x >= 0 && withExe.y >= 0 && !(withExe == Move { 0, 0 }))
        << withExe.x << "," << withExe.y;

    fs::remove(m_home.file("alpha.exe"));
    EXPECT_EQ(PlayMove(*player), (Move { 0, 0 }));
}

TEST_F(FilePlayerTest, MessageIsReadOnceAndItsFileEmptied)
{
    LinkBrain("filetest-message", "filetest-message");
    LinkBrain("filetest-instant", "filetest-instant");
    auto player = MakePlayer("filetest-message");
    const Move move = PlayMove(*player);
    EXPECT_GE(move.x, 0);
    EXPECT_EQ(player->BrainMessage(), "thinking hard");
    ASSERT_TRUE(fs::exists(m_home.file("msg.dat")));
    EXPECT_EQ(fs::file_size(m_home.file("msg.dat")), 0u);

    player->SetBrainName("filetest-instant");
    PlayMove(*player);
    EXPECT_EQ(player->BrainMessage(), "");
    EXPECT_EQ(m_calls.timeouts, 0);
}

TEST_F(FilePlayerTest, MissingOrBadAnswersGiveNoMove)
{
    LinkBrain("filetest-noanswer", "filetest-noanswer");
    LinkBrain("filetest-bad", "filetest-bad");
    WriteScript("empty", ": > tah.dat");
    WriteScript("fails", "exit 4");
    // Each brain finds the previous move's answer in place; none of them may deliver it, and
    // each says why.
    const std::pair<const char*, std::string> cases[] = {
        { "filetest-noanswer", "wrote no answer" },
        { "filetest-bad", "answer \"10;10\" is not a move" },
        { "empty", "wrote no answer" },
        { "fails", "exited with status 4" },
        { "nosuchbrain", "could not be started: 'nosuchbrain.exe' is not in " + m_home.path() + " nor on the PATH" },
    };
    for (const auto& [brain, reason] : cases) {
        WriteHome("tah.dat", "5,5\r\n");
        auto player = MakePlayer(brain);
        EXPECT_EQ(PlayMove(*player), (Move { -1, -1 })) << brain;
        EXPECT_EQ(player->GetErrorText(), reason);
    }
    EXPECT_EQ(m_calls.timeouts, 0);
}

// Through wine a Windows brain's "tah.dat" replaces the organiser's "Tah.dat"; a brain that
// leaves the side file as it was has not moved.
TEST_F(FilePlayerTest, AnAnswerWrittenOverTheSideFileIsTheMove)
{
    WriteScript("overwrites", "printf '6,7\\r\\n' > Tah.dat");
    WriteScript("silent", "exit 0");
    auto player = MakePlayer("overwrites");
    EXPECT_EQ(PlayMove(*player), (Move { 6, 7 }));
    WriteTurnFiles(Board {}, 2);
    auto silent = MakePlayer("silent");
    EXPECT_EQ(PlayMove(*silent), (Move { -1, -1 }));
}

TEST_F(FilePlayerTest, HangingBrainIsKilledAtTheWaitLimit)
{
    LinkBrain("filetest-hang", "filetest-hang");
    auto player = MakePlayer("filetest-hang", 200);
    player->SetMoveLimit(300);
    ASSERT_EQ(player->GetWaitLimit(), 500);

    EXPECT_EQ(PlayMove(*player), (Move { -1, -1 }));
    EXPECT_EQ(m_calls.order, (std::vector<std::string> { "timeout", "move" }));
    EXPECT_TRUE(m_calls.allOnMainThread);
    EXPECT_GE(player->GetTimeUsed(), 500);
    EXPECT_EQ(player->GetErrorText(), "no answer within 500 ms (move limit 300 ms + tolerance 200 ms)");
}

TEST_F(FilePlayerTest, PeakMemoryIsMeasuredWhileTheBrainRuns)
{
    constexpr std::uint32_t kMegabyte = 1024 * 1024;
    LinkBrain("filetest-memhog", "filetest-memhog");
    ::setenv("KORVANE_TEST_MEMHOG_MB", "64", 1);
    auto player = MakePlayer("filetest-memhog");
    EXPECT_EQ(player->QueryMemory(), 0u);

    std::uint32_t highestCurrent = 0;
    player->RequestMove();
    const bool moved = test::WaitUntil(
        [&] {
            player->QueryMemory();
            highestCurrent = std::max(highestCurrent, player->CurrentMemory());
            return !m_calls.moves.empty();
        },
        kMoveWaitMs);
    ::unsetenv("KORVANE_TEST_MEMHOG_MB");
    ASSERT_TRUE(moved);
    EXPECT_GE(m_calls.moves.back().x, 0);
    const std::uint32_t peak = player->PeakMemory();
    EXPECT_GE(peak, 64 * kMegabyte);
    EXPECT_GE(highestCurrent, 64 * kMegabyte);

    // With the brain gone the counters read 0 and the peak stays.
    EXPECT_EQ(player->QueryMemory(), peak);
    EXPECT_EQ(player->CurrentMemory(), 0u);
}

TEST_F(FilePlayerTest, ChattyBrainReadingItsInputStillFinishes)
{
    // A megabyte on each output stream is more than any pipe holds, and "cat" reads the input
    // to its end: neither may hold the brain up.
    WriteScript("chatty",
        "head -c 1048576 /dev/zero\nhead -c 1048576 /dev/zero >&2\ncat\nprintf '4,5\\r\\n' > "
        "tah.dat");
    auto player = MakePlayer("chatty");
    player->SetMoveLimit(10000);
    EXPECT_EQ(PlayMove(*player), (Move { 4, 5 }));
    EXPECT_EQ(m_calls.timeouts, 0);
}

TEST_F(FilePlayerTest, WindowsExecutableRunsThroughTheRunnerInTheHomeFolder)
{
    WriteHome("winbrain.exe", std::string("MZ\x90\0not really a program", 24));
    fs::permissions(m_home.file("winbrain.exe"), fs::perms::owner_all, fs::perm_options::add);
    WriteScript("runner", "printf '%s\\n' \"$@\" > runner-args.txt\nprintf '3,4\\r\\n' > tah.dat");
    auto player = MakePlayer("winbrain", 1000, false, "-level 2", m_home.file("runner"));
    EXPECT_EQ(player->CommandLine(), "winbrain.exe -level 2");

    EXPECT_EQ(PlayMove(*player), (Move { 3, 4 }));
    EXPECT_EQ(test::ReadBytes(m_home.file("runner-args.txt")),
        m_home.file("winbrain.exe") + "\n-level\n2\n");
}

TEST_F(FilePlayerTest, ABrainThatDumpsItsEnvironmentFindsNoSecret)
{
    test::SecretEnvironment secrets;
    WriteScript("dumper", "env > environment.txt\nprintf '0,0\\r\\n' > tah.dat");
    auto player = MakePlayer("dumper");
    EXPECT_EQ(PlayMove(*player), (Move { 0, 0 }));
    const std::string dump = test::ReadBytes(m_home.file("environment.txt"));
    ASSERT_NE(dump.find("PATH="), std::string::npos) << dump;
    EXPECT_TRUE(secrets.SecretsIn(dump).empty()) << dump;
}

TEST_F(FilePlayerTest, IdlePriorityReachesTheBrain)
{
    // Field 19 of the stat line is the nice value, field 41 the scheduling policy (5: idle).
    WriteScript(
        "sched", "cut -d' ' -f19,41 /proc/$$/stat > sched.txt\nprintf '1,1\\r\\n' > tah.dat");
    // Without idle priority the brain runs as the organiser does, which may itself be niced.
    const int ownNice = getpriority(PRIO_PROCESS, 0);
    for (bool idle : { false, true }) {
        auto player = MakePlayer("sched", 1000, idle);
        EXPECT_EQ(PlayMove(*player), (Move { 1, 1 }));
        const std::string sched = test::ReadBytes(m_home.file("sched.txt"));
        if (idle) {
            EXPECT_TRUE(sched == std::to_string(ownNice) + " 5\n" || sched == "19 0\n") << sched;
        } else {
            EXPECT_EQ(sched, std::to_string(ownNice) + " 0\n");
        }
    }
}

TEST_F(FilePlayerTest, ReleasingThePlayerKillsItsRunningBrain)
{
    LinkBrain("filetest-hang", "filetest-hang");
    auto player = MakePlayer("filetest-hang");
    player->SetMoveLimit(120000);
    player->RequestMove();
    ASSERT_TRUE(test::WaitUntil(
        [&] {
            player->QueryMemory();
            return player->CurrentMemory() > 0;
        },
        kMoveWaitMs));

    // As at the organiser's close: waiting hand-overs are released first, then the player goes.
    // The wait of its thread ends with the kill, long before the wait limit, and nothing is
    // handed over.
    m_invoker.Shutdown();
    const auto start = std::chrono::steady_clock::now();
    player.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
    EXPECT_TRUE(m_calls.order.empty());
}

} // namespace
} // namespace korvane

namespace korvane {
namespace {

TEST_F(FilePlayerTest, WhatABrainLeftRunningEndsWithItsRun)
{
    // Each run leaves a daemon in a session of its own; none of them outlives its move.
    LinkBrain("filetest-daemon", "filetest-daemon");
    auto player = MakePlayer("filetest-daemon");
    for (int move = 0; move < 2; ++move) {
        EXPECT_GE(PlayMove(*player).x, 0) << "move " << move;
        EXPECT_TRUE(test::WaitUntil([&] { return test::ProcessesIn(m_home.path()) == 0; }, 5000))
            << test::ProcessesIn(m_home.path()) << " processes left after move " << move;
    }
}

} // namespace
} // namespace korvane
