// Link clients started by Slurm: a server submits an array job of clients to this machine's
// single-node cluster (scripts/start-slurm.sh), follows it, names the tasks that end badly,
// deals their pairs again and cancels what is left at the end.

#include "net/slurm_clients.h"
#include "platform/text_file.h"
#include "support/cli_process.h"
#include "support/test_support.h"

#include <QProcess>
#include <QTcpServer>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <thread>
#include <utility>
#include <csignal>

using namespace korvane;
using namespace korvane::test;

namespace {

const QString Brains = "pbrain-test-slow,pbrain-test-instant,pbrain-korvane,pbrain-test-occupied";

// A node that finishes the jobs of another test reads "comp" for a moment: it is asked again.
bool SlurmAnswers()
{
    for (int attempt = 0; attempt < 30; ++attempt) {
        const auto state = RunSlurmCommand("sinfo", { "--noheader", "--format=%t" }, 10000);
        if (!state)
            return false;
        for (const char* up : { "idle", "mix", "alloc" })
            if (state->find(up) != std::string::npos)
                return true;
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    return false;
}

int FreePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

int RecordCount(const std::string& folder)
{
    int records = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        records += entry.path().extension() == ".rec";
    return records;
}

class SlurmCliTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureQtApp();
        // The clients read the secret from the file the shared settings name.
        std::ofstream(home.file("link.secret")) << "0123456789abcdef0123456789abcdef\n";
        std::filesystem::permissions(home.file("link.secret"), std::filesystem::perms::owner_read
                | std::filesystem::perms::owner_write);
        std::ofstream(home.file("Brondel.cfg")) << "[General]\nLinkSecret=link.secret\n";
    }
    // Skips from the test's own body: a skip inside a helper would return to the test, not end it.
    static constexpr const char* NoCluster = "no Slurm cluster answers on this machine: run scripts/start-slurm.sh as root";
    QStringList ServerArgs(int clients, const QString& dir, const QStringList& more = {})
    {
        return QStringList { "server", "--slurm", QString::number(clients), "--ip", "127.0.0.1", "--port",
                   QString::number(FreePort()), "--dir", dir, "--brains", Brains, "--games", "2" }
            + more;
    }
    // A server of two cluster clients beside the test; the slow brain takes slowMs a move.
    void StartServer(QProcess& server, int slowMs, const QString& dir)
    {
        StartCli(server, slowMs, ServerArgs(2, dir));
    }
    // korvane-cli with these arguments in the test's home folder; the slow brain takes slowMs a move.
    void StartCli(QProcess& cli, int slowMs, const QStringList& args)
    {
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert("PATH", QString::fromStdString(BinDir()) + ":" + environment.value("PATH"));
        environment.insert("KORVANE_TEST_DELAY_MS", QString::number(slowMs));
        cli.setProcessEnvironment(environment);
        cli.setStandardInputFile(QProcess::nullDevice());
        cli.start(QString::fromStdString(BinDir() + "/korvane-cli"),
            QStringList { "--home", QString::fromStdString(home.path()) } + args);
    }
    // The server's job and the task whose client holds work of the tournament, once one does
    // (within two minutes); the task is -1 when none did. The server's standard error is added to err.
    std::pair<std::string, int> WaitForTaskHoldingWork(QProcess& server, const std::string& folder, std::string& err)
    {
        std::string job;
        int task = -1;
        WaitUntil(
            [&] {
                err += server.readAllStandardError().toStdString();
                job = JobIdIn(err);
                task = TaskHoldingWork(folder, job);
                return task >= 0;
            },
            120000);
        return { job, task };
    }
    // The task of the job whose client holds work of the tournament now; -1 for none.
    int TaskHoldingWork(const std::string& folder, const std::string& job)
    {
        for (int k = 0; k < 2 && !job.empty(); ++k)
            if (ReadBytes(home.file(folder + "/slurm/task-" + std::to_string(k) + ".log")).find("link: Rcv ")
                != std::string::npos)
                return k;
        return -1;
    }
    // Cancelled tasks leave the queue within moments, once Slurm has ended their processes.
    static bool JobLeftTheQueue(const std::string& job)
    {
        return WaitUntil(
            [&] {
                const auto queue = RunSlurmCommand("squeue", { "--noheader", "--jobs", job }, 10000);
                return !queue || queue->find(job) == std::string::npos;
            },
            30000);
    }
    std::string JobIdIn(const std::string& text)
    {
        std::smatch match;
        return std::regex_search(text, match, std::regex("slurm: job ([0-9]+) of")) ? match[1].str() : "";
    }

    TempDir home;
};

