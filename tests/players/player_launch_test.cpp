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

namespace korvane {
namespace {

namespace fs = std::filesystem;

// A person's player that says when it is gone.
class TrackedHuman : public TGomoPlayer_Homo {
public:
    explicit TrackedHuman(std::shared_ptr<std::atomic<bool>> destroyed)
        : TGomoPlayer_Homo(0, false, PlayerEnvironment {})
        , m_destroyed(std::move(destroyed))
    {
    }
    ~TrackedHuman() override { *m_destroyed = true; }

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
    const std::pair<const char*, std::function<std::shared_ptr<TGomoPlayer>()>> launches[] = {
        { "pipe", [&] { return LaunchPlayer<TGomoPlayer_Pipe>(0, std::nullopt, false, Environment()); } },
        { "pipe starting",
            [&] {
                auto player = LaunchPlayer<TGomoPlayer_Pipe>(0, std::nullopt, false, Environment());
                player->StartBrain("pbrain-mute");
                return player;
            } },
        { "file", [&] { return LaunchPlayer<TGomoPlayer_File>(0, false, Environment(), ""); } },
        { "human", [&] { return LaunchPlayer<TGomoPlayer_Homo>(0, false, Environment()); } },
    };
    for (const auto& [name, launch] : launches) {
        SCOPED_TRACE(name);
        std::shared_ptr<TGomoPlayer> player = launch();
        bool called = false;
        player->OnMove = [&](int, int) { called = true; };
        player->OnTimeout = [&] { called = true; };
        player.reset();
        test::PumpEvents(20);
        EXPECT_FALSE(called);
    }
}

TEST_F(PlayerLaunchTest, LastCopyLetGoInItsOwnCallbackIsFreedByItsThread)
{
    // Without a hand-over the callbacks run on the player's thread, which cannot join itself.
    auto destroyed = std::make_shared<std::atomic<bool>>(false);
    auto holder = std::make_shared<std::shared_ptr<TrackedHuman>>(LaunchPlayer<TrackedHuman>(destroyed));
    TrackedHuman* human = holder->get();
    human->OnMove = [holder](int, int) { holder->reset(); };
    human->RequestMove();
    ASSERT_TRUE(test::WaitUntil([&] { return human->WaitingForClick(); }, 5000));
    human->HumanMove(4, 4);
    EXPECT_TRUE(test::WaitUntil([&] { return destroyed->load(); }, 10000));
}

} // namespace
} // namespace korvane
