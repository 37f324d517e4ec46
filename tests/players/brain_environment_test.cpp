// Secrets stay with the organiser: what a brain may inherit of its environment, and a real pipe
// brain that dumps its environment finds none of the organiser's secrets in it, but everything
// it needs to run. File brains are proved in file_player_test, Windows brains in
// wine_brain_test.

#include "platform/brain_environment.h"
#include "platform/process_tree.h"
#include "players/brain_channel.h"
#include "support/secret_environment.h"
#include "support/test_support.h"

#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace korvane {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

TEST(BrainEnvironment, SecretsAreWithheldAndWhatProgramsNeedPasses)
{
    struct Case {
        const char* entry;
        bool inherited;
    };
    for (const Case& c : {
             Case { "KORVANE_FTP_PASSWORD=x", false },
             Case { "KORVANE_LINK_SECRET=x", false },
             Case { "KORVANE_ANYTHING_NEW=x", false },
             Case { "KORVANE_PROCESS_TAG=123", false }, // the organiser sets each child's own
             Case { "KORVANE_TEST_SEED=5", true },
             Case { "http_proxy=http://u:p@h", false },
             Case { "HTTPS_PROXY=x", false },
             Case { "all_proxy=x", false },
             Case { "no_proxy=localhost", false },
             Case { "NETRC=/x", false },
             Case { "CURL_HOME=/x", false },
             Case { "SSLKEYLOGFILE=/x", false },
             Case { "SSH_AUTH_SOCK=/x", false },
             Case { "MYSQL_PASSWORD=x", false },
             Case { "GITHUB_TOKEN=x", false },
             Case { "aws_secret_access_key=x", false },
             Case { "PATH=/usr/bin", true },
             Case { "HOME=/home/u", true },
             Case { "LANG=cs_CZ.UTF-8", true },
             Case { "WINEPREFIX=/p", true },
             Case { "WINEDEBUG=-all", true },
             Case { "DISPLAY=:0", true },
             Case { "KORVANE", true }, // no prefix of ours without its underscore
             Case { "=x", false },
         }) {
        SCOPED_TRACE(c.entry);
        EXPECT_EQ(BrainMayInherit(c.entry), c.inherited);
    }
    char a[] = "PATH=/bin";
    char b[] = "KORVANE_FTP_PASSWORD=x";
    char c[] = "HOME=/h";
    char* block[] = { a, b, c, nullptr };
    EXPECT_EQ(BrainEnvironment(block), (std::vector<std::string> { "PATH=/bin", "HOME=/h" }));
}

TEST(BrainEnvironment, APipeBrainThatDumpsItsEnvironmentFindsNoSecret)
{
    test::SecretEnvironment secrets;
    test::ScopedEnv knob("KORVANE_TEST_SEED", "17");
    test::TempDir home;
    // A wrapper as some brains come: it dumps its environment and becomes the real brain.
    {
        std::ofstream script(home.file("pbrain-dump"));
        script << "#!/bin/sh\nenv > environment.txt\nexec '" << test::BinDir()
               << "/pbrain-test-instant'\n";
    }
    fs::permissions(home.file("pbrain-dump"), fs::perms::owner_all, fs::perm_options::add);
    BrainStartOptions options;
    options.homeDir = home.path();
    options.limits.moveTimeMs = 10000;
    options.tolerance = 1000;
    std::string error;
    auto channel = StartBrainProcess("pbrain-dump", options, error);
    ASSERT_NE(channel, nullptr) << error;
    int x = -1, y = -1;
    EXPECT_TRUE(AskBrainForMove(channel.get(), x, y, 20000, false, nullptr));
    const std::string dump = test::ReadBytes(home.file("environment.txt"));
    const std::string running = test::EnvironmentOfProcess(channel->process->Pid());
    StopBrainProcess(*channel);

    ASSERT_THAT(dump, HasSubstr("PATH="));
    EXPECT_THAT(secrets.SecretsIn(dump), ::testing::IsEmpty());
    EXPECT_THAT(secrets.SecretsIn(running), ::testing::IsEmpty());
    EXPECT_THAT(dump, HasSubstr("HOME="));
    EXPECT_THAT(dump, HasSubstr("KORVANE_TEST_SEED=17"));
    EXPECT_THAT(dump, HasSubstr(std::string(ProcessTagVariable) + "=" + channel->process->Tag()));
}

} // namespace
} // namespace korvane
