// The window's publication parts, offscreen: the page memo's double click, and the remote view's
// CONNECT against a real FTP server that holds a tournament another organiser played, with its
// wait window; "Stop Tournmt. monitor" ends the wait.

#include "platform/ini_file.h"
#include "platform/text_file.h"
#include "publish/remote_view.h"
#include "support/cli_process.h"
#include "support/ftp_test_server.h"
#include "support/test_support.h"
#include "ui/main_window.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QTimer>
#include <QDialog>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace korvane::test {
namespace {

// Writes the text byte for byte in binary mode, so the CRLF endings below reach the file exactly
// as written; the temporary stream closes the file at the end of the statement.
void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Points a home folder's settings at the test server: a General section with the tournament folder
// Cup, the server's host and user, and the CA file that checks its TLS certificate. No password
// goes into the file; the fixture passes it through the environment.
void WriteRecordServerSettings(const TempDir& home, const FtpTestServer& server)
{
    WriteFile(home.file("Brondel.cfg"),
        "[General]\r\nTournamentDir=Cup\r\nRecordServerHost=" + server.host()
            + "\r\nRecordServerUser=" + FtpTestServer::User + "\r\nFtpCaFile=" + server.caFile()
            + "\r\n");
}

// True as soon as any line holds the text as a substring; an empty list gives false.
bool Contains(const std::vector<std::string>& lines, const std::string& text)
{
    for (const std::string& line : lines)
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

// Each test gets its own FTP server, a password in the environment, and a main window whose
// settings name that server; dialog is the wait window, found inside the main window.
class RemoteWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without a running server every wait below could only time out, so SetUp stops here.
        ASSERT_TRUE(server.running());
        // Written before the window is made, so the settings are already in the home folder when
        // it opens.
        WriteRecordServerSettings(home, server);
        window = std::make_unique<MainWindow>(home.path());
        window->show();
        // A quick wait: ticks of 50 ms, a download retried every 300 ms.
        window->controller().remoteView().SetTiming(RemoteTimingOf(50, 300));
        // Found by object name before any CONNECT, so every test can check its visibility.
        dialog = window->findChild<QDialog*>(QStringLiteral("waitForRemoteFile"));
        ASSERT_TRUE(dialog);
    }
    FormControls& controls() { return window->controller().controls; }
    void ClickConnect() { window->findChild<QPushButton*>(QStringLiteral("remoteConnectButton"))->click(); }

    // Members are built in this order: the server first, so its host and CA file exist when SetUp
    // writes the settings; the window is destroyed before the home folder and the server.
    FtpTestServer server { true };
    // The password reaches the program only through this variable, never through the settings
    // file.
    ScopedEnv password { "KORVANE_FTP_PASSWORD", FtpTestServer::Password };
    TempDir home;
    std::unique_ptr<MainWindow> window;
    QDialog* dialog = nullptr;
};

TEST_F(RemoteWindowTest, ConnectFollowsATournamentFromTheRecordServer)
{
    // Another organiser plays a small tournament and uploads its records and settings.
    TempDir playing;
    WriteRecordServerSettings(playing, server);
    // The organiser's brain list; the viewer must end up with these same bytes.
    WriteFile(playing.file("List.cfg"),
        "pbrain-test-instant\r\npbrain-test-occupied\r\npbrain-test-random\r\n");
    // The organiser plays with two games a pair and uploads its records; it runs in its own
    // folder, so the viewer's home is untouched until the download.
    CliResult run = RunCli({ "tournament", "--games", "2", "--upload-records" }, playing.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;

    controls().gamesPerPairEdit.setValue(2);
    // A replay wait of zero lets the followed games be replayed one after another without a pause.
    controls().remoteReplayWaitEdit.setValue(0);
    ClickConnect();
    // CONNECT shows the wait window at once; its label names the first file awaited, the
    // organiser's settings.
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle().toStdString(), "Wait for remote file");
    EXPECT_EQ(
        dialog->findChild<QLabel*>(QStringLiteral("fileNameLabel"))->text().toStdString(), "Brondel.cfg");
    const Tournament& tournament = window->controller().tournament();
    // On failure the wait window's FTP log is printed, to show how far the downloads got.
    ASSERT_TRUE(WaitUntil([&] { return tournament.TournamentFinished; }, 60000))
        << ::testing::PrintToString(controls().waitForRemoteFile.ftpLogMemo.lines());
    EXPECT_TRUE(tournament.ReplayMode());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(ReadBytes(home.file("List.cfg")), ReadBytes(playing.file("List.cfg")));
    EXPECT_EQ(controls().brainListMemo.lines(),
        (std::vector<std::string> {
            "pbrain-test-instant", "pbrain-test-occupied", "pbrain-test-random" }));
    // The FTP log went to the wait window, over TLS, without the password.
    const std::vector<std::string>& log = controls().waitForRemoteFile.ftpLogMemo.lines();
    EXPECT_TRUE(Contains(log, "FTP logged in over TLS"));
    EXPECT_FALSE(Contains(log, FtpTestServer::Password));
    // At most 100 kept lines plus the newest one, as the FtpLog check in the page memo test shows.
    EXPECT_LE(log.size(), 101u);
    // While the wait window is open it takes the log, so the main window's own FTP log stays
    // empty.
    EXPECT_TRUE(controls().ftpLogMemo.lines().empty());
    // Every game was replayed: the greedy brain won all its matches.
    const TableCells ranking = tournament.RankingTableCells();
    EXPECT_EQ(ranking[1][1], "pbrain-test-instant");
    EXPECT_EQ(ranking[2][1], "6");
}

