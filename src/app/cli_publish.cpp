// The headless organiser's publication: the results page of a tournament, its upload, the
// upload of every game record, and the remote view that follows another organiser's uploads.

#include "app/cli_runner.h"
#include "core/text_util.h"
#include "platform/clock.h"
#include "platform/text_file.h"
#include "publish/html_page.h"
#include "publish/publisher.h"
#include "publish/remote_view.h"

#include <QDate>
#include <cstdio>

namespace korvane {

namespace {

constexpr int DefaultUploadWaitS = 120;
constexpr int DefaultRemoteTickMs = 1000;
constexpr int DefaultRemoteRetryMs = 2000;
// The exit status when files did not reach their FTP server.
constexpr int UploadsMissingStatus = 3;

FtpServer ServerOf(const OrganiserSettings& saved, const std::string& host, const std::string& user)
{
    FtpServer server;
    server.host = host;
    server.user = user;
    server.password = FtpPasswordFromEnvironment();
    server.plainAllowed = PlainFtpAllowed(saved.plainFtpHosts, host);
    server.caFile = saved.ftpCaFile;
    return server;
}

// The page name the window starts with.
std::string DefaultPageName()
{
    return "Turnaj " + std::to_string(QDate::currentDate().year());
}

// The log lines worth a line on the console: how the login went.
bool IsLoginLine(const std::string& line)
{
    return line.rfind("FTP logged in", 0) == 0;
}

} // namespace

void CliRunner::StartPublishing()
{
    const std::string& command = m_options.command;
    const bool page = m_options.html || m_options.ftpServer || command == "html";
    if (!page && !m_options.uploadRecords)
        return;
    m_publisher = std::make_unique<Publisher>(*m_tournament);
    PublishSettings p;
    p.pageOn = page;
    p.pageName = m_options.pageName.value_or(DefaultPageName());
    p.styleSheetAddress = m_saved.styleSheetAddress;
    p.recordAddress = m_saved.recordAddress;
    p.pageEncoding = HtmlPageEncoding(m_saved.pageEncoding);
    p.pageUpload = m_options.ftpServer.has_value();
    if (p.pageUpload)
        p.pageServer = ServerOf(m_saved, *m_options.ftpServer, m_options.ftpUser.value_or(""));
    p.recordUpload = m_options.uploadRecords;
    p.recordServer = ServerOf(m_saved, m_saved.recordServerHost, m_saved.recordServerUser);
    p.recordServer.folder = m_saved.recordServerDir;
    m_publisher->SetSettings(p);
    m_publisher->onFtpLog = [this](const std::string& line) {
        m_log.QueueLog(line);
        if (IsLoginLine(line))
            std::fprintf(stderr, "%s\n", line.c_str());
    };
    m_publisher->onReport = [this](const std::string& text) {
        std::fprintf(stderr, "korvane-cli: %s\n", text.c_str());
        m_log.QueueLog(HeaderLine(ReportHeader, text));
    };
}

int CliRunner::FinishPublishing(int status)
{
    if (!m_publisher)
        return status;
    // The last page is written now rather than a few seconds after the end.
    if (m_publisher->Settings().pageOn && m_options.command != "html"
        && !m_tournament->Roster.empty()) {
        try {
            std::printf("page: %s\n", m_publisher->PublishHtml().c_str());
        } catch (const std::exception& error) {
            std::fprintf(stderr, "korvane-cli: %s\n", error.what());
            status = status ? status : 1;
        }
    }
    const bool landed
        = m_publisher->WaitForUploads(m_options.uploadWait.value_or(DefaultUploadWaitS) * 1000);
    // The uploads' last log lines and failures reach the main thread's queue.
    QCoreApplication::processEvents();
    if (!landed) {
        for (const std::string& name : m_publisher->NotUploaded()) {
            const std::string line = "FTP not uploaded: " + name;
            std::fprintf(stderr, "korvane-cli: %s\n", line.c_str());
            m_log.QueueLog(HeaderLine(ReportHeader, line));
        }
        status = status ? status : UploadsMissingStatus;
    }
    return status;
}

int CliRunner::RunHtml()
{
    if (!m_tournament->LoadTournament())
        return 1;
    try {
        std::printf("page: %s\n", m_publisher->PublishHtml().c_str());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "korvane-cli: %s\n", error.what());
        return 1;
    }
    return 0;
}

int CliRunner::RunRemote()
{
    m_remoteWait = std::make_unique<RemoteFileWait>();
    m_remote = std::make_unique<RemoteView>(*m_tournament, *m_remoteWait);
    FtpServer recordServer = ServerOf(m_saved, m_saved.recordServerHost, m_saved.recordServerUser);
    recordServer.folder = m_saved.recordServerDir;
    m_remoteWait->SetServer(recordServer);
    if (m_options.dir)
        m_remote->SetFollowedFolder(*m_options.dir);
    m_remote->SetTiming(RemoteTimingOf(m_options.remoteTick.value_or(DefaultRemoteTickMs),
        m_options.remoteRetry.value_or(DefaultRemoteRetryMs)));
    m_remoteWait->onFtpLog = [this](const std::string& line) {
        // Every download try shows the job is alive while it waits.
        m_lastActivity = HPNow();
        m_log.QueueLog(line);
    };
    m_remoteWait->onReport = [this](const std::string& text) {
        m_log.QueueLog(HeaderLine(ReportHeader, text));
        m_lastRemoteReport = text;
    };
    m_remote->onStopRequested = [this] {
        std::fprintf(
            stderr, "korvane-cli: the remote view stopped: %s\n", m_lastRemoteReport.c_str());
        m_remoteStopped = true;
        m_app.quit();
    };
    m_remoteWait->onShow
        = [](const std::string& name) { std::fprintf(stderr, "waiting for %s\n", name.c_str()); };
    auto startReplay = [this] {
        m_saved = LoadOrganiserSettings(m_home);
        TournamentSettings s = SettingsFromOptions();
        s.randomOrder = false;
        // Nobody watches a board here: the games replay at full speed.
        s.game.replayMoveWaitMs = 0;
        m_tournament->SetSettings(s);
        m_liveLine = false;
        m_remote->StartReplay();
    };
    if (m_options.remoteContinue)
        startReplay();
    else
        m_remote->FetchSettings(m_home, startReplay);
    return FinishTournament();
}

} // namespace korvane
