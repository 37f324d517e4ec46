#include "core/main_thread_invoker.h"
#include "core/message_log.h"
#include "core/text_util.h"
#include "platform/clock.h"
#include "platform/process_memory.h"
#include "players/pipe_player.h"
#include "support/leak_guard.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QObject>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <unistd.h>

namespace korvane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using test::ScopedEnv;

// One player and what its callbacks delivered, in order: "timeout" or "move x,y".
struct Side {
    std::shared_ptr<PipePlayer> player;
    std::shared_ptr<std::vector<std::string>> events = std::make_shared<std::vector<std::string>>();

    std::size_t Moves() const
    {
        return std::size_t(std::count_if(events->begin(), events->end(),
            [](const std::string& e) { return e.starts_with("move"); }));
    }
};

struct Delivery {
    bool arrived = false;
    int x = 0;
    int y = 0;
    Clock::duration took {};
};

// Drives pipe players as the controller does: callbacks handed over to this (the main) thread
// through a MainThreadInvoker, and the time check called from the event loop, first 500 ms
// after the request and then every 100 ms.
class PipePlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::EnsureQtApp();
        QCoreApplication::processEvents();
        m_context = std::make_unique<QObject>();
        m_invoker = std::make_unique<MainThreadInvoker>(m_context.get());
        m_guard = std::make_unique<test::LeakGuard>();
        limits.moveTimeMs = 5000;
    }

    void TearDown() override
    {
        // Waiting hand-overs are let go first, so that a player's thread can always be joined.
        m_invoker->Shutdown();
        m_sides.clear();
        m_guard->Check();
    }

    Side& MakeSide(std::int32_t tolerance = 1000,
        std::optional<std::vector<std::string>> boardLines = std::nullopt)
    {
        PlayerEnvironment environment;
        environment.invoker = m_invoker.get();
        environment.log = &log;
        environment.homeDir = m_home.path();
        environment.limits = limits;
        Side& side = *m_sides.emplace_back(std::make_unique<Side>());
        side.player = LaunchPlayer<PipePlayer>(
            tolerance, std::move(boardLines), false, environment);
        side.player->OnMove = [events = side.events](int x, int y) {
            events->push_back("move " + std::to_string(x) + "," + std::to_string(y));
        };
        side.player->OnTimeout = [events = side.events] { events->push_back("timeout"); };
        return side;
    }

    // Puts a built brain into the home folder under the given name.
    void Link(const std::string& name, const std::string& program = "")
    {
        if (!fs::exists(m_home.file(name)))
            fs::create_symlink(
                test::BinDir() + "/" + (program.empty() ? name : program), m_home.file(name));
    }

    // Links the brain, starts it and waits for the start to end; true when it started.
    bool Start(Side& side, const std::string& name, const std::string& program = "")
    {
        Link(name, program);
        EXPECT_TRUE(side.player->StartBrain(name));
        EXPECT_TRUE(test::WaitUntil([&] { return !side.player->IsStarting(); }, 30000));
        return !side.player->IsStarting() && side.player->GetErrorText().empty();
    }

    void WriteScript(const std::vector<std::string>& script)
    {
        std::ofstream file(m_home.file("script.txt"), std::ios::binary | std::ios::trunc);
        for (const std::string& line : script)
            file << line << '\n';
    }

    bool StartScripted(Side& side, const std::vector<std::string>& script)
    {
        WriteScript(script);
        return Start(side, "pbrain-scripted", "fixture-scripted_brain");
    }

    // Asks for a move (or plays the forced one) and waits for it as the controller's clock does.
    Delivery Play(Side& side, int oppX, int oppY, int waitMs = 20000,
        std::optional<std::pair<int, int>> forced = std::nullopt)
    {
        const std::size_t before = side.Moves();
        side.player->SetOpponentMove(oppX, oppY);
        const auto requested = Clock::now();
        if (forced)
            side.player->PlayForcedMove(forced->first, forced->second);
        else
            side.player->RequestMove();
        auto nextCheck = requested + 500ms;
        Delivery delivery;
        delivery.arrived = test::WaitUntil(
            [&] {
                if (side.Moves() > before)
                    return true;
                if (Clock::now() >= nextCheck && side.player->IsBusy()) {
                    side.player->ExternalCheckTO();
                    nextCheck += 100ms;
                }
                return false;
            },
            waitMs);
        delivery.took = Clock::now() - requested;
        if (delivery.arrived)
            std::sscanf(side.events->back().c_str(), "move %d,%d", &delivery.x, &delivery.y);
        return delivery;
    }

    std::vector<std::string> Received()
    {
        std::vector<std::string> lines;
        std::istringstream text(test::ReadBytes(m_home.file("received.txt")));
        for (std::string line; std::getline(text, line);)
            lines.push_back(line);
        return lines;
    }

    test::TempDir m_home;
    MessageLog log;
    PipeLimits limits;
    std::unique_ptr<QObject> m_context;
    std::unique_ptr<MainThreadInvoker> m_invoker;
    std::vector<std::unique_ptr<Side>> m_sides;
    std::unique_ptr<test::LeakGuard> m_guard;
};

