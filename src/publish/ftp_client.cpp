/*
 * Moves one file to or from an FTP server through one libcurl easy handle per transfer. Upload and
 * Download fill a Transfer with the server, the remote name, the open local file and any commands
 * to run afterwards; Run checks for a password, sets up the handle and performs the transfer.
 * During it, the debug, progress, read and write callbacks share that Transfer, noting TLS, the
 * login and the server's refusals, and turning events into log lines. Afterwards Run copies the
 * TLS and login state into the client and turns a failure into FtpError or FtpLocalError, worded
 * by DescribeFailure.
 */
#include "publish/ftp_client.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <curl/curl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <sstream>

namespace korvane {

namespace {

// Upload uses the suffix for the name on the server and Download for the name on disk, until each
// is renamed into place.
constexpr const char* PartSuffix = ".part";

using uchar = unsigned char;

// The first FtpClient constructed initialises libcurl for the whole process; later ones skip it.
void InitCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Debug data from libcurl carries its line end: "230 Logged in\r\n" becomes "230 Logged in".
std::string StripLineEnd(const char* data, std::size_t size)
{
    std::string line(data, size);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    return line;
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

struct CurlCleanup {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct SlistCleanup {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

} // namespace

// Lives on the stack of Upload or Download for the length of Run; libcurl hands its address to
// every callback.
struct FtpClient::Transfer {
    Transfer(const FtpServer& s, std::string name)
        : server(s)
        , remoteName(std::move(name))
    {
    }
    const FtpServer& server;
    std::string remoteName; // the name in the URL
    // Non-null makes Run set up an upload; otherwise the transfer is a download into download.
    std::FILE* upload = nullptr;
    curl_off_t uploadSize = 0;
    std::FILE* download = nullptr;
    std::vector<std::string> afterwards; // commands once the file is up
    // What the connection did, as seen in its commands and answers.
    bool connected = false;
    bool authSent = false;
    bool tls = false;
    bool userSent = false;
    bool passwordSent = false;
    bool loggedIn = false;
    std::string refusal; // the server's last answer of failure
    std::string loginRefusal; // its answer to the login, when it refused it
    // The errno of a short local write, or EIO when errno was not set; 0 while every write went
    // through.
    int writeErrno = 0;
    bool begun = false;
    // Starts at -1 so that the first count after the start, even 0, is logged.
    curl_off_t lastCount = -1;
    // Set by Run, so that callbacks can log through the client.
    const FtpClient* client = nullptr;
};

FtpClient::FtpClient(LogFn log)
    : m_log(std::move(log))
{
    InitCurlOnce();
}

void FtpClient::Log(const std::string& line) const
{
    if (m_log)
        m_log(line);
}

std::string FtpPasswordFromEnvironment()
{
    const char* value = std::getenv(FtpPasswordVariable);
    return value ? value : "";
}

namespace {

// The three-digit code at the start of an answer: "530 Login incorrect" gives 530 and
// "230-Welcome" gives 230; a line that does not start with three digits gives 0.
int ReplyCode(const std::string& line)
{
    if (line.size() < 3 || !std::isdigit(uchar(line[0])) || !std::isdigit(uchar(line[1]))
        || !std::isdigit(uchar(line[2])))
        return 0;
    return std::stoi(line.substr(0, 3));
}

// What an answer of the server tells about the connection: TLS on, the login accepted or refused.
void NoteAnswer(FtpClient::Transfer& t, const std::string& line)
{
    const int code = ReplyCode(line);
    // 234 is the answer accepting AUTH, so it marks TLS only after AUTH went out.
    if (t.authSent && !t.tls && code == 234)
        t.tls = true;
    if (code == 230 && t.userSent)
        t.loggedIn = true;
    if (code >= 400) {
        t.refusal = line;
        // A 530 after USER and before any 230 is kept as the login's own refusal, apart from later
        // failures.
        if (t.userSent && !t.loggedIn && code == 530)
            t.loginRefusal = line;
    }
}

// The client's events as log lines. Only the server's answers are logged, never what the client
// sends, so the password cannot reach the log.
int OnDebug(CURL*, curl_infotype type, char* data, std::size_t size, void* context)
{
    // Outgoing commands only set flags; incoming answers are noted and logged; of libcurl's text,
    // only the first "Connected to" line is logged. Returning 0 is what libcurl expects here.
    auto& t = *static_cast<FtpClient::Transfer*>(context);
    const std::string line = StripLineEnd(data, size);
    switch (type) {
    case CURLINFO_TEXT:
        if (!t.connected && line.rfind("Connected to ", 0) == 0) {
            t.connected = true;
            t.client->LogLine("FTP connected");
        }
        break;
    case CURLINFO_HEADER_OUT:
        if (line.rfind("AUTH ", 0) == 0)
            t.authSent = true;
        if (line.rfind("USER", 0) == 0)
            t.userSent = true;
        if (line.rfind("PASS", 0) == 0)
            t.passwordSent = true;
        break;
    case CURLINFO_HEADER_IN:
        NoteAnswer(t, line);
        t.client->LogLine("FTP " + line);
        break;
    default:
        break;
    }
    return 0;
}

int OnProgress(void* context, curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t ulnow)
{
    auto& t = *static_cast<FtpClient::Transfer*>(context);
    // An upload counts against the local file's size, a download against the total the server
    // gives.
    const curl_off_t total = t.upload ? t.uploadSize : dltotal;
    const curl_off_t now = t.upload ? ulnow : dlnow;
    // Begin is logged once, as soon as a total or a count is first non-zero; WorkCount follows
    // each change of the count. For an upload of 1000 bytes: "Begin MaxWorkCount 1000", then
    // "WorkCount 0" and on up to 1000.
    if (!t.begun && (total > 0 || now > 0)) {
        t.begun = true;
        t.client->LogLine("FTP Begin MaxWorkCount " + std::to_string(total));
    }
    if (t.begun && now != t.lastCount) {
        t.lastCount = now;
        t.client->LogLine("FTP WorkCount " + std::to_string(now));
    }
    return 0;
}

std::size_t OnRead(char* buffer, std::size_t size, std::size_t count, void* context)
{
    // At the end of the file fread returns 0, which tells libcurl the upload is complete.
    return std::fread(buffer, size, count, static_cast<FtpClient::Transfer*>(context)->upload);
}

std::size_t OnWrite(char* buffer, std::size_t size, std::size_t count, void* context)
{
    auto& t = *static_cast<FtpClient::Transfer*>(context);
    const std::size_t written = std::fwrite(buffer, size, count, t.download);
    // A short write is passed back to libcurl, which then ends the transfer with
    // CURLE_WRITE_ERROR.
    if (written != count)
        t.writeErrno = errno ? errno : EIO;
    return written;
}

std::string Escaped(CURL* handle, const std::string& text)
{
    char* escaped = curl_easy_escape(handle, text.c_str(), int(text.size()));
    // If libcurl cannot escape the text, the result is empty.
    std::string result = escaped ? escaped : "";
    curl_free(escaped);
    return result;
}

// Each part of the path escaped on its own, so that a folder stays a folder and a name with
// a slash or a blank stays one name.
std::string EscapedPath(CURL* handle, const std::string& path)
{
    // Splits at each slash: "games/a b.txt" becomes "games/a%20b.txt"; the last part runs from the
    // last slash to the end, since npos - from takes the rest.
    std::string escaped;
    std::size_t from = 0;
    while (true) {
        const std::size_t slash = path.find('/', from);
        escaped += Escaped(handle, path.substr(from, slash - from));
        if (slash == std::string::npos)
            return escaped;
        escaped += '/';
        from = slash + 1;
    }
}

// Without a password the user goes into the address, where the ~/.netrc lookup finds it.
std::string Url(CURL* handle, const FtpServer& server, const std::string& name)
{
    // With a password, the user name and password go through handle options and the URL carries no
    // user.
    const std::string user
        = server.password.empty() ? Escaped(handle, server.user) + "@" : std::string();
    return "ftp://" + user + server.host + "/" + EscapedPath(handle, RemotePathOf(server, name));
}

std::string HostName(const std::string& host)
{
    // "[::1]:21" gives "::1", "name:21" and "name/x" give "name".
    if (!host.empty() && host.front() == '[')
        return host.substr(1, host.find(']') - 1);
    return host.substr(0, host.find_first_of(":/"));
}

bool IsAnonymous(const std::string& user)
{
    return user.empty() || user == "anonymous" || user == "ftp";
}

std::string NetrcPath()
{
    // Without HOME the path is "/.netrc".
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.netrc";
}

std::string ReadWholeFile(const std::string& path)
{
    // A file that cannot be opened gives empty text.
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// The server's answer, quoted, after a description of the failure.
std::string WithAnswer(const std::string& text, const std::string& answer)
{
    return answer.empty() ? text : text + " (the server said \"" + answer + "\")";
}

// A failed transfer in words the user can act on; libcurl's own text only as a last resort.
std::string DescribeFailure(CURLcode result, const FtpClient::Transfer& t, const char* error)
{
    const std::string& host = t.server.host;
    switch (result) {
    case CURLE_USE_SSL_FAILED:
        return "the server " + host
            + " offers no TLS and plain FTP is not allowed for it: the password was not sent";
    case CURLE_LOGIN_DENIED:
        // The login's own refusal is preferred; failing that, the last failure answer seen.
        return "the server " + host + " refused the login of " + t.server.user + ": "
            + (t.loginRefusal.empty() ? t.refusal : t.loginRefusal);
    case CURLE_COULDNT_RESOLVE_HOST:
        return "the FTP server's name " + HostName(host) + " is unknown";
    case CURLE_COULDNT_CONNECT:
        return "cannot connect to the FTP server " + host + ": it is down or the port is wrong";
    case CURLE_OPERATION_TIMEDOUT:
        return "the FTP server " + host + " stopped answering";
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_FTP_ACCEPT_FAILED:
    case CURLE_FTP_CANT_GET_HOST:
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_FTP_WEIRD_SERVER_REPLY:
        return WithAnswer("the connection to the FTP server " + host + " broke off", t.refusal);
    case CURLE_REMOTE_FILE_NOT_FOUND:
        return WithAnswer("the file is not on the server " + host + " yet", t.refusal);
    case CURLE_UPLOAD_FAILED:
    case CURLE_REMOTE_ACCESS_DENIED:
    case CURLE_QUOTE_ERROR:
    case CURLE_REMOTE_DISK_FULL:
    case CURLE_FTP_COULDNT_RETR_FILE:
        return WithAnswer("the server " + host + " refused the file", t.refusal);
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
        return "the certificate of the FTP server " + host
            + " is not trusted: name the certificate of its authority in FtpCaFile of "
              "Brondel.cfg";
    case CURLE_READ_ERROR:
        return "the file to upload could not be read";
    case CURLE_WRITE_ERROR:
        return std::string("the downloaded file could not be written: ")
            + std::strerror(t.writeErrno ? t.writeErrno : EIO);
    default:
        // libcurl's error buffer is used when it was filled, else the generic text for the code.
        return WithAnswer(std::string("the FTP transfer with ") + host
                + " failed: " + (error[0] ? error : curl_easy_strerror(result)),
            t.refusal);
    }
}

} // namespace

void FtpClient::LogLine(const std::string& line) const
{
    // Public so that the callbacks, which live outside the class, can reach the private Log.
    Log(line);
}

bool NetrcHasPassword(
    const std::string& netrcText, const std::string& host, const std::string& user)
{
    // Tokens are split at blanks; "machine" or "default" starts a new entry and forgets its login,
    // and a password counts only inside an entry for the host, for any user when either login or
    // user is empty. With "machine h login a password p", host "h:21" and user "a" give true, user
    // "b" gives false.
    std::istringstream tokens(netrcText);
    const std::string wanted = HostName(host);
    bool inEntry = false;
    std::string login;
    for (std::string token; tokens >> token;) {
        if (token == "machine" || token == "default") {
            std::string machine;
            if (token == "machine")
                tokens >> machine;
            inEntry = token == "default" || machine == wanted;
            login.clear();
        } else if (token == "login") {
            tokens >> login;
        } else if (token == "password") {
            std::string password;
            tokens >> password;
            if (inEntry && (login.empty() || user.empty() || login == user))
                return true;
        }
    }
    return false;
}

std::string RemotePathOf(const FtpServer& server, const std::string& name)
{
    // Slashes at both ends are dropped: folder "/pub/" and name "x" give "pub/x"; an empty folder
    // gives "x".
    std::string folder = server.folder;
    while (!folder.empty() && folder.back() == '/')
        folder.pop_back();
    while (!folder.empty() && folder.front() == '/')
        folder.erase(0, 1);
    return folder.empty() ? name : folder + "/" + name;
}

void FtpClient::Run(Transfer& t)
{
    t.client = this;
    // Cleared first, so that a transfer that throws before it connects leaves both false.
    m_tls = false;
    m_loggedIn = false;
    const FtpServer& s = t.server;
    // An empty PASS would only earn a refusal, and the user would not learn what is missing.
    if (s.password.empty() && !IsAnonymous(s.user)
        && !NetrcHasPassword(ReadWholeFile(NetrcPath()), s.host, s.user))
        throw FtpError("no password for " + s.user + " on the FTP server " + s.host
            + ": give it in the Password field, in the variable " + FtpPasswordVariable
            + " or in ~/.netrc");
    std::unique_ptr<CURL, CurlCleanup> handle(curl_easy_init());
    if (!handle)
        throw FtpError("the FTP client cannot start");
    CURL* h = handle.get();
    // Starts empty so DescribeFailure can tell whether libcurl wrote an error text into it.
    char error[CURL_ERROR_SIZE] = "";
    const std::string url = Url(h, s, t.remoteName);
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error);
    // libcurl then uses no signals for its timeouts, as a process with several threads needs.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    if (!s.password.empty()) {
        curl_easy_setopt(h, CURLOPT_USERNAME, s.user.c_str());
        curl_easy_setopt(h, CURLOPT_PASSWORD, s.password.c_str());
    } else {
        // Without a password, the user in the URL is looked up in ~/.netrc; with no entry the
        // login goes on without a password, as for anonymous FTP.
        curl_easy_setopt(h, CURLOPT_NETRC, long(CURL_NETRC_OPTIONAL));
    }
    // The login must go over TLS; the files themselves are published anyway, and some servers
    // cannot protect the data connection, so only the control connection has to be protected.
    curl_easy_setopt(
        h, CURLOPT_USE_SSL, long(s.plainAllowed ? CURLUSESSL_TRY : CURLUSESSL_CONTROL));
    if (!s.caFile.empty())
        curl_easy_setopt(h, CURLOPT_CAINFO, s.caFile.c_str());
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, long(s.connectTimeoutS));
    curl_easy_setopt(h, CURLOPT_FTP_RESPONSE_TIMEOUT, long(s.stallTimeoutS));
    // Less than 1 byte per second for stallTimeoutS seconds ends the transfer; the response
    // timeout covers a server that stops answering commands.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, long(s.stallTimeoutS));
    // The debug callback is only called in verbose mode, so the log depends on this.
    curl_easy_setopt(h, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, OnDebug);
    curl_easy_setopt(h, CURLOPT_DEBUGDATA, &t);
    // Progress callbacks run only with progress switched on.
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &t);
    std::unique_ptr<curl_slist, SlistCleanup> commands;
    for (const std::string& command : t.afterwards)
        commands.reset(curl_slist_append(commands.release(), command.c_str()));
    if (commands)
        curl_easy_setopt(h, CURLOPT_POSTQUOTE, commands.get());
    if (t.upload) {
        curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(h, CURLOPT_FTP_CREATE_MISSING_DIRS, long(CURLFTP_CREATE_DIR_RETRY));
        curl_easy_setopt(h, CURLOPT_READFUNCTION, OnRead);
        curl_easy_setopt(h, CURLOPT_READDATA, &t);
        curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, t.uploadSize);
    } else {
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, OnWrite);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
    }
    // Blocks until the transfer ends; the handle is freed before the logging, so "disconnected"
    // follows the connection's end.
    const CURLcode result = curl_easy_perform(h);
    handle.reset();
    m_tls = t.tls;
    m_loggedIn = t.loggedIn;
    if (t.connected) {
        // Only once the server accepted the password: a refused login is no login.
        if (t.loggedIn)
            Log(t.tls ? "FTP logged in over TLS (FTPS)" : "FTP logged in without TLS: plain FTP");
        Log("FTP disconnected");
    }
    // Only a local write with a recorded errno becomes FtpLocalError; every other failure is
    // FtpError.
    if (result == CURLE_WRITE_ERROR && t.writeErrno)
        throw FtpLocalError(DescribeFailure(result, t, error));
    if (result != CURLE_OK)
        throw FtpError(DescribeFailure(result, t, error));
    Log("FTP End");
}