// The window follows a 15 x 15 tournament of exactly five on its board and by its rule, and shows
// them, although its own settings are of 20 x 20 freestyle.
TEST_F(RemoteWindowTest, ConnectShowsAndReplaysTheFollowedTournamentsBoardAndRule)
{
    TempDir playing;
    WriteRecordServerSettings(playing, server);
    std::filesystem::create_symlink(BinDir() + "/fixture-pbrain_plan", playing.file("pbrain-plan"));
    WriteFile(playing.file("List.cfg"),
        "pbrain-plan moves:0,7;1,7;2,7;4,7;5,7;3,7\r\npbrain-plan moves:14,0;14,2;14,4;14,6;14,8;14,10;12,0;12,2\r\n");
    CliResult run = RunCli(
        { "tournament", "--games", "2", "--upload-records", "--board-size", "15", "--rule", "standard" },
        playing.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;

    controls().gamesPerPairEdit.setValue(2);
    controls().remoteReplayWaitEdit.setValue(0);
    ClickConnect();
    const Tournament& tournament = window->controller().tournament();
    ASSERT_TRUE(WaitUntil([&] { return tournament.TournamentFinished; }, 60000))
        << ::testing::PrintToString(controls().waitForRemoteFile.ftpLogMemo.lines());
    // The viewer's controls and board take the followed tournament's size and rule, not its own.
    EXPECT_EQ(controls().boardSizeEdit.value(), 15);
    EXPECT_EQ(controls().ruleGroup.itemIndex(), int(GameRule::Standard));
    EXPECT_EQ(window->controller().game().board.size, 15);
    // The six in a row ended no game: each brain's moves and losses are the organiser's.
    IniFile state(playing.file("Cup/Brondel.trn"));
    ASSERT_TRUE(state.Load());
    ASSERT_EQ(tournament.Roster.size(), 2u);
    for (const auto& player : tournament.Roster) {
        // Brains are told apart by their full command line; any other name is taken as brain 2.
        const int brain = player->Name == "pbrain-plan moves:0,7;1,7;2,7;4,7;5,7;3,7" ? 1 : 2;
        const std::string section = "Hráč " + std::to_string(brain);
        // The default of -1 makes a missing key fail the comparison.
        EXPECT_EQ(player->MovesCount, state.ReadInteger(section, "MovesCount", -1)) << player->Name;
        EXPECT_EQ(player->LoseSum, state.ReadInteger(section, "LoseSum", -1)) << player->Name;
    }
}

TEST_F(RemoteWindowTest, StopTournamentMonitorEndsTheWaitAndReturnsToTheWindow)
{
    // No organiser has uploaded anything here, so the wait cannot end by itself.
    ClickConnect();
    ASSERT_TRUE(dialog->isVisible());
    // The settings never arrive: the downloads are tried again and again.
    EXPECT_TRUE(WaitUntil(
        [&] { return Contains(controls().waitForRemoteFile.ftpLogMemo.lines(), "550"); }, 10000));
    // The viewer's own settings stay as they are while nothing whole has arrived.
    EXPECT_TRUE(FileExists(home.file("Brondel.cfg")));
    // Leaving the monitor is the only way out of this wait.
    dialog->findChild<QPushButton*>(QStringLiteral("leaveMonitorButton"))->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(window->controller().tournament().TournamentMode);
    // The window is back as it was: its folder, and START ready.
    PumpEvents(100);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(controls().tournamentFolderEdit.text(), "Cup");
    EXPECT_TRUE(window->findChild<QPushButton*>(QStringLiteral("startTournamentButton"))->isEnabled());
    EXPECT_TRUE(controls().errorPicturesBox.checked());
}

// No fixture: there is no FTP server, and the settings hold no RecordServerHost.
TEST(RemoteWithoutServerTest, ConnectWithoutARecordServerSaysWhatToSetAndTouchesNothing)
{
    TempDir home;
    const std::string list = "pbrain-test-instant\r\npbrain-test-random\r\n";
    const std::string settings = "[General]\r\nTournamentDir=Cup\r\n";
    WriteFile(home.file("List.cfg"), list);
    WriteFile(home.file("Brondel.cfg"), settings);
    MainWindow window(home.path());
    window.show();
    std::vector<std::string> messages;
    // A click that opens a message box blocks inside the box's own event loop; this main-thread
    // timer fires inside that loop, records the text and accepts the box so the click returns.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            messages.push_back(box->text().toStdString());
            box->accept();
        }
    });
    answer.start(20);
    // CONNECT and CONTINUE must both refuse in the same way.
    for (const char* button : { "remoteConnectButton", "remoteContinueButton" }) {
        window.findChild<QPushButton*>(QString::fromLatin1(button))->click();
        ASSERT_TRUE(WaitUntil([&] { return !messages.empty(); }, 5000)) << button;
        // The message names both the missing key and the settings file it belongs in.
        EXPECT_NE(messages.back().find("RecordServerHost"), std::string::npos) << messages.back();
        EXPECT_NE(messages.back().find(home.file("Brondel.cfg")), std::string::npos) << messages.back();
        // Cleared so the next button's wait needs a message of its own.
        messages.clear();
        EXPECT_FALSE(window.findChild<QDialog*>(QStringLiteral("waitForRemoteFile"))->isVisible());
        EXPECT_EQ(ReadBytes(home.file("List.cfg")), list);
        EXPECT_EQ(ReadBytes(home.file("Brondel.cfg")), settings);
        EXPECT_EQ(window.controller().controls.tournamentFolderEdit.text(), "Cup");
    }
    EXPECT_EQ(window.controller().controls.brainListMemo.lines(),
        (std::vector<std::string> { "pbrain-test-instant", "pbrain-test-random" }));
}

