#pragma once

// FtpClient moves single files to and from an FTP server with libcurl: explicit FTPS whenever the
// server offers it, and a password in clear text only where the server's settings allow plain
// FTP. Uploads go up under a temporary name and are renamed once complete, downloads are written
// beside the target and renamed once complete, so neither side ever sees a partial file under
// the real name. Its events arrive as log lines through the callback, on the thread that runs
// the transfer. One transfer at a time; any one thread.

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace korvane {

// The environment variable that gives the headless program its FTP password.
constexpr const char* FtpPasswordVariable = "KORVANE_FTP_PASSWORD";

struct FtpServer {
    std::string host; // "name" or "name:port"
    // The folder below the login folder where the files are; empty: the login folder itself.
    // Missing folders are made on upload.
    std::string folder;
    std::string user;
    // Kept in memory only. Empty: the password of ~/.netrc for this host; without one there
    // the login is not tried (except for anonymous FTP).
    std::string password;
    // The password may go in clear text when the server offers no TLS.
    bool plainAllowed = false;
    // Extra certificates to trust (a server with its own certificate); empty: the system's.
    std::string caFile;
    int connectTimeoutS = 10;
    // A transfer that moves no byte for this long is given up.
    int stallTimeoutS = 20;
};

class FtpError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A transfer that failed on this side: the downloaded file could not be written here.
class FtpLocalError : public FtpError {
public:
    using FtpError::FtpError;
};

class FtpClient {
public:
    using LogFn = std::function<void(const std::string&)>;
    explicit FtpClient(LogFn log);

    // Puts the local file under remoteName in the server's current directory, replacing it.
    // Throws FtpError.
    void Upload(
        const FtpServer& server, const std::string& localPath, const std::string& remoteName);
    // Fetches remoteName into localPath, replacing it only when the whole file arrived. Throws
    // FtpError; a failed download leaves no file at localPath that was not there before.
    void Download(
        const FtpServer& server, const std::string& remoteName, const std::string& localPath);

    // Whether the last connection was protected by TLS.
    bool LastUsedTls() const { return m_tls; }
    // Whether the server accepted the login of the last connection.
    bool LastLoggedIn() const { return m_loggedIn; }

    // The state of one transfer, shared with libcurl's callbacks.
    struct Transfer;
    void LogLine(const std::string& line) const;

private:
    void Run(Transfer& transfer);
    void Log(const std::string& line) const;

    LogFn m_log;
    bool m_tls = false;
    bool m_loggedIn = false;
};

// The password of the environment variable above, or empty.
std::string FtpPasswordFromEnvironment();

// Whether the netrc file (~/.netrc) holds a password for the user on the host (its port
// ignored); a "default" entry counts.
bool NetrcHasPassword(
    const std::string& netrcText, const std::string& host, const std::string& user);

// "folder/name", or the name alone without a folder.
std::string RemotePathOf(const FtpServer& server, const std::string& name);

} // namespace korvane