void FtpClient::Upload(
    const FtpServer& server, const std::string& localPath, const std::string& remoteName)
{
    File file(std::fopen(localPath.c_str(), "rb"));
    if (!file)
        throw FtpError("Cannot open file " + localPath + ": " + std::strerror(errno));
    Transfer t(server, remoteName + PartSuffix);
    t.upload = file.get();
    std::error_code ignored;
    t.uploadSize = curl_off_t(std::filesystem::file_size(localPath, ignored));
    // Readers of the server see the old file or the whole new one, never a part of it.
    t.afterwards
        = { "*DELE " + remoteName, "RNFR " + remoteName + PartSuffix, "RNTO " + remoteName };
    Run(t);
}

void FtpClient::Download(
    const FtpServer& server, const std::string& remoteName, const std::string& localPath)
{
    const std::string partPath = localPath + PartSuffix;
    File file(std::fopen(partPath.c_str(), "wb"));
    if (!file)
        throw FtpLocalError("Cannot create file " + partPath + ": " + std::strerror(errno));
    Transfer t(server, remoteName);
    t.download = file.get();
    try {
        Run(t);
    } catch (...) {
        file.reset();
        std::remove(partPath.c_str());
        throw;
    }
    // Buffered data may fail only on flush or close, so both are checked; errno is taken at once,
    // before later calls change it, and release keeps the deleter from closing the file again.
    const bool written = std::fflush(file.get()) == 0 && std::fclose(file.release()) == 0;
    const int writeError = errno;
    file.reset();
    std::error_code failed;
    // The part file replaces localPath only after a clean close; otherwise, or when the rename
    // fails, it is removed.
    if (written)
        std::filesystem::rename(partPath, localPath, failed);
    if (!written || failed) {
        std::remove(partPath.c_str());
        throw FtpLocalError("Cannot create file " + localPath + ": "
            + (failed ? failed.message() : std::string(std::strerror(writeError))));
    }
}

} // namespace korvane