using Events = std::vector<std::string>;

bool OnBoard(const Delivery& d)
{
    return d.x >= 0 && d.x < 20 && d.y >= 0 && d.y < 20;
}

TEST_F(PipePlayerTest, PlaysMovesAndChargesTheStartToGameTime)
{
    Side& side = MakeSide();
    {
        ScopedEnv delay("KORVANE_TEST_START_DELAY_MS", "500");
        ASSERT_TRUE(Start(side, "pbrain-test-instant"));
    }
    EXPECT_GE(side.player->GetTimeUsed(), 500);
    EXPECT_EQ(side.player->GetErrorText(), "");
    const Delivery first = Play(side, -1, -1);
    ASSERT_TRUE(first.arrived);
    EXPECT_TRUE(OnBoard(first));
    const std::pair<int, int> opponent[] = { { 0, 0 }, { 19, 19 }, { 0, 19 } };
    for (auto [x, y] : opponent) {
        const Delivery next = Play(side, x, y);
        ASSERT_TRUE(next.arrived);
        EXPECT_TRUE(OnBoard(next));
    }
    EXPECT_EQ(std::count(side.events->begin(), side.events->end(), "timeout"), 0);
    EXPECT_FALSE(side.player->IsBusy());
    EXPECT_FALSE(side.player->StopBrain());
    EXPECT_EQ(side.player->QueryMemory(), 0u);
}

TEST_F(PipePlayerTest, FirstRequestSendsTheBoardAndLaterOnesTheOpponentsMove)
{
    Side& side = MakeSide(1000, std::vector<std::string> { "A", "B", "10,10,300", "11,11,250" });
    side.player->SetGameLimit(60000);
    ASSERT_TRUE(StartScripted(side, { "OK\\r\\n", "1,1\\r\\n", "2,2\\r\\n", "3,3\\r\\n" }));
    const std::int32_t startCost = side.player->GetTimeUsed();
    const Delivery first = Play(side, 9, 9);
    const std::int32_t afterFirst = side.player->GetTimeUsed();
    const Delivery second = Play(side, 5, 6);
    EXPECT_EQ(first.x, 1);
    EXPECT_EQ(second.x, 2);
    side.player->SetGameLimit(1);
    Play(side, 7, 7);

    std::vector<std::string> lines = Received();
    ASSERT_EQ(lines.size(), 6u + 9u);
    lines.erase(lines.begin(), lines.begin() + 6);
    auto timeLeft = [](const std::string& line) {
        return std::stoi(line.substr(std::string("INFO time_left ").size()));
    };
    EXPECT_LE(timeLeft(lines[0]), 60000 - startCost);
    EXPECT_GE(timeLeft(lines[0]), 60000 - startCost - 1000);
    EXPECT_LE(timeLeft(lines[5]), 60000 - afterFirst);
    EXPECT_GE(timeLeft(lines[5]), 60000 - afterFirst - 1000);
    lines[0] = lines[5] = "INFO time_left";
    const Events expected { "INFO time_left", "BOARD\r", "10,10,1\r", "11,11,2\r", "DONE\r",
        "INFO time_left", "TURN 5,6\r", "INFO time_left 1\r", "TURN 7,7\r" };
    EXPECT_EQ(lines, expected);
}