TEST_F(SlurmCliTest, AServerPlaysWithItsClusterClientsAsWithOneOrganiserAndCancelsWhatIsLeft)
{
    if (!SlurmAnswers())
        GTEST_SKIP() << NoCluster;
    const CliResult alone = RunCli({ "tournament", "--dir", "Alone", "--brains", Brains, "--games", "2" }, home.path());
    ASSERT_EQ(alone.exitCode, 0) << alone.err;
    const CliResult server = RunCli(ServerArgs(3, "Cluster"), home.path(), 300000);
    ASSERT_EQ(server.exitCode, 0) << server.err;
    EXPECT_NE(server.out.find("tournament finished: 12 games"), std::string::npos) << server.out;
    EXPECT_EQ(FinalTables(server.out), FinalTables(alone.out));
    EXPECT_EQ(RecordCount(home.file("Cluster")), 12);
    // The tasks played in folders of their own and were let in with the secret.
    EXPECT_NE(server.err.find("Cluster/slurm/client-"), std::string::npos) << server.err;
    EXPECT_NE(server.err.find("the secret and the tournament agree"), std::string::npos) << server.err;
    const std::string job = JobIdIn(server.err);
    ASSERT_FALSE(job.empty()) << server.err;
    const std::string log = ReadBytes(home.file("Cluster/KorvaneMsg.log"));
    EXPECT_NE(log.find("slurm: job " + job + " of 3 clients submitted"), std::string::npos) << log;
    // Nothing of the array is left waiting or running, and no secret is in the job's script.
    EXPECT_TRUE(JobLeftTheQueue(job));
    EXPECT_EQ(ReadBytes(home.file("Cluster/slurm/client-task.sh")).find("0123456789abcdef"), std::string::npos);
}

TEST_F(SlurmCliTest, ATaskCancelledByOthersIsNamedAndItsPairIsDealtAgain)
{
    if (!SlurmAnswers())
        GTEST_SKIP() << NoCluster;
    QProcess server;
    StartServer(server, 150, "Cluster");
    std::string err;
    // A task is cancelled once its client holds a pair.
    const auto [job, task] = WaitForTaskHoldingWork(server, "Cluster", err);
    ASSERT_GE(task, 0) << err;
    ASSERT_TRUE(RunSlurmCommand("scancel", { job + "_" + std::to_string(task) }, 10000));
    ASSERT_TRUE(server.waitForFinished(300000));
    err += server.readAllStandardError().toStdString();
    EXPECT_EQ(server.exitCode(), 0) << err;
    EXPECT_NE(err.find("its pair is dealt again"), std::string::npos) << err;
    const std::string named = "slurm: job " + job + " task " + std::to_string(task) + " ended badly: CANCELLED";
    EXPECT_NE(ReadBytes(home.file("Cluster/Brondel.err")).find(named), std::string::npos) << err;
    EXPECT_EQ(RecordCount(home.file("Cluster")), 12);
    EXPECT_NE(server.readAllStandardOutput().toStdString().find("tournament finished: 12 games"), std::string::npos);
}

// A brain author's match of two brains: its game pairs are spread over the cluster's clients,
// a task cancelled while it holds one loses nothing, and the tables are those of one organiser.
TEST_F(SlurmCliTest, AMatchOfTwoBrainsIsSpreadOverTheClusterInGamePairs)
{
    if (!SlurmAnswers())
        GTEST_SKIP() << NoCluster;
    const QString match = "pbrain-test-slow,pbrain-korvane";
    QProcess alone;
    StartCli(alone, 100, { "tournament", "--dir", "Alone", "--brains", match, "--games", "12" });
    ASSERT_TRUE(alone.waitForFinished(300000));
    ASSERT_EQ(alone.exitCode(), 0) << alone.readAllStandardError().toStdString();
    QProcess server;
    StartCli(server, 100,
        { "server", "--slurm", "2", "--ip", "127.0.0.1", "--port", QString::number(FreePort()), "--dir", "Match",
            "--brains", match, "--games", "12" });
    std::string err;
    const auto [job, task] = WaitForTaskHoldingWork(server, "Match", err);
    ASSERT_GE(task, 0) << err;
    // The client holds a game pair of the match, not the whole match.
    const std::string taskLog = ReadBytes(home.file("Match/slurm/task-" + std::to_string(task) + ".log"));
    EXPECT_NE(taskLog.find("link: Rcv 0,1,"), std::string::npos) << taskLog;
    ASSERT_TRUE(RunSlurmCommand("scancel", { job + "_" + std::to_string(task) }, 10000));
    ASSERT_TRUE(server.waitForFinished(300000));
    err += server.readAllStandardError().toStdString();
    const std::string out = server.readAllStandardOutput().toStdString();
    EXPECT_EQ(server.exitCode(), 0) << err;
    EXPECT_NE(out.find("tournament finished: 12 games"), std::string::npos) << out;
    EXPECT_EQ(FinalTables(out), FinalTables(alone.readAllStandardOutput().toStdString()));
    EXPECT_EQ(RecordCount(home.file("Match")), 12);
}

