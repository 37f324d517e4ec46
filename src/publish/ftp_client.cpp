#include "publish/ftp_client.h"

#include <cstdio>
#include <cstdlib>
#include <curl/curl.h>
#include <filesystem>
#include <memory>
#include <mutex>

namespace korvane {

namespace {

constexpr const char* PartSuffix = ".part";

void InitCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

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

struct FtpClient::Transfer {
    Transfer(const FtpServer& s, std::string name)
        : server(s)
        , remoteName(std::move(name))
    {
    }
    const FtpServer& server;
    std::string remoteName; // the name in the URL
    std::FILE* upload = nullptr;
    curl_off_t uploadSize = 0;
    std::FILE* download = nullptr;
    std::vector<std::string> afterwards; // commands once the file is up
    // What the connection did, as seen in its commands and answers.
    bool connected = false;
    bool authSent = false;
    bool tls = false;
    bool passwordSent = false;
    bool begun = false;
    curl_off_t lastCount = -1;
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

// The client's events as log lines. Only the server's answers are logged, never what the client
// sends, so the password cannot reach the log.
int OnDebug(CURL*, curl_infotype type, char* data, std::size_t size, void* context)
{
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
        if (line.rfind("PASS", 0) == 0)
            t.passwordSent = true;
        break;
    case CURLINFO_HEADER_IN:
        if (t.authSent && !t.tls && line.rfind("234", 0) == 0)
            t.tls = true;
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
    const curl_off_t total = t.upload ? t.uploadSize : dltotal;
    const curl_off_t now = t.upload ? ulnow : dlnow;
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
    return std::fread(buffer, size, count, static_cast<FtpClient::Transfer*>(context)->upload);
}

std::size_t OnWrite(char* buffer, std::size_t size, std::size_t count, void* context)
{
    return std::fwrite(buffer, size, count, static_cast<FtpClient::Transfer*>(context)->download);
}

std::string Escaped(CURL* handle, const std::string& text)
{
    char* escaped = curl_easy_escape(handle, text.c_str(), int(text.size()));
    std::string result = escaped ? escaped : "";
    curl_free(escaped);
    return result;
}

// Without a password the user goes into the address, where the ~/.netrc lookup finds it.
std::string Url(CURL* handle, const FtpServer& server, const std::string& name)
{
    const std::string user
        = server.password.empty() ? Escaped(handle, server.user) + "@" : std::string();
    return "ftp://" + user + server.host + "/" + Escaped(handle, name);
}

} // namespace

void FtpClient::LogLine(const std::string& line) const
{
    Log(line);
}

void FtpClient::Run(Transfer& t)
{
    t.client = this;
    m_tls = false;
    const FtpServer& s = t.server;
    std::unique_ptr<CURL, CurlCleanup> handle(curl_easy_init());
    if (!handle)
        throw FtpError("the FTP client cannot start");
    CURL* h = handle.get();
    char error[CURL_ERROR_SIZE] = "";
    const std::string url = Url(h, s, t.remoteName);
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    if (!s.password.empty()) {
        curl_easy_setopt(h, CURLOPT_USERNAME, s.user.c_str());
        curl_easy_setopt(h, CURLOPT_PASSWORD, s.password.c_str());
    } else {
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
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, long(s.stallTimeoutS));
    curl_easy_setopt(h, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, OnDebug);
    curl_easy_setopt(h, CURLOPT_DEBUGDATA, &t);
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
        curl_easy_setopt(h, CURLOPT_READFUNCTION, OnRead);
        curl_easy_setopt(h, CURLOPT_READDATA, &t);
        curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, t.uploadSize);
    } else {
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, OnWrite);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
    }
    const CURLcode result = curl_easy_perform(h);
    handle.reset();
    m_tls = t.tls;
    if (t.connected) {
        if (t.passwordSent)
            Log(t.tls ? "FTP logged in over TLS (FTPS)" : "FTP logged in without TLS: plain FTP");
        Log("FTP disconnected");
    }
    if (result == CURLE_USE_SSL_FAILED)
        throw FtpError("the server " + s.host
            + " offers no TLS and plain FTP is not allowed for it: "
              "the password was not sent");
    if (result != CURLE_OK)
        throw FtpError(error[0] ? error : curl_easy_strerror(result));
    Log("FTP End");
}

void FtpClient::Upload(
    const FtpServer& server, const std::string& localPath, const std::string& remoteName)
{
    File file(std::fopen(localPath.c_str(), "rb"));
    if (!file)
        throw FtpError("Cannot open file " + localPath);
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
        throw FtpError("Cannot create file " + partPath);
    Transfer t(server, remoteName);
    t.download = file.get();
    try {
        Run(t);
    } catch (...) {
        file.reset();
        std::remove(partPath.c_str());
        throw;
    }
    const bool written = std::fflush(file.get()) == 0;
    file.reset();
    std::error_code failed;
    if (written)
        std::filesystem::rename(partPath, localPath, failed);
    if (!written || failed) {
        std::remove(partPath.c_str());
        throw FtpError("Cannot create file " + localPath);
    }
}

} // namespace korvane
