// The headless organiser publishes against a real FTP server on loopback: the page and the
// records of a tournament arrive byte for byte, a second organiser process follows the
// tournament game by game through the record server, and failing servers cost no game.

#include "platform/text_file.h"
#include "support/cli_process.h"
#include "support/ftp_test_server.h"
#include "support/small_disk.h"
#include "support/test_support.h"

#include <QDate>
#include <QProcess>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <regex>
#include <tuple>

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

int Count(const std::string& text, const std::string& word)
{
    int n = 0;
    for (auto at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        ++n;
    return n;
}

// A follower started as a separate process, as on a second PC.
class Follower {
public:
    Follower(const TempDir& home, QStringList args)
    {
        // Its output is read through the event loop, which must exist before it starts.
        EnsureQtApp();
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.remove("DISPLAY");
        m_process.setProcessEnvironment(environment);
        m_process.setStandardInputFile(QProcess::nullDevice());
        m_process.start(QString::fromStdString(BinDir() + "/korvane-cli"),
            QStringList { "remote", "--home", QString::fromStdString(home.path()) } + args);
    }
    ~Follower()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    bool started() { return m_process.waitForStarted(10000); }
    bool finished(int ms) { return m_process.waitForFinished(ms); }
    QProcess& process() { return m_process; }
    std::string out() { return m_out += m_process.readAllStandardOutput().toStdString(); }
    std::string err() { return m_err += m_process.readAllStandardError().toStdString(); }

private:
    QProcess m_process;
    std::string m_out;
    std::string m_err;
};

std::string PageName()
{
    return "Turnaj " + std::to_string(QDate::currentDate().year()) + ".html";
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
    const std::string page = PageName();
    EXPECT_THAT(run.out, HasSubstr("page: " + home.file("Cup/" + page)));
    EXPECT_EQ(ReadBytes(server.file(page)), ReadBytes(home.file("Cup/" + page)));
    EXPECT_THAT(ReadBytes(server.file(page)), HasSubstr("<th>Test-instant</th>"));
    // The style sheet the page links lies beside it.
    EXPECT_THAT(ReadBytes(server.file("styl.css")), HasSubstr("td.red"));
    EXPECT_EQ(ReadBytes(server.file("styl.css")), ReadBytes(home.file("Cup/styl.css")));

    // The records in the tournament's own folder on the record server, with the brain list and
    // the settings in effect, which are also where a follower naming no folder looks.
    const std::vector<std::string> records = RecordsIn(home.file("Cup"));
    ASSERT_EQ(records.size(), 6u);
    for (const std::string& name : records)
        EXPECT_EQ(ReadBytes(server.file("Cup/" + name)), ReadBytes(home.file("Cup/" + name)))
            << name;
    for (const std::string& folder : { std::string("Cup/"), std::string() }) {
        EXPECT_EQ(ReadBytes(server.file(folder + "List.cfg")), ReadBytes(home.file("List.cfg")));
        EXPECT_THAT(ReadBytes(server.file(folder + "Brondel.cfg")), HasSubstr("TournamentDir=Cup"));
    }
    EXPECT_FALSE(FileExists(home.file("Cup/Uploads.pending")));

    // The page of the saved tournament, made again by the html command under a name of its own.
    run = RunCli({ "html", "--dir", "Cup", "--page-name", "Finale" }, home.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(ReadBytes(home.file("Cup/Finale.html")), HasSubstr("<td class=\"red\">3</td>"));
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
    CliResult run = RunCli(
        { "tournament", "--games", "2", "--upload-records", "--upload-wait", "2", "--ftp-server",
            QString::fromStdString(plain.host()), "--ftp-user", FtpTestServer::User },
        home.path());
    // Every game was played, and the job says which files never reached their server.
    EXPECT_EQ(run.exitCode, 3) << run.err;
    EXPECT_THAT(run.out, HasSubstr("tournament finished: 2 games"));
    EXPECT_THAT(run.err, HasSubstr("FTP Upload \"List.cfg\" cannot connect to the FTP server"));
    EXPECT_THAT(run.err, HasSubstr("offers no TLS"));
    EXPECT_THAT(run.err, Not(HasSubstr("FTO")));
    for (const std::string name : { "List.cfg", "0102pbpb01.rec", "0102pbpb02.rec", "styl.css" })
        EXPECT_THAT(run.err, HasSubstr("korvane-cli: FTP not uploaded: " + name)) << name;
    EXPECT_THAT(run.err, HasSubstr("korvane-cli: FTP not uploaded: " + PageName()));
    EXPECT_THAT(plain.commandLog(), HasSubstr("AUTH"));
    EXPECT_THAT(plain.commandLog(), Not(HasSubstr("PASS")));
    EXPECT_EQ(
        std::filesystem::directory_iterator(plain.root()), std::filesystem::directory_iterator());
    // Each failure is in the message log once.
    const std::string messages = ReadBytes(home.file("Cup/KorvaneMsg.log"));
    EXPECT_EQ(Count(messages, "FTP Upload \"List.cfg\""), 1) << messages;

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

TEST(CliPublish, UploadsThatCouldNotLandGoUpAtTheNextStartOfTheFolder)
{
    FtpTestServer server(true);
    ASSERT_TRUE(server.running());
    TempDir home;
    PrepareHome(home, server, true);
    ScopedEnv password("KORVANE_FTP_PASSWORD", FtpTestServer::Password);
    server.stop();
    CliResult run = RunCli(
        { "tournament", "--games", "1", "--upload-records", "--upload-wait", "1" }, home.path());
    ASSERT_EQ(run.exitCode, 3) << run.err;
    EXPECT_THAT(run.err, HasSubstr("FTP not uploaded: 0102pbpb01.rec"));
    const std::string pending = ReadBytes(home.file("Cup/Uploads.pending"));
    EXPECT_THAT(pending, HasSubstr("0102pbpb01.rec"));
    EXPECT_THAT(pending, Not(HasSubstr(FtpTestServer::Password)));

    // A page that cannot land makes the html command fail, naming it.
    run = RunCli({ "html", "--dir", "Cup", "--ftp-server", "127.0.0.1:1", "--ftp-user", "korvane",
                     "--upload-wait", "1" },
        home.path());
    EXPECT_EQ(run.exitCode, 3) << run.err;
    EXPECT_THAT(run.err, HasSubstr("FTP not uploaded: " + PageName()));

    // The next start of the folder, with the server back, sends what was left, in its order.
    ASSERT_TRUE(server.start());
    run = RunCli({ "html", "--dir", "Cup", "--upload-records" }, home.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (const std::string& name : RecordsIn(home.file("Cup")))
        EXPECT_EQ(ReadBytes(server.file("Cup/" + name)), ReadBytes(home.file("Cup/" + name)));
    const std::vector<std::string> landed = server.landed();
    ASSERT_FALSE(landed.empty());
    EXPECT_EQ(landed.front(), "List.cfg");
    // Only the page is still kept, for a run that uploads to its server again.
    const std::string left = ReadBytes(home.file("Cup/Uploads.pending"));
    EXPECT_THAT(left, Not(HasSubstr(".rec")));
    EXPECT_THAT(left, HasSubstr(PageName()));
}

TEST(CliPublish, AFollowerKeepsUpWithATournamentPlayedWithOtherBrainsThanItsList)
{
    FtpTestServer server(true);
    ASSERT_TRUE(server.running());
    TempDir playing;
    TempDir watching;
    // The organiser names its brains on the command line: it has no List.cfg at all.
    PrepareHome(playing, server, false);
    // The watcher trusts the server's certificate through a copy of its own.
    std::filesystem::copy_file(server.caFile(), watching.file("own-ca.crt"));
    WriteFile(watching.file("Brondel.cfg"),
        "[General]\r\nTournamentDir=Mine\r\nRecordServerHost=" + server.host()
            + "\r\nRecordServerUser=" + FtpTestServer::User
            + "\r\nFtpCaFile=" + watching.file("own-ca.crt") + "\r\n");
    WriteFile(watching.file("List.cfg"), "pbrain-mine\r\n");
    ScopedEnv password("KORVANE_FTP_PASSWORD", FtpTestServer::Password);

    // The follower starts first, with its own timing, and waits for the settings.
    Follower remote(watching, { "--games", "2" });
    ASSERT_TRUE(remote.started());
    ASSERT_TRUE(WaitUntil(
        [&] { return remote.err().find("waiting for Brondel.cfg") != std::string::npos; }, 20000))
        << remote.err();

    CliResult run = RunCli({ "tournament", "--games", "2", "--upload-records", "--brains",
                               "pbrain-test-instant,pbrain-test-random,pbrain-test-occupied,"
                               "pbrain-test-crlf" },
        playing.path());
    const auto organiserDone = std::chrono::steady_clock::now();
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_TRUE(remote.finished(120000)) << remote.err();
    const double behindS
        = std::chrono::duration<double>(std::chrono::steady_clock::now() - organiserDone).count();
    const std::string out = remote.out();
    EXPECT_EQ(remote.process().exitCode(), 0) << remote.err();
    EXPECT_EQ(GameLines(out).size(), 12u);
    EXPECT_EQ(GameLines(out), GameLines(run.out));
    EXPECT_EQ(Section(out, "ranking:"), Section(run.out, "ranking:"));
    EXPECT_THAT(out, HasSubstr("tournament finished: 12 games"));
    EXPECT_EQ(RecordsIn(watching.file("Cup")), RecordsIn(playing.file("Cup")));
    // A few seconds, with room for a loaded machine; it used to be more than a minute.
    EXPECT_LT(behindS, 20.0);
    // The watcher writes nothing of its own into the tournament folder, and took the brains and
    // the folder of the tournament it follows while keeping its own record server settings.
    EXPECT_FALSE(FileExists(watching.file("Cup/Brondel.trn")));
    EXPECT_THAT(ReadBytes(watching.file("List.cfg")), HasSubstr("pbrain-test-crlf"));
    const std::string followerSettings = ReadBytes(watching.file("Brondel.cfg"));
    EXPECT_THAT(followerSettings, HasSubstr("FtpCaFile=" + watching.file("own-ca.crt")));
    EXPECT_THAT(followerSettings, HasSubstr("TournamentDir=Cup"));
}

TEST(CliPublish, AFollowerWhoseServerIsUnreachableKeepsItsOwnFiles)
{
    TempDir home;
    WriteFile(home.file("Brondel.cfg"),
        "[General]\r\nTournamentDir=Mine\r\nRecordServerHost=127.0.0.1:1\r\n"
        "RecordServerUser=korvane\r\n");
    WriteFile(home.file("List.cfg"), "pbrain-mine\r\n");
    const std::string settings = ReadBytes(home.file("Brondel.cfg"));
    ScopedEnv password("KORVANE_FTP_PASSWORD", "x");
    {
        Follower remote(home, { "--remote-retry", "100" });
        ASSERT_TRUE(remote.started());
        ASSERT_TRUE(WaitUntil(
            [&] { return remote.err().find("waiting for") != std::string::npos; }, 20000));
        PumpEvents(1500);
    }
    EXPECT_EQ(ReadBytes(home.file("Brondel.cfg")), settings);
    EXPECT_EQ(ReadBytes(home.file("List.cfg")), "pbrain-mine\r\n");

    // A follower that cannot write what it downloads stops and says why.
    FtpTestServer server(true);
    ASSERT_TRUE(server.running());
    WriteFile(server.file("Brondel.cfg"), "[General]\r\nTournamentDir=Cup\r\n");
    PrepareHome(home, server, false);
    std::filesystem::remove_all(home.file("Remote settings"));
    WriteFile(home.file("Remote settings"), "a file where the folder should be");
    ScopedEnv realPassword("KORVANE_FTP_PASSWORD", FtpTestServer::Password);
    Follower blocked(home, {});
    ASSERT_TRUE(blocked.finished(60000));
    EXPECT_EQ(blocked.process().exitCode(), 1);
    EXPECT_THAT(blocked.err(),
        HasSubstr("the remote view stopped: FTP DownLoad \"Brondel.cfg\" Cannot create file"));
}

TEST(CliPublish, AFollowerOnAFullDiskStopsWithTheReason)
{
    TempDir home;
    SmallDisk disk(home.file("Remote settings"), 16);
    if (!disk.mounted())
        GTEST_SKIP() << disk.problem();
    FtpTestServer server(true);
    ASSERT_TRUE(server.running());
    // Settings larger than the disk that takes them.
    WriteFile(server.file("Brondel.cfg"), "[General]\r\nTournamentDir=Cup\r\n" + std::string(64 * 1024, ';') + "\r\n");
    WriteFile(server.file("List.cfg"), "pbrain-test-instant\r\n");
    PrepareHome(home, server, false);
    const std::string settings = ReadBytes(home.file("Brondel.cfg"));
    ScopedEnv password("KORVANE_FTP_PASSWORD", FtpTestServer::Password);
    Follower follower(home, {});
    ASSERT_TRUE(follower.finished(60000));
    EXPECT_EQ(follower.process().exitCode(), 1);
    EXPECT_THAT(follower.err(), HasSubstr("the remote view stopped"));
    EXPECT_THAT(follower.err(), HasSubstr("No space left on device"));
    EXPECT_EQ(ReadBytes(home.file("Brondel.cfg")), settings) << "the follower's own settings are kept";
}

// The follower replays a 15 x 15 tournament of exactly five on its board and by its rule although
// its own settings are of 20 x 20 freestyle: black's six in a row does not win there either.
TEST(CliPublish, AFollowerReplaysATournamentOnItsBoardAndByItsRule)
{
    FtpTestServer server(true);
    ASSERT_TRUE(server.running());
    ScopedEnv password("KORVANE_FTP_PASSWORD", FtpTestServer::Password);
    TempDir playing;
    TempDir watching;
    PrepareHome(playing, server, false);
    PrepareHome(watching, server, false);
    std::filesystem::create_symlink(BinDir() + "/fixture-pbrain_plan", playing.file("pbrain-plan"));
    // The first brain makes six in a row on line 7 with its sixth stone, then plays on.
    WriteFile(playing.file("List.cfg"),
        "pbrain-plan moves:0,7;1,7;2,7;4,7;5,7;3,7\r\npbrain-plan moves:14,0;14,2;14,4;14,6;14,8;14,10;12,0;12,2\r\n");
    const CliResult run = RunCli(
        { "tournament", "--games", "2", "--upload-records", "--board-size", "15", "--rule", "standard" },
        playing.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string ranking = Section(run.out, "ranking:");
    ASSERT_FALSE(ranking.empty()) << run.out;

    Follower remote(watching, { "--games", "2" });
    ASSERT_TRUE(remote.finished(60000)) << remote.err();
    EXPECT_EQ(remote.process().exitCode(), 0) << remote.err();
    EXPECT_EQ(GameLines(remote.out()), GameLines(run.out));
    // The moves of each brain are in the ranking: a game ended by the six would be shorter.
    EXPECT_EQ(Section(remote.out(), "ranking:"), ranking);
    const std::string followerSettings = ReadBytes(watching.file("Brondel.cfg"));
    EXPECT_THAT(followerSettings, HasSubstr("BoardSize=15"));
    EXPECT_THAT(followerSettings, HasSubstr("Rule=standard"));

    // Settings uploaded without a board and a rule, as an organiser before leagues uploads them,
    // are of 20 x 20 freestyle, where the six wins.
    std::string uploaded = ReadBytes(server.file("Cup/Brondel.cfg"));
    for (const char* key : { "BoardSize=15\r\n", "Rule=standard\r\n" }) {
        const auto at = uploaded.find(key);
        ASSERT_NE(at, std::string::npos) << uploaded;
        uploaded.erase(at, std::string(key).size());
    }
    WriteFile(server.file("Cup/Brondel.cfg"), uploaded);
    WriteFile(server.file("Brondel.cfg"), uploaded);
    Follower old(watching, { "--games", "2" });
    ASSERT_TRUE(old.finished(60000)) << old.err();
    const std::string oldSettings = ReadBytes(watching.file("Brondel.cfg"));
    EXPECT_THAT(oldSettings, Not(HasSubstr("BoardSize=")));
    EXPECT_THAT(oldSettings, Not(HasSubstr("Rule=")));
    EXPECT_NE(Section(old.out(), "ranking:"), ranking);
}

TEST(CliPublish, TwoTournamentsWithTheSameRecordNamesAreFollowedSeparately)
{
    FtpTestServer server(true);
    ASSERT_TRUE(server.running());
    ScopedEnv password("KORVANE_FTP_PASSWORD", FtpTestServer::Password);
    struct Played {
        TempDir home;
        CliResult run;
    };
    Played first;
    Played second;
    PrepareHome(first.home, server, false);
    PrepareHome(second.home, server, false);
    first.run = RunCli({ "tournament", "--dir", "CupA", "--games", "1", "--upload-records",
                           "--brains", "pbrain-test-instant,pbrain-test-occupied" },
        first.home.path());
    second.run = RunCli({ "tournament", "--dir", "CupB", "--games", "2", "--upload-records",
                            "--brains", "pbrain-test-random,pbrain-test-instant" },
        second.home.path());
    ASSERT_EQ(first.run.exitCode, 0) << first.run.err;
    ASSERT_EQ(second.run.exitCode, 0) << second.run.err;
    // The same record name in both folders.
    ASSERT_TRUE(FileExists(server.file("CupA/0102pbpb01.rec")));
    ASSERT_TRUE(FileExists(server.file("CupB/0102pbpb01.rec")));

    for (const auto& [folder, played, games] :
        { std::tuple { "CupA", &first, 1 }, std::tuple { "CupB", &second, 2 } }) {
        SCOPED_TRACE(folder);
        TempDir watching;
        PrepareHome(watching, server, false);
        Follower remote(watching, { "--dir", folder, "--games", QString::number(games) });
        ASSERT_TRUE(remote.finished(60000)) << remote.err();
        EXPECT_EQ(remote.process().exitCode(), 0) << remote.err();
        EXPECT_EQ(GameLines(remote.out()), GameLines(played->run.out));
    }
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
