#include "core/main_thread_invoker.h"
#include "players/file_player.h"
#include "players/human_player.h"
#include "players/pipe_player.h"
#include "support/leak_guard.h"
#include "support/test_support.h"

#include <QObject>
#include <atomic>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <utility>

namespace korvane {
namespace {

namespace fs = std::filesystem;

// A player that says when it is gone.
template <class Base>
class Tracked : public Base {
public:
    template <class... Args>
    explicit Tracked(std::shared_ptr<std::atomic<bool>> destroyed, Args&&... args)
        : Base(std::forward<Args>(args)...)
        , m_destroyed(std::move(destroyed))
    {
    }
    ~Tracked() override { *m_destroyed = true; }

private:
    std::shared_ptr<std::atomic<bool>> m_destroyed;
};

class PlayerLaunchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::EnsureQtApp();
        m_context = std::make_unique<QObject>();
        m_invoker = std::make_unique<MainThreadInvoker>(m_context.get());
        m_guard = std::make_unique<test::LeakGuard>();
    }

    void TearDown() override
    {
        m_invoker->Shutdown();
        m_guard->Check();
    }

    PlayerEnvironment Environment()
    {
        PlayerEnvironment environment;
        environment.invoker = m_invoker.get();
        environment.homeDir = m_home.path();
        return environment;
    }

    test::TempDir m_home;
    std::unique_ptr<QObject> m_context;
    std::unique_ptr<MainThreadInvoker> m_invoker;
    std::unique_ptr<test::LeakGuard> m_guard;
};

TEST_F(PlayerLaunchTest, PlayerLetGoRightAfterItsLaunchEndsItsThread)
{
    // A brain that never answers its start: the start may be anywhere between asked for and
    // waiting for the brain when the player goes.
    fs::create_symlink(test::BinDir() + "/fixture-scripted_brain", m_home.file("pbrain-mute"));
    const std::pair<const char*, std::function<std::shared_ptr<Player>()>> launches[] = {
        { "pipe", [&] { return LaunchPlayer<PipePlayer>(0, std::nullopt, false, Environment()); } },
        { "pipe starting",
            [&] {
                auto player = LaunchPlayer<PipePlayer>(0, std::nullopt, false, Environment());
                player->StartBrain("pbrain-mute");
                return player;
            } },
        { "file", [&] { return LaunchPlayer<FilePlayer>(0, false, Environment(), ""); } },
        { "human", [&] { return LaunchPlayer<HumanPlayer>(0, false, Environment()); } },
    };
    for (const auto& [name, launch] : launches) {
        SCOPED_TRACE(name);
        std::shared_ptr<Player> player = launch();
        bool called = false;
        player->OnMove = [&](int, int) { called = true; };
        player->OnTimeout = [&] { called = true; };
        player.reset();
        test::PumpEvents(20);
        EXPECT_FALSE(called);
    }
}

TEST_F(PlayerLaunchTest, LastCopyLetGoInsideItsOwnCallbackIsFreedByItsThread)
{
    // The owner of a game's players may go when the game ends, inside the very callback that
    // ended it: the thread cannot be joined there, neither from itself nor from the main thread
    // it is waiting for.
    for (const bool handOver : { false, true }) {
        SCOPED_TRACE(handOver ? "move handed over to the main thread" : "move on the player's thread");
        PlayerEnvironment environment = Environment();
        if (!handOver)
            environment.invoker = nullptr;
        auto destroyed = std::make_shared<std::atomic<bool>>(false);
        auto owner = std::make_shared<std::shared_ptr<HumanPlayer>>(
            LaunchPlayer<Tracked<HumanPlayer>>(destroyed, 0, false, environment));
        HumanPlayer* human = owner->get();
        human->OnMove = [owner](int, int) { owner->reset(); };
        human->RequestMove();
        ASSERT_TRUE(test::WaitUntil([&] { return human->WaitingForClick(); }, 5000));
        human->HumanMove(4, 4);
        EXPECT_TRUE(test::WaitUntil([&] { return destroyed->load(); }, 10000));
    }
}

TEST_F(PlayerLaunchTest, LastCopyLetGoInsideTheTimeCheckIsFreedByItsThread)
{
    // The time check calls OnTimeout on the main thread under the player's lock while the
    // player's thread is still blocked on its brain.
    fs::create_symlink(test::BinDir() + "/pbrain-test-hang", m_home.file("pbrain-test-hang"));
    auto destroyed = std::make_shared<std::atomic<bool>>(false);
    auto owner = std::make_shared<std::shared_ptr<PipePlayer>>(
        LaunchPlayer<Tracked<PipePlayer>>(destroyed, 0, std::nullopt, false, Environment()));
    PipePlayer* player = owner->get();
    auto timedOut = std::make_shared<bool>(false);
    player->OnTimeout = [owner, timedOut] {
        *timedOut = true;
        owner->reset();
    };
    player->SetMoveLimit(100);
    player->StartBrain("pbrain-test-hang");
    player->RequestMove();
    EXPECT_TRUE(test::WaitUntil(
        [&] {
            if (!*timedOut)
                player->ExternalCheckTO();
            return destroyed->load();
        },
        20000));
    EXPECT_TRUE(*timedOut);
}

} // namespace
} // namespace korvane