TEST_F(PipePlayerTest, BrainOutOfTimeIsStoppedAtMoveLimitPlusTolerance)
{
    // A brain that keeps talking is stopped at the same moment as a silent one.
    for (const char* name : { "pbrain-test-hang", "pbrain-test-message-flood" }) {
        SCOPED_TRACE(name);
        Side& side = MakeSide(200);
        side.player->SetMoveLimit(300);
        ASSERT_TRUE(Start(side, name));
        const Delivery delivery = Play(side, -1, -1);
        ASSERT_TRUE(delivery.arrived);
        EXPECT_EQ(*side.events, (Events { "timeout", "move -1,-1" }));
        EXPECT_GE(delivery.took, 500ms);
        EXPECT_LT(delivery.took, 10s);
        EXPECT_EQ(side.player->QueryMemory(), 0u) << "the brain is still there";
    }
}

// A crash, an answer that is not a move and an endless line are the brain's errors, not
// time-outs: the failed move comes alone, with the reason.
TEST_F(PipePlayerTest, BrainThatFailsByItselfDeliversAFailedMoveAndNoTimeout)
{
    ProcessMemory before;
    ASSERT_TRUE(QueryProcessMemory(getpid(), before));
    for (const char* name : { "pbrain-test-crash", "pbrain-test-garbage", "pbrain-test-flood" }) {
        SCOPED_TRACE(name);
        Side& side = MakeSide();
        side.player->SetMoveLimit(60000);
        ASSERT_TRUE(Start(side, name));
        // Well before the move limit: the failure is the brain's, not the clock's.
        const Delivery delivery = Play(side, -1, -1, 30000);
        ASSERT_TRUE(delivery.arrived);
        EXPECT_EQ(*side.events, (Events { "move -1,-1" }));
        EXPECT_FALSE(side.player->GetErrorText().empty());
    }
    // The flooding brain's endless line was given up at its cap, not held.
    ProcessMemory after;
    ASSERT_TRUE(QueryProcessMemory(getpid(), after));
    EXPECT_LT(after.currentBytes, before.currentBytes + 64 * 1024 * 1024);
}

TEST_F(PipePlayerTest, SecondBrainFailingToStartLeavesTheFirstAlone)
{
    Side& first = MakeSide();
    Side& second = MakeSide();
    ASSERT_TRUE(Start(first, "pbrain-test-instant"));
    EXPECT_FALSE(Start(second, "pbrain-test-refuse-start"));
    EXPECT_EQ(second.player->GetErrorText(), "Brain error at start: \"ERROR no\"");
    EXPECT_EQ(first.player->GetErrorText(), "");

    const Delivery move = Play(first, -1, -1);
    ASSERT_TRUE(move.arrived);
    EXPECT_TRUE(OnBoard(move));
    EXPECT_EQ(first.events->size(), 1u);
    // Without a brain the request fails at once; there is no brain to blame for a timeout.
    const Delivery none = Play(second, move.x, move.y);
    ASSERT_TRUE(none.arrived);
    EXPECT_EQ(*second.events, (Events { "move -1,-1" }));
}

