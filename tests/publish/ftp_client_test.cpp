// The built-in FTP client against a real FTP server on loopback: uploads and downloads arrive
// byte for byte, TLS is used when offered and a password is never sent in clear text unless
// allowed, and a failed transfer leaves no partial file.

#include "platform/text_file.h"
#include "publish/ftp_client.h"
#include "support/ftp_test_server.h"
#include "support/test_support.h"

#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace korvane;
using namespace korvane::test;

namespace {

// The stream is a temporary, so it is flushed and closed at the end of this statement and the file
// is whole before the next line uploads or reads it; binary mode keeps every "\r\n" exactly as
// given.
void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string SomeBytes()
{
    std::string bytes;
    for (int i = 0; i < 5000; ++i)
        bytes += char(i * 7 % 256);
    return bytes + "\r\nlast line \xe8\r\n";
}

// Starts from the test server's own account and sets only whether a password may go in clear text,
// plus a stall timeout of 5 s.
FtpServer ServerOf(const FtpTestServer& server, bool plainAllowed)
{
    FtpServer s = server.account();
    s.plainAllowed = plainAllowed;
    s.stallTimeoutS = 5;
    return s;
}

// The lambda captures this, so the client writes into this very object's lines. lines is declared
// before client, so it exists before the client can log.
struct Logged {
    std::vector<std::string> lines;
    FtpClient client { [this](const std::string& line) { lines.push_back(line); } };
    // Matches a substring in any logged line, so a test can check a phrase without knowing the
    // rest of the line.
    bool has(const std::string& text) const
    {
        for (const std::string& line : lines)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }
};

} // namespace

TEST(FtpClient, UploadAndDownloadArriveByteForByteOverTlsOrPlain)
{
    for (bool tls : { true, false }) {
        SCOPED_TRACE(tls ? "TLS" : "plain");
        // The server offers TLS only when tls is true.
        FtpTestServer server(tls);
        ASSERT_TRUE(server.running());
        TempDir local;
        const std::string bytes = SomeBytes();
        WriteBytes(local.file("0102pbpb01.rec"), bytes);
        Logged log;
        // Clear text is allowed only against the plain server. Against the TLS server it is
        // forbidden, so a successful login there also shows that TLS was used.
        log.client.Upload(ServerOf(server, !tls), local.file("0102pbpb01.rec"), "0102pbpb01.rec");
        EXPECT_EQ(ReadBytes(server.file("0102pbpb01.rec")), bytes);
        // The upload may go through a ".part" name, but no such file may be left once it is done.
        EXPECT_FALSE(FileExists(server.file("0102pbpb01.rec.part")));
        EXPECT_EQ(log.client.LastUsedTls(), tls);
        EXPECT_TRUE(log.has(tls ? "over TLS" : "without TLS"));
        EXPECT_TRUE(log.has("FTP connected"));
        EXPECT_TRUE(log.has("FTP disconnected"));
        EXPECT_TRUE(log.has("FTP Begin MaxWorkCount " + std::to_string(bytes.size())));
        EXPECT_TRUE(log.has("FTP End"));
        // The password must not appear in any log line, in either mode.
        EXPECT_FALSE(log.has(FtpTestServer::Password));

        // A page name with a blank, replacing an older file of the same name.
        WriteBytes(server.file("Turnaj 2006.html"), "old");
        // The server already has "old" under this name, so the upload must replace it.
        WriteBytes(local.file("Turnaj 2006.html"), "<HTML>\r\n</HTML>\r\n");
        log.client.Upload(
            ServerOf(server, !tls), local.file("Turnaj 2006.html"), "Turnaj 2006.html");
        EXPECT_EQ(ReadBytes(server.file("Turnaj 2006.html")), "<HTML>\r\n</HTML>\r\n");

        // Download of the file uploaded above must give back the same 5015 bytes.
        log.client.Download(ServerOf(server, !tls), "0102pbpb01.rec", local.file("copy.rec"));
        EXPECT_EQ(ReadBytes(local.file("copy.rec")), bytes);
    }
}

