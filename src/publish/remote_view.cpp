#include "publish/remote_view.h"

#include "core/text_util.h"
#include "platform/text_file.h"
#include "tournament/organiser_settings.h"
#include "tournament/tournament.h"

#include <QCoreApplication>
#include <QString>
#include <chrono>
#include <thread>

namespace korvane {

namespace {

std::string FileNameOf(const std::string& path)
{
    return path.substr(path.find_last_of('/') + 1);
}

std::string FolderOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string Upper(const std::string& text)
{
    return QString::fromStdString(text).toUpper().toStdString();
}

void Sleep(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace

RemoteTiming RemoteTimingOf(int tickMs, int retryMs)
{
    RemoteTiming t;
    t.tickMs = tickMs;
    t.firstTryMs = std::max(1, tickMs / 10);
    t.retryMs = retryMs;
    t.refetchWaitMs = tickMs;
    t.gameStartWaitMs = tickMs;
    t.loadRetryMs = std::max(1, tickMs / 10);
    return t;
}

bool IsFavouriteGame(
    const std::vector<std::string>& favourites, const std::string& first, const std::string& second)
{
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
    connect(&Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    connect(&Timer2, &QTimer::timeout, this, [this] { Timer2Timer(); });
}

void RemoteFileWait::FtpLog(const std::string& line)
{
    if (onFtpLog)
        onFtpLog(line);
}

void RemoteFileWait::Wait(const std::string& path, std::function<void()> closed)
{
    if (FileExists(path))
        RemoveFile(path);
    StopRequested = false;
    AwaitedFile = path;
    m_closed = std::move(closed);
    m_ticks = 0;
    Timer1.start(m_timing.tickMs);
    Timer2.start(m_timing.firstTryMs);
    if (onShow)
        onShow(FileNameOf(path));
}

void RemoteFileWait::Timer1Timer()
{
    if (!FileExists(AwaitedFile)) {
        if (!Timer2.isActive())
            Timer2.start();
        return;
    }
    if (++m_ticks < m_timing.closeTicks)
        return;
    close();
}

void RemoteFileWait::Timer2Timer()
{
    Timer1.stop();
    Timer2.stop();
    Timer2.setInterval(m_timing.retryMs);
    FtpDownload(FileNameOf(AwaitedFile));
    m_ticks = 0;
    // The wait may have been stopped while the download ran.
    if (m_closed)
        Timer1.start(m_timing.tickMs);
}

void RemoteFileWait::FtpDownload(const std::string& fileName)
{
    const std::string folder = FolderOf(AwaitedFile);
    const std::string path = JoinPath(folder, fileName);
    try {
        EnsureDirectory(folder);
        m_client.Download(m_server, fileName, path);
        // A file caught while it was still being written on the server is fetched again.
        Sleep(m_timing.refetchWaitMs / 10);
        if (FileExists(path)) {
            RemoveFile(path);
            Sleep(m_timing.refetchWaitMs);
            m_client.Download(m_server, fileName, path);
            Sleep(m_timing.refetchWaitMs * 4 / 10);
        }
    } catch (const std::exception& error) {
        if (FileExists(path))
            RemoveFile(path);
        if (onReport)
            onReport("FTP DownLoad \"" + fileName + "\" " + error.what());
    }
    QCoreApplication::processEvents();
}

void RemoteFileWait::BitBtn1Click()
{
    StopRequested = true;
    close();
}

void RemoteFileWait::close()
{
    Timer1.stop();
    Timer2.stop();
    if (onClose)
        onClose();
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
    m_tournament.SetReplayRecordAwaiter(nullptr);
}

void RemoteView::WaitForRemoteFile(const std::string& path, std::function<void()> arrived)
{
    if (SavedReplayDelay >= 0) {
        const int delay = std::exchange(SavedReplayDelay, -1);
        if (onReplayDelayRestored)
            onReplayDelayRestored(delay);
    }
    m_wait.SetTiming(m_timing);
    m_wait.Wait(path, [this, arrived = std::move(arrived)] {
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
    const std::string settings = JoinPath(homeDir, SettingsFileName);
    const std::string list = JoinPath(homeDir, ListFileName);
    RemoveFile(settings);
    RemoveFile(list);
    WaitForRemoteFile(
        settings, [this, list, fetched = std::move(fetched)] { WaitForRemoteFile(list, fetched); });
}

void RemoteView::StartReplay()
{
    m_tournament.SetReplayRecordAwaiter(
        [this](const std::string& path, std::function<void()> start) {
            awaitRecord(path, std::move(start));
        });
    m_tournament.Replay();
}

void RemoteView::awaitRecord(const std::string& path, std::function<void()> start)
{
    QTimer::singleShot(m_timing.gameStartWaitMs, this,
        [this, path, start = std::move(start)] { tryLoad(path, start); });
}

void RemoteView::tryLoad(const std::string& path, std::function<void()> start)
{
    std::vector<std::string> lines;
    if (!ReadTextLines(path, lines)) {
        WaitForRemoteFile(path, [this, path, start] {
            QTimer::singleShot(
                m_timing.loadRetryMs, this, [this, path, start] { tryLoad(path, start); });
        });
        return;
    }
    const auto& roster = m_tournament.Roster;
    const int p = m_tournament.P1_idx;
    const int q = m_tournament.P2_idx;
    if (onGameStarting && p < int(roster.size()) && q < int(roster.size()))
        onGameStarting(roster[p]->Name, roster[q]->Name);
    start();
}

} // namespace korvane