TEST_F(PipePlayerTest, StartThatIsNeverAnsweredMakesTheFirstMoveTheNoMove)
{
    limits.moveTimeMs = 300;
    Side& side = MakeSide(200);
    WriteScript({});
    Link("pbrain-scripted", "fixture-scripted_brain");
    EXPECT_TRUE(side.player->StartBrain("pbrain-scripted"));
    // Asked for at once: the request waits for the start, which gives up at its own deadline.
    const Delivery move = Play(side, -1, -1);
    ASSERT_TRUE(move.arrived);
    EXPECT_EQ(*side.events, (Events { "move -1,-1" }));
    EXPECT_EQ(side.player->GetErrorText(), "Brain error at start: no answer within 500 ms");
    EXPECT_GE(side.player->GetTimeUsed(), 500);
    EXPECT_LT(side.player->GetTimeUsed(), 10000);
    EXPECT_EQ(test::ProcessesIn(m_home.path()), 0);
}

TEST_F(PipePlayerTest, SlowStartRunsOnThePlayersThreadBeforeTheFirstMove)
{
    // The start outlasts move limit + tolerance: the clock, checking all along, must neither
    // count it as the move nor stop the brain for it.
    constexpr int startDelayMs = 2000;
    ScopedEnv delay("KORVANE_TEST_START_DELAY_MS", std::to_string(startDelayMs));
    limits.moveTimeMs = 60000;
    Link("pbrain-test-instant");
    for (const bool forced : { false, true }) {
        SCOPED_TRACE(forced ? "forced opening move" : "brain's move");
        Side& side = MakeSide(0);
        side.player->SetMoveLimit(800);
        const double before = HPNow();
        EXPECT_TRUE(side.player->StartBrain("pbrain-test-instant"));
        // The brain cannot have answered yet; StartBrain did not wait for it.
        EXPECT_TRUE(side.player->IsStarting());
        EXPECT_TRUE(side.events->empty());

        const Delivery first = forced ? Play(side, -1, -1, 20000, std::pair { 7, 7 })
                                      : Play(side, -1, -1);
        ASSERT_TRUE(first.arrived);
        EXPECT_FALSE(side.player->IsStarting());
        EXPECT_EQ(side.player->GetErrorText(), "");
        // The think began once the brain had answered, and the start is in the game time.
        EXPECT_GE(DaysToMs(side.player->GetThinkStart() - before), startDelayMs);
        EXPECT_GE(side.player->GetTimeUsed(), startDelayMs);
        if (forced)
            EXPECT_EQ(*side.events, (Events { "move 7,7" }));
        else
            EXPECT_TRUE(OnBoard(first)) << first.x << "," << first.y;
        // The brain is there and answers the next move.
        const Delivery second = Play(side, 9, 9);
        ASSERT_TRUE(second.arrived);
        EXPECT_TRUE(OnBoard(second)) << second.x << "," << second.y;
        EXPECT_EQ(std::count(side.events->begin(), side.events->end(), "timeout"), 0);
    }
}

TEST_F(PipePlayerTest, ReleaseDuringASlowStartEndsItAndLeavesNoBrain)
{
    // The brain would keep the start waiting for a minute.
    ScopedEnv delay("KORVANE_TEST_START_DELAY_MS", "60000");
    limits.moveTimeMs = 60000;
    Link("pbrain-test-instant");
    enum class Release { Controller, TerminateOnly, LastCopy };
    for (const Release how : { Release::Controller, Release::TerminateOnly, Release::LastCopy }) {
        SCOPED_TRACE(int(how));
        Side& side = MakeSide();
        side.player->StartBrain("pbrain-test-instant");
        side.player->RequestMove();
        ASSERT_TRUE(test::WaitUntil([&] { return test::ProcessesIn(m_home.path()) == 1; }, 10000));
        ASSERT_TRUE(side.player->IsStarting());

        const auto released = Clock::now();
        if (how == Release::Controller) {
            side.player->StopBrain();
            side.player->KillBrain(false);
        }
        if (how != Release::LastCopy) {
            side.player->Terminate();
            EXPECT_TRUE(test::WaitUntil([&] { return side.player->Finished(); }, 20000));
            side.player->Join();
        }
        side.player.reset();
        EXPECT_LT(Clock::now() - released, 20s) << "the start was not given up";
        EXPECT_EQ(test::ProcessesIn(m_home.path()), 0);
        test::PumpEvents(20);
        EXPECT_TRUE(side.events->empty()) << side.events->front();
    }
}

