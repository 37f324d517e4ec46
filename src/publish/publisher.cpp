/*
 * Publishes a tournament as it runs, as an observer of it. Game ends, merged matches and the
 * finish arm a single-shot timer that regenerates the HTML page, writes it atomically and queues
 * it, with the style sheet once per run, for the page server. After each tournament game its
 * record is queued for the record server, and when the tables are reset the settings files are
 * queued too. Each upload is also kept in m_pending and mirrored to a tab-separated file in the
 * tournament folder; entries leave the file as uploads land, so resumePending can queue whatever
 * an earlier run left behind.
 */
#include "publish/publisher.h"

#include "core/text_util.h"
#include "platform/clock.h"
#include "platform/text_file.h"
#include "publish/html_page.h"
#include "tournament/organiser_settings.h"
#include "tournament/tournament.h"

#include <QDateTime>
#include <QFileInfo>
#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace korvane {

namespace {

constexpr const char* PageWord = "page";
constexpr const char* RecordWord = "record";

std::string FileNameOf(const std::string& path)
{
    return path.substr(path.find_last_of('/') + 1);
}

std::string FolderOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    // A path with no slash lies in the current folder.
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// A style sheet named by a plain file name lies beside the page; an address elsewhere is not
// ours to upload.
bool IsBesideThePage(const std::string& address)
{
    // "styl.css" lies beside the page; "css/styl.css" and any address with a scheme or drive colon
    // do not.
    return !address.empty() && address.find('/') == std::string::npos
        && address.find(':') == std::string::npos;
}

// The game records of the folder, in the order they were played (their names sort so).
std::vector<std::string> RecordsIn(const std::string& folder)
{
    std::vector<std::string> names;
    // The error-code form gives an empty list for a missing or unreadable folder instead of
    // throwing.
    std::error_code failed;
    for (const auto& entry : std::filesystem::directory_iterator(folder, failed))
        if (entry.path().extension() == ".rec")
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// When the earliest record of the folder was written: the end of the tournament's first game.
std::string FirstRecordTime(const std::string& folder, const std::vector<std::string>& records)
{
    QDateTime first;
    for (const std::string& name : records) {
        const QDateTime written
            = QFileInfo(QString::fromStdString(JoinPath(folder, name))).lastModified();
        // The earliest valid modification time wins; with no records the start stays empty.
        if (written.isValid() && (!first.isValid() || written < first))
            first = written;
    }
    return first.isValid() ? first.toString("yyyy-MM-dd hh:mm:ss").toStdString() : std::string();
}

std::vector<std::string> SplitTabs(const std::string& line)
{
    std::vector<std::string> parts;
    std::size_t from = 0;
    while (true) {
        const std::size_t tab = line.find('\t', from);
        // Empty parts are kept: "a\t\tb" gives "a", "" and "b", and a trailing tab gives a final
        // empty part.
        parts.push_back(line.substr(from, tab - from));
        if (tab == std::string::npos)
            return parts;
        from = tab + 1;
    }
}

} // namespace

Publisher::Publisher(Tournament& tournament)
    : m_tournament(tournament)
{
    // ArmPageTimer starts the timer only when it is idle, so a burst of games within one delay
    // produces a single page.
    m_pageTimer.setSingleShot(true);
    connect(&m_pageTimer, &QTimer::timeout, this, [this] { onPageTimer(); });
    m_uploader.onLog = [this](const std::string& line) { ftpLog(line); };
    m_uploader.onFailed = [this](const std::string& path, const std::string& error) {
        report("FTP Upload \"" + FileNameOf(path) + "\" " + error);
    };
    m_uploader.onUploaded = [this](const std::string& path, const std::string& remoteName) {
        landed(path, remoteName);
    };
    // Removed again in the destructor, so the tournament never calls a destroyed publisher.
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
    // With the page turned off, nothing is published or uploaded from here.
    if (m_settings.pageOn && !m_pageTimer.isActive())
        m_pageTimer.start(m_settings.pageDelayMs);
}

void Publisher::onPageTimer()
{
    m_pageTimer.stop();
    try {
        // A failure is reported, not thrown out of the timer's slot.
        PublishHtml();
    } catch (const std::exception& error) {
        report(error.what());
    }
}

std::string Publisher::PublishHtml()
{
    const std::string path
        = m_tournament.TournamentFilePath(HtmlPageName(m_settings.pageName) + ".html");
    // The records listed are the .rec files in the page's own folder.
    const std::vector<std::string> records = RecordsIn(FolderOf(path));
    HtmlPageData data
        = HtmlPageDataOf(m_tournament, HPNow(), m_settings.styleSheetAddress, records);
    // These fields override what HtmlPageDataOf filled in, from the publisher's settings.
    data.started = FirstRecordTime(FolderOf(path), records);
    data.recordAddress = m_settings.recordAddress;
    data.encoding = m_settings.pageEncoding;
    data.pageName = HtmlPageName(m_settings.pageName);
    const std::vector<std::string> lines = GenerateHtml(data);
    if (onPageGenerated)
        onPageGenerated(lines);
    try {
        WriteFileAtomically(path, EncodeHtmlPage(lines, data.encoding));
    } catch (const std::exception& error) {
        // On a failed write the page is not queued for upload.
        throw std::runtime_error("Cannot create file " + path + ": " + error.what());
    }
    PrepareFTP(path);
    return path;
}

std::string Publisher::styleSheetPath(const std::string& pagePath) const
{
    return JoinPath(FolderOf(pagePath), m_settings.styleSheetAddress);
}

void Publisher::PrepareFTP(const std::string& pagePath)
{
    if (!m_settings.pageUpload)
        return;
    if (m_settings.pageServer.host.empty()) {
        // Reported on every page while uploading is on but no host is set.
        report("PrepareFTP no FTP server is set");
        return;
    }
    // The style sheet goes up once a run, before the first page that links it.
    if (!m_styleSheetSent && IsBesideThePage(m_settings.styleSheetAddress)) {
        const std::string sheet = styleSheetPath(pagePath);
        try {
            // A missing sheet is written from the default first. m_styleSheetSent is set only once
            // it is queued, so a failure is retried with the next page.
            if (!FileExists(sheet))
                WriteFileAtomically(sheet, DefaultStyleSheet());
            queue({ Destination::Page, {}, m_settings.styleSheetAddress, sheet });
            m_styleSheetSent = true;
        } catch (const std::exception& error) {
            report("PrepareFTP " + std::string(error.what()));
        }
    }
    // The page goes to the same account after the sheet, so the sheet lands first.
    queue({ Destination::Page, {}, FileNameOf(pagePath), pagePath });
}

void Publisher::FtpUpload(const std::string& fileName)
{
    if (m_settings.recordServer.host.empty()) {
        report("FTP Upload \"" + fileName + "\" no record server is set");
        return;
    }
    // Records go into the tournament's folder on the record server.
    queue({ Destination::Record, m_tournament.Settings().folderName, fileName,
        m_tournament.TournamentFilePath(fileName) });
}

void Publisher::UploadSettingsFiles(const std::string& homeDir)
{
    if (m_settings.recordServer.host.empty())
        return;
    // What the follower needs is what this tournament runs with, whatever options chose it.
    OrganiserSettings inEffect = LoadOrganiserSettings(homeDir);
    // The brains, the folder and the league come from the running tournament, not from the saved
    // options.
    inEffect.brains = m_tournament.Settings().brains;
    inEffect.tournamentDir = m_tournament.Settings().folderName;
    // The board and the rule too: a follower replays and judges the games by them.
    inEffect.league = m_tournament.Settings().game.league;
    const std::string folder = m_tournament.GetTournamentDir();
    try {
        // Saved into the tournament folder; if this fails, nothing is queued.
        SaveOrganiserSettings(folder, inEffect);
    } catch (const std::exception& error) {
        report("FTP Upload " + std::string(error.what()));
        return;
    }
    // Beside the records, for a follower of this folder, and in the record server's own
    // folder, where a follower that names no folder finds the latest tournament.
    for (const std::string& remoteFolder : { inEffect.tournamentDir, std::string() })
        for (const char* name : { ListFileName, SettingsFileName })
            queue({ Destination::Record, remoteFolder, name, JoinPath(folder, name) });
}

bool Publisher::WaitForUploads(int timeoutMs)
{
    const bool done = m_uploader.WaitIdle(timeoutMs);
    return done;
}

std::vector<std::string> Publisher::NotUploaded() const
{
    std::vector<std::string> names;
    for (const FtpUploader::Waiting& waiting : m_uploader.StillQueued())
        names.push_back(waiting.remoteName
            + (waiting.lastError.empty() ? std::string() : " (" + waiting.lastError + ")"));
    return names;
}

void Publisher::queue(const PendingUpload& upload)
{
    FtpServer server
        = upload.destination == Destination::Page ? m_settings.pageServer : m_settings.recordServer;
    if (!upload.remoteFolder.empty())
        server.folder = RemotePathOf(server, upload.remoteFolder);
    m_uploader.Upload(server, upload.localPath, upload.remoteName);
    // The file is rewritten only when the entry is new, so queuing a file again costs no write.
    if (remember(upload))
        savePending();
}

bool Publisher::remember(const PendingUpload& upload)
{
    const bool known = std::any_of(m_pending.begin(), m_pending.end(), [&](const PendingUpload& p) {
        // An entry counts as known only when all four fields match.
        return p.localPath == upload.localPath && p.remoteName == upload.remoteName
            && p.remoteFolder == upload.remoteFolder && p.destination == upload.destination;
    });
    if (!known)
        m_pending.push_back(upload);
    return !known;
}

void Publisher::landed(const std::string& localPath, const std::string& remoteName)
{
    const auto first
        = std::find_if(m_pending.begin(), m_pending.end(), [&](const PendingUpload& p) {
              // Matches on path and name only, and removes the first match, so one landing clears
              // one entry.
              return p.localPath == localPath && p.remoteName == remoteName;
          });
    if (first == m_pending.end())
        return;
    m_pending.erase(first);
    savePending();
}

std::string Publisher::pendingPath() const
{
    return JoinPath(m_pendingFolder, PendingUploadsFileName);
}

void Publisher::savePending()
{
    // Fixed the first time, so later saves go to the same folder.
    if (m_pendingFolder.empty())
        m_pendingFolder = m_tournament.GetTournamentDir();
    try {
        if (m_pending.empty()) {
            // An empty list removes the file rather than leaving an empty one.
            RemoveFile(pendingPath());
            return;
        }
        std::vector<std::string> lines;
        for (const PendingUpload& p : m_pending)
            lines.push_back(std::string(p.destination == Destination::Page ? PageWord : RecordWord)
                + "\t" + p.remoteFolder + "\t" + p.remoteName + "\t" + p.localPath);
        WriteTextLines(pendingPath(), lines);
    } catch (const std::exception&) {
        // The queue itself goes on; only a stop would lose what it holds.
    }
}

// What an earlier run of this folder left queued goes up first, with today's servers.
void Publisher::resumePending()
{
    // Set here so savePending writes back to the folder that was read.
    m_pendingFolder = m_tournament.GetTournamentDir();
    std::vector<std::string> lines;
    if (!ReadTextLines(pendingPath(), lines))
        return;
    for (const std::string& line : lines) {
        const std::vector<std::string> parts = SplitTabs(line);
        // Lines that do not have exactly four parts are dropped.
        if (parts.size() != 4)
            continue;
        // Any word other than "page" is taken as a record.
        const bool page = parts[0] == PageWord;
        if (page ? !m_settings.pageUpload || m_settings.pageServer.host.empty()
                 : m_settings.recordServer.host.empty()) {
            // Kept for a run that uploads there again.
            remember(
                { page ? Destination::Page : Destination::Record, parts[1], parts[2], parts[3] });
            continue;
        }
        // queue remembers the entry again, so m_pending matches what the uploader holds.
        queue({ page ? Destination::Page : Destination::Record, parts[1], parts[2], parts[3] });
    }
    // Rewrites the file with every line kept or queued, and without the dropped ones.
    savePending();
}

std::string Publisher::lastRecordFileName() const
{
    const auto& seats = m_tournament.game().PlayerSlots;
    // Built from the current pair, the seats' names and GamesPlayed, which the record name for
    // this game is assumed to use.
    return RecordFileName(m_tournament.firstBrainIndex, m_tournament.secondBrainIndex, seats[1].Name, seats[2].Name,
        m_tournament.GamesPlayed);
}

// A match another organiser of the link played changes the tables as a game here does.
void Publisher::onPairMerged(int, int, int, int)
{
    ArmPageTimer();
}

void Publisher::onGameFinished(const GameOutcome&, int, int)
{
    // A replay (and so the remote view) writes nothing.
    if (m_tournament.ReplayMode())
        return;
    ArmPageTimer();
    // Records go up only in tournament mode and when record upload is on; the page timer is armed
    // either way.
    if (!m_settings.recordUpload || !m_tournament.TournamentMode)
        return;
    // A record that could not be written is missing here as well.
    const std::string name = lastRecordFileName();
    if (FileExists(m_tournament.TournamentFilePath(name)))
        FtpUpload(name);
}

void Publisher::onTablesReset()
{
    if (m_tournament.ReplayMode())
        return;
    // Leftovers are queued before the settings files, so on the same account they go up first.
    if (m_settings.recordUpload || m_settings.pageUpload)
        resumePending();
    if (m_settings.recordUpload)
        UploadSettingsFiles(m_tournament.Settings().homeDir);
}

void Publisher::onTournamentFinished()
{
    // The final page is published after the usual delay unless this is a replay.
    if (!m_tournament.ReplayMode())
        ArmPageTimer();
}

} // namespace korvane
