// Each game played at once keeps to a CPU of its own, with its brains: asked for, or by default
// when the games at once are as many as the CPUs.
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

std::string CpuList(const std::vector<int>& cpus)
{
    std::string all;
    for (const int cpu : cpus)
        all += (all.empty() ? "" : ",") + std::to_string(cpu);
    return all;
}

// The organiser and its brains keep to the first CPU the run may use, its client and the
// client's brains to the next: asked for by --affinity, and by default when the run may use as
// many CPUs as it plays games at once. --no-affinity lets every brain use them all.
TEST(AffinityCliTest, EachGameAtOnceKeepsToACpuOfItsOwnWithItsBrains)
{
    std::vector<int> cpus = AllowedCpus();
    if (cpus.size() < 2)
        GTEST_SKIP() << "this machine lets the tests use one CPU only";
    TempDir home;
    ScopedEnv delay("KORVANE_TEST_DELAY_MS", "3");
    ScopedEnv log("KORVANE_TEST_CPU_LOG", home.file("cpus.txt"));
    const QStringList match { "tournament", "--brains", "pbrain-test-slow,pbrain-test-slow", "--games", "12",
        "--parallel", "2", "--no-paint" };
    const auto cpusUsed = [&](const QStringList& options, const char* folder) {
        RemoveFile(home.file("cpus.txt"));
        const CliResult run = RunCli(match + options + QStringList { "--dir", folder }, home.path());
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE(run.out.find("tournament finished: 12 games"), std::string::npos) << run.out;
        const std::multiset<std::string> lines = CpuLines(home.file("cpus.txt"));
        return std::set<std::string>(lines.begin(), lines.end());
    };
    const std::set<std::string> pinned { std::to_string(cpus[0]), std::to_string(cpus[1]) };

    EXPECT_EQ(cpusUsed({ "--affinity" }, "Kept"), pinned)
        << "every brain on one CPU, the organiser's and the client's on CPUs of their own";
    EXPECT_EQ(cpusUsed({ "--no-affinity" }, "Free"), std::set<std::string> { CpuList(cpus) });

    // Two games at once on a machine of two CPUs keep to them without being asked.
    cpus.resize(2);
    ASSERT_TRUE(KeepProcessOnCpus(cpus));
    EXPECT_EQ(cpusUsed({}, "Default"), pinned);
    EXPECT_EQ(cpusUsed({ "--no-affinity" }, "FreeOnTwo"), std::set<std::string> { CpuList(cpus) });
}

} // namespace
} // namespace korvane::test