TEST(PageMemoWindowTest, ADoubleClickOnThePageMemoWritesThePage)
{
    TempDir home;
    MainWindow window(home.path());
    window.show();
    auto& c = window.controller().controls;
    // With the file name field emptied, the page still goes to Gomo_Results.html in the Test
    // folder.
    c.htmlFileEdit.setText("");
    QPlainTextEdit* memo = window.findChild<QPlainTextEdit*>(QStringLiteral("htmlMemo"));
    ASSERT_TRUE(memo);
    // The double click is sent to the viewport, which is where a QPlainTextEdit receives its mouse
    // events.
    QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(memo->viewport(), &click);
    EXPECT_EQ(c.htmlMemo.lines().back(), "</html>");
    EXPECT_TRUE(Contains(c.htmlMemo.lines(), "<th>X. Turnaj</th></tr>"));
    std::vector<std::string> lines;
    ASSERT_TRUE(ReadTextLines(home.file("Test/Gomo_Results.html"), lines));
    EXPECT_EQ(lines, c.htmlMemo.lines());

    // The FTP log keeps 100 lines before each addition.
    for (int i = 0; i < 150; ++i)
        window.controller().FtpLog("FTP line " + std::to_string(i));
    EXPECT_EQ(c.ftpLogMemo.count(), 101);
    EXPECT_EQ(c.ftpLogMemo.line(0), "FTP line 49");
    EXPECT_EQ(c.ftpLogMemo.lines().back(), "FTP line 149");
}

} // namespace
} // namespace korvane::test
