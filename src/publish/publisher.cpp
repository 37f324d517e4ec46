#include "publish/publisher.h"

#include "game/game_record.h"
#include "platform/clock.h"
#include "platform/text_file.h"
#include "publish/html_page.h"
#include "tournament/organiser_settings.h"
#include "tournament/tournament.h"

#include <stdexcept>

namespace korvane {

Publisher::Publisher(Tournament& tournament)
    : m_tournament(tournament)
{
    m_pageTimer.setSingleShot(true);
    connect(&m_pageTimer, &QTimer::timeout, this, [this] { tiHtmplTimer(); });
    m_uploader.onLog = [this](const std::string& line) { ftpLog(line); };
    m_uploader.onFailed = [this](const std::string& path, const std::string& error) {
        const std::string name = path.substr(path.find_last_of('/') + 1);
        ftpLog(error);
        report("FTO Upload \"" + name + "\" " + error);
        ftpLog(error);
    };
    m_tournament.AddObserver(this);
}

Publisher::~Publisher()
{
    m_tournament.RemoveObserver(this);
}

void Publisher::report(const std::string& text)
{
    if (onReport)
        onReport(text);
}

void Publisher::ftpLog(const std::string& line)
{
    if (onFtpLog)
        onFtpLog(line);
}

void Publisher::ArmPageTimer()
{
    if (m_settings.pageOn && !m_pageTimer.isActive())
        m_pageTimer.start(m_settings.pageDelayMs);
}

void Publisher::tiHtmplTimer()
{
    m_pageTimer.stop();
    try {
        PublishHtml();
    } catch (const std::exception& error) {
        report(error.what());
    }
}

std::string Publisher::PublishHtml()
{
    const std::string path
        = m_tournament.TournamentFilePath(HtmlPageName(m_settings.pageName) + ".html");
    const std::vector<std::string> lines
        = GenerateHtml(HtmlPageDataOf(m_tournament, HPNow(), m_settings.styleSheetAddress));
    if (onPageGenerated)
        onPageGenerated(lines);
    try {
        WriteTextLines(path, lines);
    } catch (const std::exception&) {
        throw std::runtime_error("Cannot create file " + path);
    }
    PrepareFTP(path);
    return path;
}

void Publisher::PrepareFTP(const std::string& pagePath)
{
    if (!m_settings.pageUpload)
        return;
    if (m_settings.pageServer.host.empty()) {
        report("PrepareFTP no FTP server is set");
        return;
    }
    m_uploader.Upload(m_settings.pageServer, pagePath);
}

void Publisher::FtpUpload(const std::string& fileName)
{
    if (m_settings.recordServer.host.empty()) {
        report("FTO Upload \"" + fileName + "\" no record server is set");
        return;
    }
    m_uploader.Upload(m_settings.recordServer, m_tournament.TournamentFilePath(fileName));
}

void Publisher::UploadSettingsFiles(const std::string& homeDir)
{
    if (m_settings.recordServer.host.empty())
        return;
    for (const char* name : { ListFileName, SettingsFileName })
        if (FileExists(JoinPath(homeDir, name)))
            m_uploader.Upload(m_settings.recordServer, JoinPath(homeDir, name));
}

std::string Publisher::lastRecordFileName() const
{
    const auto& seats = m_tournament.game().PlayerSlots;
    return RecordFileName(m_tournament.P1_idx, m_tournament.P2_idx, seats[1].Name, seats[2].Name,
        m_tournament.GamesPlayed);
}

// A match another organiser of the link played changes the tables as a game here does.
void Publisher::onPairMerged(int, int, int, int) { ArmPageTimer(); }

void Publisher::onGameFinished(const GameOutcome&, int, int)
{
    // A replay (and so the remote view) writes nothing.
    if (m_tournament.ReplayMode())
        return;
    ArmPageTimer();
    if (!m_settings.recordUpload || !m_tournament.TournamentMode)
        return;
    // A record that could not be written is missing here as well.
    const std::string name = lastRecordFileName();
    if (FileExists(m_tournament.TournamentFilePath(name)))
        FtpUpload(name);
}

void Publisher::onTablesReset()
{
    if (m_settings.recordUpload && !m_tournament.ReplayMode())
        UploadSettingsFiles(m_tournament.Settings().homeDir);
}

void Publisher::onTournamentFinished()
{
    if (!m_tournament.ReplayMode())
        ArmPageTimer();
}

} // namespace korvane
