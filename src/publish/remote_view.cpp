/*
 * Implements the follower's waits and replay. RemoteFileWait runs two timers for each wait: one
 * looks at the local path for a file that came by other means, and one tries a download, first
 * after firstTryMs and then every retryMs. Either success calls close, which stops both timers and
 * runs the wait's callback once. RemoteView chains two such waits to fetch the settings and the
 * brain list, merges them into the home folder's settings, and during a replay answers the
 * tournament's request for each record by reading it from disk or waiting for its download. A wait
 * number keeps a download that outlives its wait from acting on a newer one.
 */
#include "publish/remote_view.h"

#include "core/text_util.h"
#include "platform/text_file.h"
#include "tournament/organiser_settings.h"
#include "tournament/tournament.h"

#include <QCoreApplication>
#include <QString>

namespace korvane {

namespace {

std::string FileNameOf(const std::string& path)
{
    // With no slash, npos + 1 wraps to 0, so the whole path is returned.
    return path.substr(path.find_last_of('/') + 1);
}

std::string FolderOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    // A path without a slash is taken to lie in the current folder.
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string Upper(const std::string& text)
{
    return QString::fromStdString(text).toUpper().toStdString();
}

} // namespace

RemoteTiming RemoteTimingOf(int tickMs, int retryMs)
{
    RemoteTiming t;
    t.tickMs = tickMs;
    // A tenth of the tick, but at least 1 ms: a tick of 500 gives 50, and a tick of 5 gives 0,
    // which is raised to 1. gameStartWaitMs keeps its default of 0.
    t.firstTryMs = std::max(1, tickMs / 10);
    t.retryMs = retryMs;
    t.loadRetryMs = std::max(1, tickMs / 10);
    return t;
}

bool IsFavouriteGame(
    const std::vector<std::string>& favourites, const std::string& first, const std::string& second)
{
    // Both brains are upper-cased once and each favourite line is upper-cased in turn; a match
    // with either brain counts. An empty list gives false.
    const std::string a = Upper(first);
    const std::string b = Upper(second);
    for (const std::string& line : favourites) {
        const std::string name = Upper(line);
        if (name == a || name == b)
            return true;
    }
    return false;
}

RemoteFileWait::RemoteFileWait()
    : m_client([this](const std::string& line) { FtpLog(line); })
{
    connect(&m_arrivalCheck, &QTimer::timeout, this, [this] { lookForArrivedFile(); });
    connect(&m_downloadRetry, &QTimer::timeout, this, [this] { tryDownload(); });
}

void RemoteFileWait::FtpLog(const std::string& line)
{
    if (onFtpLog)
        onFtpLog(line);
}

void RemoteFileWait::Wait(const std::string& path, std::function<void()> closed)
{
    // Bumping the number marks a download still running for an earlier wait as stale, which
    // tryDownload checks before acting.
    ++m_waitNumber;
    StopRequested = false;
    AwaitedFile = path;
    m_closed = std::move(closed);
    m_arrivalCheck.start(m_timing.tickMs);
    m_downloadRetry.setInterval(m_timing.retryMs);
    // The first download is tried after firstTryMs; after each miss, tryDownload restarts this
    // timer with retryMs.
    m_downloadRetry.start(m_timing.firstTryMs);
    if (onShow)
        onShow(FileNameOf(path));
}

// A file that arrived by other means (a copy by hand) ends the wait as well.
void RemoteFileWait::lookForArrivedFile()
{
    if (FileExists(AwaitedFile))
        close();
}

void RemoteFileWait::tryDownload()
{
    // Both timers stop during the blocking download so that neither fires from the event
    // processing done inside FtpDownload.
    m_arrivalCheck.stop();
    m_downloadRetry.stop();
    const int wait = m_waitNumber;
    const bool arrived = FtpDownload(FileNameOf(AwaitedFile));
    // The wait may have been stopped, or have ended and another begun, while the download ran.
    if (!m_closed || wait != m_waitNumber)
        return;
    if (arrived) {
        close();
        return;
    }
    // A miss restarts both timers, the download timer now at the slower retry pace.
    m_arrivalCheck.start(m_timing.tickMs);
    m_downloadRetry.start(m_timing.retryMs);
}

bool RemoteFileWait::FtpDownload(const std::string& fileName)
{
    const std::string folder = FolderOf(AwaitedFile);
    const std::string path = JoinPath(folder, fileName);
    FtpServer server = m_server;
    if (!m_remoteFolder.empty())
        server.folder = RemotePathOf(m_server, m_remoteFolder);
    bool arrived = false;
    try {
        // The local folder is created first so that the download has somewhere to land.
        EnsureDirectory(folder);
        m_client.Download(server, fileName, path);
        arrived = true;
    } catch (const FtpLocalError& error) {
        // Trying again would fail the same way: the follower stops and says why.
        if (onReport)
            onReport("FTP DownLoad \"" + fileName + "\" " + error.what());
        StopRequested = true;
        close();
    } catch (const std::exception& error) {
        // Any other failure is only reported; arrived stays false, so tryDownload schedules
        // another try.
        if (onReport)
            onReport("FTP DownLoad \"" + fileName + "\" " + error.what());
    }
    // Events held up while the transfer blocked are handled here. A stop click handled now closes
    // the wait, and tryDownload then sees the cleared callback and returns.
    QCoreApplication::processEvents();
    return arrived;
}

void RemoteFileWait::onLeaveMonitorClicked()
{
    // StopRequested is set before close so that the closing callback can tell a stop from an
    // arrival.
    StopRequested = true;
    close();
}

void RemoteFileWait::close()
{
    m_arrivalCheck.stop();
    m_downloadRetry.stop();
    if (onClose)
        onClose();
    // The callback is cleared before it runs, so a second close does nothing and the callback can
    // start the next wait without being overwritten.
    if (auto closed = std::exchange(m_closed, nullptr))
        closed();
}

RemoteView::RemoteView(Tournament& tournament, RemoteFileWait& wait)
    : m_tournament(tournament)
    , m_wait(wait)
{
}

RemoteView::~RemoteView()
{
    // The awaiter is removed so that the tournament no longer calls into this view after it is
    // gone.
    m_tournament.SetReplayRecordAwaiter(nullptr);
}

void RemoteView::WaitForRemoteFile(const std::string& path, std::function<void()> arrived)
{
    if (SavedReplayDelay >= 0) {
        // A parked delay is handed back once and reset to -1 before the wait starts.
        const int delay = std::exchange(SavedReplayDelay, -1);
        if (onReplayDelayRestored)
            onReplayDelayRestored(delay);
    }
    m_wait.SetTiming(m_timing);
    m_wait.Wait(path, [this, arrived = std::move(arrived)] {
        // A stop ends the chain: onStopRequested runs instead of the arrived step.
        if (m_wait.StopRequested) {
            if (onStopRequested)
                onStopRequested();
            return;
        }
        arrived();
    });
}

void RemoteView::FetchSettings(const std::string& homeDir, std::function<void()> fetched)
{
    const std::string stage = JoinPath(homeDir, FetchedSettingsFolder);
    const std::string settings = JoinPath(stage, SettingsFileName);
    const std::string list = JoinPath(stage, ListFileName);
    // What an earlier connect left here is not this tournament's.
    RemoveFile(settings);
    RemoveFile(list);
    // An empty followed folder fetches from the server's own folder.
    m_wait.SetRemoteFolder(m_followedFolder);
    // The list is awaited only after the settings arrived, and the home settings change only after
    // both are here.
    WaitForRemoteFile(settings, [this, homeDir, list, fetched = std::move(fetched)] {
        WaitForRemoteFile(list, [this, homeDir, fetched] {
            takeFetchedSettings(homeDir);
            fetched();
        });
    });
}

// The brains and the folder of the followed tournament; the viewer keeps its own servers,
// paths and everything else it set.
void RemoteView::takeFetchedSettings(const std::string& homeDir)
{
    const std::string stage = JoinPath(homeDir, FetchedSettingsFolder);
    const OrganiserSettings fetched = LoadOrganiserSettings(stage);
    OrganiserSettings own = LoadOrganiserSettings(homeDir);
    own.brains = fetched.brains;
    own.brainListFound = fetched.brainListFound;
    // A followed folder set by the viewer wins over the folder named in the fetched settings.
    own.tournamentDir = m_followedFolder.empty() ? fetched.tournamentDir : m_followedFolder;
    own.recFileName = fetched.recFileName;
    // Settings of an organiser before leagues name no board and rule: 20 x 20 freestyle.
    own.league = fetched.league;
    // A league fault in the fetched settings is reported through the wait's report callback,
    // together with the league the games are replayed on.
    if (!fetched.leagueFault.empty() && m_wait.onReport)
        m_wait.onReport("The followed tournament's " + fetched.leagueFault + "; its games are replayed on "
            + LeagueText(fetched.league));
    SaveOrganiserSettings(homeDir, own);
}

void RemoteView::StartReplay()
{
    // The awaiter is installed before Replay so that the tournament can already ask for its first
    // record.
    m_tournament.SetReplayRecordAwaiter(
        [this](const std::string& path, std::function<void()> start) {
            awaitRecord(path, std::move(start));
        });
    m_tournament.Replay();
}

void RemoteView::awaitRecord(const std::string& path, std::function<void()> start)
{
    // The records come from the folder of the tournament being replayed.
    m_wait.SetRemoteFolder(m_tournament.Settings().folderName);
    // With the default of 0 ms, the read is tried on the next turn of the event loop.
    QTimer::singleShot(m_timing.gameStartWaitMs, this,
        [this, path, start = std::move(start)] { tryLoad(path, start); });
}

void RemoteView::tryLoad(const std::string& path, std::function<void()> start)
{
    std::vector<std::string> lines;
    // A record that cannot be read is awaited from the server; after it arrives, the read is tried
    // again after loadRetryMs. This repeats until the record reads or the wait is stopped.
    if (!ReadTextLines(path, lines)) {
        WaitForRemoteFile(path, [this, path, start] {
            QTimer::singleShot(
                m_timing.loadRetryMs, this, [this, path, start] { tryLoad(path, start); });
        });
        return;
    }
    const auto& roster = m_tournament.Roster;
    const int p = m_tournament.firstBrainIndex;
    const int q = m_tournament.secondBrainIndex;
    // The names are announced only when both indices are below the roster size; the game starts
    // either way.
    if (onGameStarting && p < int(roster.size()) && q < int(roster.size()))
        onGameStarting(roster[p]->Name, roster[q]->Name);
    start();
}

} // namespace korvane
