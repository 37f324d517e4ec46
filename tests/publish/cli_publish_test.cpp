// The headless organiser publishes against a real FTP server on loopback: the page and the
// records of a tournament arrive byte for byte, a second organiser process follows the
// tournament game by game through the record server, and failing servers cost no game.

#include "platform/text_file.h"
#include "support/cli_process.h"
#include "support/ftp_test_server.h"
#include "support/test_support.h"

#include <QDate>
#include <QProcess>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <regex>

using namespace korvane;
using namespace korvane::test;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

const char* const Brains[]
    = { "pbrain-test-instant", "pbrain-test-random", "pbrain-test-occupied" };

void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// A home folder whose settings name the record server and the tournament folder "Cup".
void PrepareHome(const TempDir& home, const FtpTestServer& server, bool withBrains,
    const std::string& extra = {})
{
    WriteFile(home.file("Brondel.cfg"),
        "[General]\r\nTournamentDir=Cup\r\nRecordServerHost=" + server.host()
            + "\r\nRecordServerUser=" + FtpTestServer::User + "\r\nFtpCaFile=" + server.caFile()
            + "\r\n" + extra);
    if (withBrains)
        WriteFile(home.file("List.cfg"),
            std::string(Brains[0]) + "\r\n" + Brains[1] + "\r\n" + Brains[2] + "\r\n");
}

// The result lines of the games, without the time left and the details of an error (a replay
// does not know the illegal move).
std::vector<std::string> GameLines(const std::string& out)
{
    std::vector<std::string> lines;
    const std::regex left("  left [0-9:]+");
    const std::regex details("\\(([a-z]+)[^)]*\\)$");
    for (const std::string& line : SplitLines(out))
        if (line.rfind("[", 0) == 0)
            lines.push_back(
                std::regex_replace(std::regex_replace(line, left, ""), details, "($1)"));
    return lines;
}

std::string Section(const std::string& out, const std::string& title)
{
    const auto from = out.find(title);
    return from == std::string::npos ? std::string()
                                     : out.substr(from, out.find("cross table:") - from);
}