TEST(FtpClient, RequiredTlsAgainstAPlainServerSendsNoPassword)
{
    // A plain server with clear text forbidden: the client must try AUTH, then give up before USER
    // or PASS.
    FtpTestServer server(false);
    ASSERT_TRUE(server.running());
    TempDir local;
    WriteBytes(local.file("a.rec"), "x");
    Logged log;
    EXPECT_THROW(
        log.client.Upload(ServerOf(server, false), local.file("a.rec"), "a.rec"), FtpError);
    EXPECT_THAT(server.commandLog(), ::testing::HasSubstr("AUTH"));
    EXPECT_EQ(server.commandLog().find("PASS"), std::string::npos);
    EXPECT_EQ(server.commandLog().find("USER"), std::string::npos);
    EXPECT_FALSE(FileExists(server.file("a.rec")));
}

TEST(FtpClient, FailedDownloadsLeaveNoFile)
{
    FtpTestServer server(false);
    ASSERT_TRUE(server.running());
    TempDir local;
    // The test server cuts off transfers of names that begin with "drop-", which is the "dropped"
    // case below.
    WriteBytes(server.file("drop-0102pbpb01.rec"), SomeBytes());
    Logged log;
    const FtpServer s = ServerOf(server, true);
    struct Case {
        const char* what;
        std::string remote;
        FtpServer server;
    };
    FtpServer down = s;
    // Port 1 on loopback has no listener, so the connection is refused.
    down.host = "127.0.0.1:1";
    FtpServer wrongPassword = s;
    wrongPassword.password = "wrong";
    for (const Case& c : { Case { "dropped", "drop-0102pbpb01.rec", s },
             Case { "missing", "none.rec", s }, Case { "server down", "drop-0102pbpb01.rec", down },
             Case { "wrong password", "drop-0102pbpb01.rec", wrongPassword } }) {
        SCOPED_TRACE(c.what);
        // Each case uses the same local target, so a file or ".part" left by one case would also
        // fail the checks of the next.
        EXPECT_THROW(log.client.Download(c.server, c.remote, local.file("got.rec")), FtpError);
        EXPECT_FALSE(FileExists(local.file("got.rec")));
        EXPECT_FALSE(FileExists(local.file("got.rec.part")));
    }
}

TEST(FtpClient, APasswordFromNetrcIsUsedWhenNoneIsGiven)
{
    FtpTestServer server(true);
    ASSERT_TRUE(server.running());
    TempDir home;
    WriteBytes(home.file(".netrc"),
        std::string("machine 127.0.0.1 login ") + FtpTestServer::User + " password "
            + FtpTestServer::Password + "\n");
    ScopedEnv homeVar("HOME", home.path());
    WriteBytes(home.file("a.rec"), "abc");
    FtpServer s = ServerOf(server, false);
    // With no password given, the client must take it from the .netrc that HOME points to.
    s.password.clear();
    Logged log;
    log.client.Upload(s, home.file("a.rec"), "a.rec");
    EXPECT_EQ(ReadBytes(server.file("a.rec")), "abc");
}

TEST(FtpClient, ALoginIsCalledLoggedInOnlyOnceTheServerAcceptedIt)
{
    FtpTestServer server(true);
    ASSERT_TRUE(server.running());
    TempDir local;
    WriteBytes(local.file("a.rec"), "x");
    FtpServer wrong = ServerOf(server, false);
    wrong.password = "wrong";
    Logged log;
    try {
        log.client.Upload(wrong, local.file("a.rec"), "a.rec");
        ADD_FAILURE() << "a wrong password uploaded";
    } catch (const FtpError& error) {
        // The message names the user and the server's reply code, 530.
        EXPECT_THAT(error.what(), ::testing::HasSubstr("refused the login of korvane: 530"));
    }
    EXPECT_FALSE(log.has("logged in"));
    EXPECT_FALSE(log.client.LastLoggedIn());
    EXPECT_FALSE(FileExists(server.file("a.rec")));

    // Without any password (none given, none in ~/.netrc) no login is tried at all.
    TempDir emptyHome;
    // HOME now points to an empty folder, so no .netrc can supply a password.
    ScopedEnv home("HOME", emptyHome.path());
    FtpServer none = ServerOf(server, false);
    none.password.clear();
    // The command log must not grow at all, which shows that the client never even connected.
    const std::size_t commandsBefore = server.commandLog().size();
    try {
        log.client.Upload(none, local.file("a.rec"), "a.rec");
        ADD_FAILURE() << "uploaded without a password";
    } catch (const FtpError& error) {
        EXPECT_THAT(error.what(), ::testing::HasSubstr("no password for korvane"));
        // The message names the environment variable through which a password can be given.
        EXPECT_THAT(error.what(), ::testing::HasSubstr("KORVANE_FTP_PASSWORD"));
    }
    EXPECT_EQ(server.commandLog().size(), commandsBefore);

    // The same client with the right account: LastLoggedIn is now true, so the flag reflects the
    // latest attempt.
    log.client.Upload(ServerOf(server, false), local.file("a.rec"), "a.rec");
    EXPECT_TRUE(log.client.LastLoggedIn());
    EXPECT_TRUE(log.has("FTP logged in over TLS"));
}

