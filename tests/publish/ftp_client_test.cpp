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

FtpServer ServerOf(const FtpTestServer& server, bool plainAllowed)
{
    FtpServer s;
    s.host = server.host();
    s.user = FtpTestServer::User;
    s.password = FtpTestServer::Password;
    s.plainAllowed = plainAllowed;
    s.caFile = server.caFile();
    s.stallTimeoutS = 5;
    return s;
}

struct Logged {
    std::vector<std::string> lines;
    FtpClient client { [this](const std::string& line) { lines.push_back(line); } };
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
        FtpTestServer server(tls);
        ASSERT_TRUE(server.running());
        TempDir local;
        const std::string bytes = SomeBytes();
        WriteBytes(local.file("0102pbpb01.rec"), bytes);
        Logged log;
        log.client.Upload(ServerOf(server, !tls), local.file("0102pbpb01.rec"), "0102pbpb01.rec");
        EXPECT_EQ(ReadBytes(server.file("0102pbpb01.rec")), bytes);
        EXPECT_FALSE(FileExists(server.file("0102pbpb01.rec.part")));
        EXPECT_EQ(log.client.LastUsedTls(), tls);
        EXPECT_TRUE(log.has(tls ? "over TLS" : "without TLS"));
        EXPECT_TRUE(log.has("FTP connected"));
        EXPECT_TRUE(log.has("FTP disconnected"));
        EXPECT_TRUE(log.has("FTP Begin MaxWorkCount " + std::to_string(bytes.size())));
        EXPECT_TRUE(log.has("FTP End"));
        EXPECT_FALSE(log.has(FtpTestServer::Password));

        // A page name with a blank, replacing an older file of the same name.
        WriteBytes(server.file("Turnaj 2006.html"), "old");
        WriteBytes(local.file("Turnaj 2006.html"), "<HTML>\r\n</HTML>\r\n");
        log.client.Upload(
            ServerOf(server, !tls), local.file("Turnaj 2006.html"), "Turnaj 2006.html");
        EXPECT_EQ(ReadBytes(server.file("Turnaj 2006.html")), "<HTML>\r\n</HTML>\r\n");

        log.client.Download(ServerOf(server, !tls), "0102pbpb01.rec", local.file("copy.rec"));
        EXPECT_EQ(ReadBytes(local.file("copy.rec")), bytes);
    }
}

TEST(FtpClient, RequiredTlsAgainstAPlainServerSendsNoPassword)
{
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
    WriteBytes(server.file("drop-0102pbpb01.rec"), SomeBytes());
    Logged log;
    const FtpServer s = ServerOf(server, true);
    struct Case {
        const char* what;
        std::string remote;
        FtpServer server;
    };
    FtpServer down = s;
    down.host = "127.0.0.1:1";
    FtpServer wrongPassword = s;
    wrongPassword.password = "wrong";
    for (const Case& c : { Case { "dropped", "drop-0102pbpb01.rec", s },
             Case { "missing", "none.rec", s }, Case { "server down", "drop-0102pbpb01.rec", down },
             Case { "wrong password", "drop-0102pbpb01.rec", wrongPassword } }) {
        SCOPED_TRACE(c.what);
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
    s.password.clear();
    Logged log;
    log.client.Upload(s, home.file("a.rec"), "a.rec");
    EXPECT_EQ(ReadBytes(server.file("a.rec")), "abc");
}
