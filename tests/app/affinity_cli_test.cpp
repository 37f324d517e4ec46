// --affinity: each game played at once keeps to a CPU of its own, with its brains.
#include "platform/cpu_affinity.h"
#include "platform/text_file.h"
#include "support/cli_process.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <string>

namespace korvane::test {
namespace {

// The lines the test brains appended to the CPU log: the CPUs each could run on.
std::multiset<std::string> CpuLines(const std::string& path)
{
    std::multiset<std::string> lines;
    std::istringstream in(ReadBytes(path));
    for (std::string line; std::getline(in, line);)
        lines.insert(line);
    return lines;
}

// The organiser and its brains keep to the first CPU the run may use, its client and the
// client's brains to the next; without the option every brain may use them all.
TEST(AffinityCliTest, EachGameAtOnceKeepsToACpuOfItsOwnWithItsBrains)
{
    const std::vector<int> cpus = AllowedCpus();
    if (cpus.size() < 2)
        GTEST_SKIP() << "this machine lets the tests use one CPU only";
    TempDir home;
    ScopedEnv delay("KORVANE_TEST_DELAY_MS", "3");
    ScopedEnv log("KORVANE_TEST_CPU_LOG", home.file("cpus.txt"));
    const QStringList match { "tournament", "--brains", "pbrain-test-slow,pbrain-test-slow", "--games", "12",
        "--parallel", "2", "--no-paint" };

    const CliResult kept = RunCli(match + QStringList { "--affinity", "--dir", "Kept" }, home.path());
    ASSERT_EQ(kept.exitCode, 0) << kept.err;
    EXPECT_NE(kept.out.find("tournament finished: 12 games"), std::string::npos) << kept.out;
    const std::multiset<std::string> keptLines = CpuLines(home.file("cpus.txt"));
    EXPECT_EQ(std::set<std::string>(keptLines.begin(), keptLines.end()),
        (std::set<std::string> { std::to_string(cpus[0]), std::to_string(cpus[1]) }))
        << "every brain on one CPU, the organiser's and the client's on CPUs of their own";

    std::string all;
    for (const int cpu : cpus)
        all += (all.empty() ? "" : ",") + std::to_string(cpu);
    ASSERT_TRUE(RemoveFile(home.file("cpus.txt")));
    const CliResult free = RunCli(match + QStringList { "--dir", "Free" }, home.path());
    ASSERT_EQ(free.exitCode, 0) << free.err;
    const std::multiset<std::string> freeLines = CpuLines(home.file("cpus.txt"));
    EXPECT_EQ(std::set<std::string>(freeLines.begin(), freeLines.end()), std::set<std::string> { all });
}

} // namespace
} // namespace korvane::test
