// Windows brains through real wine, from a prefix of their own made for this program.
#include "platform/command_line.h"
#include "platform/process.h"
#include "platform/process_tree.h"
#include "players/brain_channel.h"
#include "support/secret_environment.h"
#include "support/test_support.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <set>

namespace korvane {
namespace {

namespace fs = std::filesystem;

const std::string PipeBrain = "pbrain-win.exe";

// Processes that carry a tag in their environment (those a brain started carry its tag).
std::set<int> ProcessesTagged(const std::string& tag)
{
    const std::string wanted = std::string(ProcessTagVariable) + "=" + tag;
    std::set<int> pids;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        std::ifstream environ(entry.path() / "environ", std::ios::binary);
        std::string variable;
        while (std::getline(environ, variable, '\0'))
            if (variable == wanted)
                pids.insert(std::atoi(entry.path().filename().c_str()));
    }
    return pids;
}

// One wine prefix for all tests: a new one takes from seconds to a minute to make.
class WineBrainTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_prefix = std::make_unique<test::TempDir>();
        s_env = std::make_unique<test::ScopedEnv>("WINEPREFIX", s_prefix->file("wine"));
    }
    static void TearDownTestSuite()
    {
        // The server and wine's own processes are the organiser's helpers: they outlive every
        // brain, and go when the server is told to.
        ProcessOptions quiet;
        quiet.nullStdio = true;
        quiet.helper = true;
        if (auto stop = ChildProcess::Start({ "wineserver", "-k" }, quiet, nullptr))
            stop->WaitForExit(20000);
        test::WaitUntil([] { return ProcessesTagged(HelperTag).empty(); }, 20000);
        ReapAdoptedZombies();
        s_env.reset();
        s_prefix.reset();
    }
    void SetUp() override
    {
        if (ResolveExecutable("wine", {}).empty() || !fs::exists(test::BinDir() + "/" + PipeBrain))
            GTEST_SKIP() << "wine or the Windows test brains are not installed";
        // Copied without its execute bit, as Windows programs often come.
        fs::copy_file(test::BinDir() + "/" + PipeBrain, m_home.file(PipeBrain));
        fs::permissions(m_home.file(PipeBrain), fs::perms::owner_read | fs::perms::owner_write);
        options.homeDir = m_home.path();
        options.windowsRunner = "wine";
        options.limits.moveTimeMs = 30000;
        options.tolerance = 1000;
        options.stderrSink = [this](std::string_view line) { stderrLines.emplace_back(line); };
    }

    bool AskMove(BrainChannel& channel)
    {
        int x = -1, y = -1;
        return AskBrainForMove(&channel, x, y, 60000, false, nullptr) && x >= 0 && y >= 0 && x < 20
            && y < 20;
    }

    static inline std::unique_ptr<test::TempDir> s_prefix;
    static inline std::unique_ptr<test::ScopedEnv> s_env;
    test::TempDir m_home;
    BrainStartOptions options;
    std::vector<std::string> stderrLines;
    std::string lastError;
};

TEST_F(WineBrainTest, WindowsBrainPlaysFromANewPrefixAndLeavesNothingBehind)
{
    auto channel = StartBrainProcess(PipeBrain, options, lastError);
    ASSERT_NE(channel, nullptr) << lastError;
    const std::string tag = channel->process->Tag();
    EXPECT_TRUE(AskMove(*channel));
    EXPECT_FALSE(ProcessesTagged(tag).empty());
    StopBrainProcess(*channel);
    EXPECT_TRUE(test::WaitUntil([&] { return ProcessesTagged(tag).empty(); }, 10000))
        << ProcessesTagged(tag).size() << " processes of the brain are left";
    EXPECT_FALSE(ProcessesTagged(HelperTag).empty()) << "wine's server was stopped with the brain";
    for (const std::string& line : stderrLines)
        EXPECT_EQ(line.find("fixme:"), std::string::npos) << "wine's debug output is on: " << line;

    // Stopping a brain at once, the moment it answered its start, leaves wine as it was: the
    // next start is as quick as ever.
    for (int round = 0; round < 2; ++round) {
        const auto began = std::chrono::steady_clock::now();
        auto next = StartBrainProcess(PipeBrain, options, lastError);
        ASSERT_NE(next, nullptr) << lastError;
        EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(20));
        const std::string nextTag = next->process->Tag();
        StopBrainProcess(*next);
        EXPECT_TRUE(test::WaitUntil([&] { return ProcessesTagged(nextTag).empty(); }, 10000));
    }
}

TEST_F(WineBrainTest, NoSecretReachesAWindowsBrainOrWhatItStarts)
{
    test::SecretEnvironment secrets;
    auto channel = StartBrainProcess(PipeBrain, options, lastError);
    ASSERT_NE(channel, nullptr) << lastError;
    EXPECT_TRUE(AskMove(*channel));
    const std::set<int> brain = ProcessesTagged(channel->process->Tag());
    EXPECT_FALSE(brain.empty());
    for (int pid : brain) {
        const std::string environment = test::EnvironmentOfProcess(pid);
        EXPECT_NE(environment.find("WINEPREFIX="), std::string::npos) << pid;
        EXPECT_TRUE(secrets.SecretsIn(environment).empty()) << pid;
    }
    StopBrainProcess(*channel);
}

} // namespace
} // namespace korvane