std::vector<std::string> RecordsIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".rec")
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST(CliPublish, ATournamentUploadsItsPageAndRecordsByteForByte)
{
    FtpTestServer server(true);
    ASSERT_TRUE(server.running());
    TempDir home;
    PrepareHome(home, server, true);
    ScopedEnv password("KORVANE_FTP_PASSWORD", FtpTestServer::Password);
    CliResult run
        = RunCli({ "tournament", "--games", "2", "--html", "--upload-records", "--ftp-server",
                     QString::fromStdString(server.host()), "--ftp-user", FtpTestServer::User },
            home.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(run.err, HasSubstr("FTP logged in over TLS"));
    EXPECT_THAT(run.err, Not(HasSubstr(FtpTestServer::Password)));
    const std::string page = "Turnaj " + std::to_string(QDate::currentDate().year()) + ".html";
    EXPECT_THAT(run.out, HasSubstr("page: " + home.file("Cup/" + page)));
    EXPECT_EQ(ReadBytes(server.file(page)), ReadBytes(home.file("Cup/" + page)));
    EXPECT_THAT(ReadBytes(server.file(page)), HasSubstr("<TH>Test-instant</TH>"));

    const std::vector<std::string> records = RecordsIn(home.file("Cup"));
    ASSERT_EQ(records.size(), 6u);
    for (const std::string& name : records)
        EXPECT_EQ(ReadBytes(server.file(name)), ReadBytes(home.file("Cup/" + name))) << name;
    EXPECT_EQ(ReadBytes(server.file("List.cfg")), ReadBytes(home.file("List.cfg")));
    EXPECT_EQ(ReadBytes(server.file("Brondel.cfg")), ReadBytes(home.file("Brondel.cfg")));

    // The page of the saved tournament, made again by the html command.
    std::filesystem::remove(home.file("Cup/" + page));
    run = RunCli({ "html", "--dir", "Cup" }, home.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(ReadBytes(home.file("Cup/" + page)), HasSubstr("<TD class=red>3</TD>"));
}

TEST(CliPublish, FailingServersLeaveTheTournamentGoingAndNoPasswordInClear)
{
    FtpTestServer plain(false);
    ASSERT_TRUE(plain.running());
    TempDir home;
    // The record server is down; the page server offers no TLS and is not allowed plain FTP.
    WriteFile(home.file("Brondel.cfg"),
        "[General]\r\nTournamentDir=Cup\r\nRecordServerHost=127.0.0.1:1\r\n"
        "RecordServerUser=korvane\r\n");
    WriteFile(home.file("List.cfg"), "pbrain-test-instant\r\npbrain-test-occupied\r\n");
    ScopedEnv password("KORVANE_FTP_PASSWORD", FtpTestServer::Password);
    CliResult run
        = RunCli({ "tournament", "--games", "2", "--upload-records", "--ftp-server",
                     QString::fromStdString(plain.host()), "--ftp-user", FtpTestServer::User },
            home.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("tournament finished: 2 games"));
    EXPECT_THAT(run.err, HasSubstr("FTO Upload \"0102pbpb01.rec\""));
    EXPECT_THAT(run.err, HasSubstr("offers no TLS"));
    EXPECT_THAT(plain.commandLog(), HasSubstr("AUTH"));
    EXPECT_THAT(plain.commandLog(), Not(HasSubstr("PASS")));
    EXPECT_EQ(
        std::filesystem::directory_iterator(plain.root()), std::filesystem::directory_iterator());

    // Allowed for this host, plain FTP logs in and says so.
    WriteFile(home.file("Brondel.cfg"),
        "[General]\r\nTournamentDir=Cup2\r\nPlainFtpHosts=" + plain.host() + "\r\n");
    run = RunCli({ "tournament", "--games", "1", "--ftp-server",
                     QString::fromStdString(plain.host()), "--ftp-user", FtpTestServer::User },
        home.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(run.err, HasSubstr("FTP logged in without TLS"));
    EXPECT_THAT(plain.commandLog(), HasSubstr("PASS"));
}

TEST(CliPublish, TheRemoteViewFollowsATournamentGameByGame)
{
    FtpTestServer server(true);
    ASSERT_TRUE(server.running());
    TempDir playing;
    TempDir watching;
    PrepareHome(playing, server, true);
    PrepareHome(watching, server, false);
    ScopedEnv password("KORVANE_FTP_PASSWORD", FtpTestServer::Password);

    // The watcher starts first and waits for the settings, which are not on the server yet.
    QProcess remote;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DISPLAY");
    remote.setProcessEnvironment(environment);
    remote.setStandardInputFile(QProcess::nullDevice());
    remote.start(QString::fromStdString(BinDir() + "/korvane-cli"),
        { "remote", "--games", "2", "--remote-tick", "50", "--remote-retry", "300", "--home",
            QString::fromStdString(watching.path()) });
    ASSERT_TRUE(remote.waitForStarted(10000));
    ASSERT_TRUE(WaitUntil(
        [&] {
            return remote.state() != QProcess::Running || !FileExists(watching.file("List.cfg"));
        },
        10000));
    PumpEvents(500);

    CliResult run = RunCli({ "tournament", "--games", "2", "--upload-records" }, playing.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_TRUE(remote.waitForFinished(90000)) << remote.readAllStandardError().toStdString();
    const std::string out = remote.readAllStandardOutput().toStdString();
    const std::string err = remote.readAllStandardError().toStdString();
    EXPECT_EQ(remote.exitCode(), 0) << err;
    EXPECT_THAT(err, HasSubstr("waiting for Brondel.cfg"));
    EXPECT_THAT(err, HasSubstr("waiting for List.cfg"));
    EXPECT_EQ(GameLines(out), GameLines(run.out));
    EXPECT_EQ(GameLines(out).size(), 6u);
    EXPECT_EQ(Section(out, "ranking:"), Section(run.out, "ranking:"));
    EXPECT_THAT(out, HasSubstr("tournament finished: 6 games"));
    EXPECT_EQ(RecordsIn(watching.file("Cup")), RecordsIn(playing.file("Cup")));
    // The watcher writes nothing of its own into the tournament folder.
    EXPECT_FALSE(FileExists(watching.file("Cup/Brondel.trn")));
}

TEST(CliPublish, TheRemoteViewNeedsARecordServer)
{
    TempDir home;
    CliResult run = RunCli({ "remote" }, home.path());
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_THAT(run.err, HasSubstr("RecordServerHost"));
    run = RunCli({ "tournament", "--ftp-server", "127.0.0.1" }, home.path());
    EXPECT_EQ(run.exitCode, 2);
}
