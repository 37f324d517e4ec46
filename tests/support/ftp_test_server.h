#pragma once

// A real FTP server on 127.0.0.1 for the tests (pyftpdlib of the system's python), with or
// without TLS, serving a temporary folder to one user. It logs the names of the commands its
// clients sent, so a test can tell whether a password was sent. Stopped by the destructor.

#include "publish/ftp_client.h"
#include "support/test_support.h"

#include <QProcess>
#include <string>
#include <vector>

namespace korvane::test {

class FtpTestServer {
public:
    static constexpr const char* User = "korvane";
    static constexpr const char* Password = "secret-pw";

    explicit FtpTestServer(bool tls = false);
    ~FtpTestServer();
    FtpTestServer(const FtpTestServer&) = delete;
    FtpTestServer& operator=(const FtpTestServer&) = delete;

    bool running() const { return m_port > 0; }
    // "127.0.0.1:port"
    std::string host() const;
    // The folder the user sees.
    std::string root() const { return m_files.path(); }
    std::string file(const std::string& name) const { return m_files.file(name); }
    // The server's certificate, to be trusted by the client; empty without TLS.
    std::string caFile() const;
    // The test user's account on this server: its certificate trusted with TLS, a plain login
    // allowed without.
    FtpServer account() const;
    // The command names clients sent, one a line ("RNTO name" with the name).
    std::string commandLog() const;
    // The names files were renamed to on the server, in order: the uploads that landed.
    std::vector<std::string> landed() const;
    void stop();
    // Starts a stopped server again on its port, serving the same folder; false when it fails.
    bool start();

private:
    TempDir m_files;
    TempDir m_work;
    bool m_tls;
    QProcess m_process;
    int m_port = 0;
};

} // namespace korvane::test