TEST(FtpClient, FilesGoIntoTheServersFolderWhichIsMadeWhenMissing)
{
    FtpTestServer server(false);
    ASSERT_TRUE(server.running());
    TempDir local;
    WriteBytes(local.file("0102pbpb01.rec"), "moves");
    FtpServer s = ServerOf(server, true);
    // Two levels with a blank in the name, and neither exists on the server yet.
    s.folder = "records/Cup 2026";
    Logged log;
    log.client.Upload(s, local.file("0102pbpb01.rec"), "0102pbpb01.rec");
    EXPECT_EQ(ReadBytes(server.file("records/Cup 2026/0102pbpb01.rec")), "moves");
    EXPECT_FALSE(FileExists(server.file("0102pbpb01.rec")));
    // The download uses the same folder, so the name is looked up under records/Cup 2026.
    log.client.Download(s, "0102pbpb01.rec", local.file("back.rec"));
    EXPECT_EQ(ReadBytes(local.file("back.rec")), "moves");
}

TEST(FtpClient, FailuresAreToldInWords)
{
    FtpTestServer server(false);
    ASSERT_TRUE(server.running());
    TempDir local;
    FtpServer down = ServerOf(server, true);
    down.host = "127.0.0.1:1";
    Logged log;
    struct Case {
        const char* what;
        FtpServer server;
        std::string remote;
        const char* words;
    };
    for (const Case& c :
        { Case { "server down", down, "a.rec", "cannot connect to the FTP server" },
            Case { "missing file", ServerOf(server, true), "none.rec", "is not on the server" } }) {
        SCOPED_TRACE(c.what);
        try {
            log.client.Download(c.server, c.remote, local.file("got.rec"));
            ADD_FAILURE() << "no failure";
        } catch (const FtpError& error) {
            EXPECT_THAT(error.what(), ::testing::HasSubstr(c.words));
            // The wording must be plain and must not show raw errno text.
            EXPECT_THAT(error.what(), ::testing::Not(::testing::HasSubstr("errno")));
        }
    }
    // A download that cannot be written here is a failure of this side, with its reason.
    FtpServer up = ServerOf(server, true);
    WriteBytes(server.file("a.rec"), "x");
    // The target folder does not exist locally, so the failure is on this side and raises
    // FtpLocalError.
    EXPECT_THROW(
        log.client.Download(up, "a.rec", local.file("no such folder/a.rec")), FtpLocalError);
}

TEST(FtpClient, NetrcEntriesAreFoundForTheirHostAndUser)
{
    const std::string netrc = "machine ftp.example.org login ann password one\n"
                              "machine 127.0.0.1\n  login korvane\n  password two\n";
    EXPECT_TRUE(NetrcHasPassword(netrc, "ftp.example.org", "ann"));
    // The host is matched with its ":port" and any "/path" removed from the address.
    EXPECT_TRUE(NetrcHasPassword(netrc, "127.0.0.1:2121", "korvane"));
    EXPECT_TRUE(NetrcHasPassword(netrc, "127.0.0.1:2121/dir", "korvane"));
    // The login must match as well; the right machine with another user finds nothing.
    EXPECT_FALSE(NetrcHasPassword(netrc, "ftp.example.org", "bob"));
    EXPECT_FALSE(NetrcHasPassword(netrc, "other.org", "ann"));
    // A "default" entry matches any host, while empty text has no entries at all.
    EXPECT_TRUE(NetrcHasPassword("default login x password y", "other.org", "x"));
    EXPECT_FALSE(NetrcHasPassword("", "other.org", "x"));
}
