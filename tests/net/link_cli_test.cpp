// The tournament link between headless organiser processes on loopback: a server and its
// clients, a client killed in the middle of a match, and parallel games on one machine. Each
// must leave the same results as one organiser playing the same deterministic brains alone.

#include "support/cli_process.h"
#include "support/test_support.h"

#include <QProcess>
#include <QTcpServer>
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <sstream>

namespace korvane::test {
namespace {

const QString Brains = "pbrain-test-slow,pbrain-test-instant,pbrain-korvane,pbrain-test-occupied";
constexpr int Games = 2;

// A headless organiser running beside the test; the slow test brain takes slowMs a move.
std::unique_ptr<QProcess> StartCli(QStringList args, const std::string& home, int slowMs)
{
    auto process = std::make_unique<QProcess>();
    auto environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" })
        environment.remove(name);
    environment.insert("PATH", QString::fromStdString(BinDir()) + ":" + environment.value("PATH"));
    environment.insert("KORVANE_TEST_DELAY_MS", QString::number(slowMs));
    process->setProcessEnvironment(environment);
    process->setStandardInputFile(QProcess::nullDevice());
    args << "--home" << QString::fromStdString(home) << "--brains" << Brains << "--games"
         << QString::number(Games);
    process->start(QString::fromStdString(BinDir() + "/korvane-cli"), args);
    return process;
}

bool Finish(QProcess& process, int timeoutMs = 120000)
{
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

int FreePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// The brains' sections of a saved tournament without the clock's values, each sorted.
std::vector<std::string> SavedCounters(const std::string& path)
{
    std::istringstream text(ReadBytes(path));
    std::vector<std::string> lines;
    std::vector<std::string> section;
    bool brain = false;
    auto flush = [&] {
        std::sort(section.begin(), section.end());
        lines.insert(lines.end(), section.begin(), section.end());
        section.clear();
    };
    for (std::string line; std::getline(text, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.rfind("[", 0) == 0) {
            flush();
            brain = line != "[General]";
            lines.push_back(line);
        } else if (brain && line.rfind("ThinkTime=", 0) != 0 && line.rfind("MaxThink=", 0) != 0) {
            section.push_back(line);
        }
    }
    flush();
    return lines;
}

// The cross table and ranking as printed, without the rows of times.
std::string PrintedTables(const std::string& out)
{
    std::istringstream text(out.substr(std::min(out.find("\nranking:"), out.size())));
    std::string kept;
    for (std::string line; std::getline(text, line);)
        if (line.rfind("time", 0) != 0)
            kept += line + "\n";
    return kept;
}

class LinkCliTest : public ::testing::Test {
protected:
    // The processes' pipes are served by the event loop of the application object.
    void SetUp() override { EnsureQtApp(); }

    // The tournament of one organiser alone, in the folder "Alone".
    void PlayAlone()
    {
        auto alone = StartCli({ "tournament", "--dir", "Alone" }, home.path(), 0);
        ASSERT_TRUE(Finish(*alone)) << alone->readAllStandardError().toStdString();
        aloneOut = alone->readAllStandardOutput().toStdString();
        ASSERT_NE(aloneOut.find("tournament finished: 12 games"), std::string::npos) << aloneOut;
    }
    void ExpectSameResults(const std::string& folder, const std::string& out)
    {
        EXPECT_EQ(SavedCounters(home.file(folder + "/Brondel.trn")),
            SavedCounters(home.file("Alone/Brondel.trn")));
        EXPECT_NE(ReadBytes(home.file(folder + "/Brondel.trn")).find("TournamentFinished=1"),
            std::string::npos);
        EXPECT_EQ(PrintedTables(out), PrintedTables(aloneOut));
    }
    // Record files of every folder below the tournament's, by pair ("0102" for brains 1 and 2).
    std::map<std::string, int> RecordsByPair(const std::string& folder)
    {
        std::map<std::string, int> pairs;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(home.file(folder)))
            if (entry.path().extension() == ".rec")
                ++pairs[entry.path().filename().string().substr(0, 4)];
        return pairs;
    }
    void ExpectEveryPairPlayedOnce(const std::string& folder)
    {
        const std::map<std::string, int> expected { { "0102", Games }, { "0103", Games },
            { "0104", Games }, { "0203", Games }, { "0204", Games }, { "0304", Games } };
        EXPECT_EQ(RecordsByPair(folder), expected);
    }

    TempDir home;
    std::string aloneOut;
};

TEST_F(LinkCliTest, AServerAndTwoClientsPlayEveryPairOnceWithTheResultsOfOneOrganiser)
{
    PlayAlone();
    const QString port = QString::number(FreePort());
    auto server = StartCli({ "server", "--port", port, "--dir", "Linked" }, home.path(), 20);
    ASSERT_TRUE(WaitUntil(
        [&] { return server->readAllStandardOutput().contains("listening on port"); }, 30000))
        << server->readAllStandardError().toStdString();
    auto first = StartCli({ "client", "--port", port, "--dir", "First" }, home.path(), 20);
    auto second = StartCli(
        { "client", "--ip", "127.0.0.1", "--port", port, "--dir", "Second" }, home.path(), 20);
    ASSERT_TRUE(Finish(*server)) << server->readAllStandardError().toStdString();
    ASSERT_TRUE(Finish(*first));
    ASSERT_TRUE(Finish(*second));
    const std::string serverLog = server->readAllStandardError().toStdString();
    ExpectSameResults("Linked", server->readAllStandardOutput().toStdString());
    // The clients' "Snd" lines are the server's "Rcv" lines, value for value.
    int reported = 0;
    for (QProcess* client : { first.get(), second.get() }) {
        std::istringstream log(client->readAllStandardError().toStdString());
        for (std::string line; std::getline(log, line);) {
            if (line.rfind("link: Snd ", 0) != 0)
                continue;
            ++reported;
            EXPECT_NE(serverLog.find("link: Rcv " + line.substr(10) + "\n"), std::string::npos)
                << line;
        }
    }
    EXPECT_GT(reported, 0) << "no client played a pair";
    std::map<std::string, int> records = RecordsByPair("Linked");
    for (const char* folder : { "First", "Second" })
        for (const auto& [pair, count] : RecordsByPair(folder))
            records[pair] += count;
    const std::map<std::string, int> expected { { "0102", Games }, { "0103", Games },
        { "0104", Games }, { "0203", Games }, { "0204", Games }, { "0304", Games } };
    EXPECT_EQ(records, expected);
}

TEST_F(LinkCliTest, APairOfAClientKilledInItsMatchIsPlayedAgain)
{
    PlayAlone();
    const QString port = QString::number(FreePort());
    // The server's own matches of the slow brain last long enough for the client to join.
    auto server = StartCli({ "server", "--port", port, "--dir", "Linked" }, home.path(), 30);
    ASSERT_TRUE(WaitUntil(
        [&] { return server->readAllStandardOutput().contains("listening on port"); }, 30000));
    // The client's slow brain takes its time, so the kill finds it in the middle of its match.
    auto client = StartCli({ "client", "--port", port, "--dir", "Doomed" }, home.path(), 400);
    std::string clientLog;
    ASSERT_TRUE(WaitUntil(
        [&] {
            clientLog += client->readAllStandardError().toStdString();
            return clientLog.find("link: Rcv 0,") != std::string::npos;
        },
        30000));
    PumpEvents(300);
    client->kill();
    client->waitForFinished();
    ASSERT_TRUE(Finish(*server)) << server->readAllStandardError().toStdString();
    const std::string serverLog = server->readAllStandardError().toStdString();
    EXPECT_NE(serverLog.find("link: Lost 127.0.0.1: its pair is dealt again"), std::string::npos)
        << serverLog;
    ExpectSameResults("Linked", server->readAllStandardOutput().toStdString());
    ExpectEveryPairPlayedOnce("Linked");
}

TEST_F(LinkCliTest, ParallelGamesEndWithTheTablesOfASerialRun)
{
    PlayAlone();
    auto parallel
        = StartCli({ "tournament", "--parallel", "2", "--dir", "Parallel" }, home.path(), 0);
    ASSERT_TRUE(Finish(*parallel)) << parallel->readAllStandardError().toStdString();
    const std::string out = parallel->readAllStandardOutput().toStdString();
    ExpectSameResults("Parallel", out);
    ExpectEveryPairPlayedOnce("Parallel");
    EXPECT_TRUE(std::filesystem::is_directory(home.file("Parallel/client-1")));
    EXPECT_NE(out.find("[12/12]"), std::string::npos) << out;
    EXPECT_NE(out.find("tournament finished: 12 games"), std::string::npos);
}

} // namespace
} // namespace korvane::test