TEST_F(SlurmCliTest, AServerStoppedBySignalCancelsItsClientsAndKeepsItsGames)
{
    if (!SlurmAnswers())
        GTEST_SKIP() << NoCluster;
    QProcess server;
    StartServer(server, 300, "Stopped");
    std::string err;
    ASSERT_TRUE(WaitUntil(
        [&] {
            err += server.readAllStandardError().toStdString();
            return err.find("link: Deal ") != std::string::npos;
        },
        120000))
        << err;
    const std::string job = JobIdIn(err);
    ::kill(pid_t(server.processId()), SIGTERM);
    ASSERT_TRUE(server.waitForFinished(60000));
    err += server.readAllStandardError().toStdString();
    EXPECT_EQ(server.exitCode(), 130) << err;
    EXPECT_NE(err.find("slurm: job " + job + ": what was left of it is cancelled"), std::string::npos) << err;
    EXPECT_TRUE(JobLeftTheQueue(job));
    EXPECT_NE(ReadBytes(home.file("Stopped/Brondel.trn")).find("TournamentFinished=0"), std::string::npos);
}

TEST_F(SlurmCliTest, AJobSlurmRefusesIsToldAndTheServerPlaysOn)
{
    if (!SlurmAnswers())
        GTEST_SKIP() << NoCluster;
    const CliResult server
        = RunCli(ServerArgs(2, "Refused", { "--slurm-args", "--partition=no-such-partition" }), home.path(), 300000);
    ASSERT_EQ(server.exitCode, 0) << server.err;
    EXPECT_NE(server.err.find("the clients' job could not be submitted"), std::string::npos) << server.err;
    EXPECT_NE(ReadBytes(home.file("Refused/Brondel.err")).find("no-such-partition"), std::string::npos);
    EXPECT_NE(server.out.find("tournament finished: 12 games"), std::string::npos);
}

TEST_F(SlurmCliTest, WrongSlurmOptionsAreRefusedBeforeAnythingStarts)
{
    const struct {
        QStringList args;
        bool withSecret;
        std::string message;
    } cases[] = {
        { { "server", "--slurm-args", "--partition=p", "--dir", "W" }, true, "--slurm-args goes with --slurm N" },
        { { "tournament", "--slurm", "2", "--dir", "W" }, true, "only a server submits clients" },
        { { "server", "--slurm", "0", "--dir", "W" }, true, "bad value for --slurm" },
        { { "server", "--slurm", "2", "--dir", "W" }, false, "LinkSecret" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        if (!c.withSecret)
            std::ofstream(home.file("Brondel.cfg")) << "[General]\n";
        const CliResult run = RunCli(c.args + QStringList { "--brains", Brains }, home.path());
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_FALSE(std::filesystem::exists(home.file("W/Brondel.trn")));
    }
}

TEST(SlurmTaskEnds, AreReadFromScontrolAndSacctAsSlurmWritesThem)
{
    const std::string scontrol
        = "JobId=4 ArrayJobId=3 ArrayTaskId=0 JobName=wrap JobState=FAILED Reason=NonZeroExitCode ExitCode=3:0 RunTime=00:00:03\n"
          "JobId=5 ArrayJobId=3 ArrayTaskId=1 JobName=wrap JobState=RUNNING Reason=None ExitCode=0:0\n"
          "JobId=3 ArrayJobId=3 ArrayTaskId=2-3 JobName=wrap JobState=PENDING Reason=Resources ExitCode=0:0\n"
          "JobId=6 ArrayJobId=3 ArrayTaskId=4 JobName=wrap JobState=CANCELLED Reason=None ExitCode=0:15\n"
          "JobId=7 ArrayJobId=3 ArrayTaskId=5 JobName=wrap JobState=COMPLETED Reason=None ExitCode=0:0\n";
    const std::vector<SlurmTaskEnd> ends = ParseScontrolTaskEnds(scontrol);
    ASSERT_EQ(ends.size(), 3u);
    EXPECT_EQ(DescribeTaskEnd(ends[0]),
        "task 0 ended badly: FAILED, exit status 3 (the server could not be reached), reason NonZeroExitCode");
    EXPECT_EQ(DescribeTaskEnd(ends[1]), "task 4 ended badly: CANCELLED, killed by signal 15");
    EXPECT_EQ(DescribeTaskEnd(ends[2]), "task 5 ended: COMPLETED, exit status 0 (the server had no pair left)");

    const std::string sacct = "3_0|FAILED|4:0|NonZeroExitCode\n3_0.batch|FAILED|4:0|\n3_1|RUNNING|0:0|None\n"
                              "3_2|CANCELLED by 0|0:15|None\n";
    const std::vector<SlurmTaskEnd> accounted = ParseSacctTaskEnds(sacct, "3");
    ASSERT_EQ(accounted.size(), 2u);
    EXPECT_EQ(DescribeTaskEnd(accounted[0]),
        "task 0 ended badly: FAILED, exit status 4 (the server was lost and did not come back), reason NonZeroExitCode");
    EXPECT_EQ(accounted[1].state, "CANCELLED");
}

} // namespace