TEST_F(PipePlayerTest, QueryMemoryReadsTheBrainProcess)
{
    ScopedEnv size("KORVANE_TEST_MEMHOG_MB", "24");
    Side& side = MakeSide();
    ASSERT_TRUE(Start(side, "pbrain-test-memhog"));
    ASSERT_TRUE(Play(side, -1, -1).arrived);
    const std::uint32_t peak = side.player->QueryMemory();
    EXPECT_GE(peak, 24u * 1024 * 1024);
    EXPECT_EQ(side.player->PeakMemory(), peak);
    EXPECT_LE(side.player->CurrentMemory(), peak);
    side.player->StopBrain();
    EXPECT_EQ(side.player->QueryMemory(), 0u);
    EXPECT_EQ(side.player->PeakMemory(), peak);
}

// The main thread takes a plain answer as the brain writes it: in pieces, after MESSAGE and DEBUG
// lines and empty lines. An answer that is no move goes to the player's thread, which fails the
// move with its reason, as it does for every other request.
TEST_F(PipePlayerTest, AnswersInPiecesAmongMessagesAndOneThatIsNoMove)
{
    Side& side = MakeSide();
    ASSERT_TRUE(StartScripted(side,
        { "OK\\r\\n", "MESSAGE half\\p way\\r\\n4,\\p5\\r\\n", "DEBUG x\\r\\n\\r\\n\\n6,7\\r\\n",
            "ERR\\pOR nope\\r\\n8,8\\r\\n" }));
    for (int move = 0; move < 3; ++move)
        ASSERT_TRUE(Play(side, move, move).arrived);
    EXPECT_EQ(*side.events, (Events { "move 4,5", "move 6,7", "move -1,-1" }));
    EXPECT_NE(side.player->GetErrorText().find("\"ERROR nope\" is not a move"), std::string::npos)
        << side.player->GetErrorText();
    const std::vector<std::string> queued = log.TakeQueued();
    EXPECT_EQ(std::count(queued.begin(), queued.end(), HeaderLine("pbrain-scripted", "half way")), 1);
}

// The controller lets a player go inside the callback of its last move (a game's end); the
// player goes once that callback has returned, whichever thread read the move.
TEST_F(PipePlayerTest, PlayerLetGoInsideItsMoveCallback)
{
    for (int round = 0; round < 20; ++round) {
        Side& side = MakeSide();
        ASSERT_TRUE(Start(side, "pbrain-test-instant"));
        ASSERT_TRUE(Play(side, -1, -1).arrived);
        bool delivered = false;
        side.player->OnMove = [&side, &delivered](int, int) {
            delivered = true;
            side.player.reset();
        };
        side.player->SetOpponentMove(5, 5);
        side.player->RequestMove();
        ASSERT_TRUE(test::WaitUntil([&] { return delivered; }, 20000));
        EXPECT_FALSE(side.player);
    }
}

TEST_F(PipePlayerTest, PlayerReleasedWhileItsBrainThinks)
{
    Side& side = MakeSide();
    ASSERT_TRUE(Start(side, "pbrain-test-hang"));
    const std::int32_t startCost = side.player->GetTimeUsed();
    side.player->SetOpponentMove(-1, -1);
    side.player->RequestMove();
    ASSERT_TRUE(
        test::WaitUntil([&] { return side.player->GetTimeUsed() > startCost + 100; }, 10000));
    m_invoker->Shutdown();
    side.player.reset();
    EXPECT_TRUE(side.events->empty());
}

} // namespace
} // namespace korvane
