#pragma once

// The remote view follows a tournament that another organiser plays and uploads: it fetches the
// brain list and settings and then every game record from the tournament's folder on the record
// server, and replays the games as their records arrive. RemoteFileWait is the wait for one
// file ("Wait for remote file"): it tries to download the file at once and again after each
// pause while it is missing, and ends as soon as one download brought it (uploads are renamed
// into place, so a file that is there is whole). The viewer's own settings files stay as they
// are until both fetched files are whole. Both report through callbacks and know no control.
// Main thread only; the downloads block it while they run.

#include "publish/ftp_client.h"

#include <QObject>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

namespace korvane {

class Tournament;

struct RemoteTiming {
    int tickMs = 1000; // is the file here yet (brought by other means)?
    int firstTryMs = 100; // the first download after the wait begins
    int retryMs = 2000; // the next downloads while the file is missing
    int gameStartWaitMs = 0; // before each replayed game, beyond the configured pauses
    int loadRetryMs = 100; // between a wait and the next try to read a record
};

// The timing of a faster tick.
RemoteTiming RemoteTimingOf(int tickMs, int retryMs);

// The folder below the home folder where fetched settings files wait until both are whole.
constexpr const char* FetchedSettingsFolder = "Remote settings";

// Whether a game of these two brains is one of the favourites (names compared in upper case).
bool IsFavouriteGame(const std::vector<std::string>& favourites, const std::string& first,
    const std::string& second);

class RemoteFileWait : public QObject {
public:
    RemoteFileWait();

    void SetServer(const FtpServer& server) { m_server = server; }
    // The folder below the server's folder the files are fetched from; empty: the server's.
    void SetRemoteFolder(const std::string& folder) { m_remoteFolder = folder; }
    void SetTiming(const RemoteTiming& timing) { m_timing = timing; }

    // The wait begins for the named file (the window shows), and ends (it closes).
    std::function<void(const std::string& fileName)> onShow;
    std::function<void()> onClose;
    std::function<void(const std::string&)> onFtpLog;
    std::function<void(const std::string&)> onReport;

    // Waits until a download has brought the file to the path (a file there before is replaced
    // only by a whole download); `closed` runs when the wait ends, with StopRequested telling
    // how. A download that cannot be written here (a full disk) stops the wait with its reason.
    void Wait(const std::string& path, std::function<void()> closed);
    bool Waiting() const { return bool(m_closed); }
    // "Stop Tournmt. monitor".
    void onLeaveMonitorClicked();
    // "Refresh FTP": the next transfer connects afresh (each transfer has its own connection).
    void onRefreshClicked() { FtpLog("FTP disconnected"); }
    // Fetches the file of the awaited file's folder from the record server; true when it came.
    bool FtpDownload(const std::string& fileName);

    bool StopRequested = false;
    std::string AwaitedFile;

private:
    void lookForArrivedFile();
    void tryDownload();
    void close();
    void FtpLog(const std::string& line);

    FtpServer m_server;
    std::string m_remoteFolder;
    RemoteTiming m_timing;
    FtpClient m_client;
    QTimer m_arrivalCheck;
    QTimer m_downloadRetry;
    int m_waitNumber = 0;
    std::function<void()> m_closed;
};

class RemoteView : public QObject {
public:
    RemoteView(Tournament& tournament, RemoteFileWait& wait);
    ~RemoteView() override;

    void SetTiming(const RemoteTiming& timing) { m_timing = timing; }

    // "Stop Tournmt. monitor" was pressed: the organiser ends with exit code 1.
    std::function<void()> onStopRequested;
    // The replay delay parked by "Continue" is due again.
    std::function<void(int delayMs)> onReplayDelayRestored;
    // A replayed game of these brains starts now.
    std::function<void(const std::string& first, const std::string& second)> onGameStarting;

    // Follows this folder of the record server (its settings and records); empty: the one the
    // settings on the server name.
    void SetFollowedFolder(const std::string& folder) { m_followedFolder = folder; }
    // Waits until the brain list and settings of the followed tournament are downloaded whole,
    // then takes its brains and tournament folder into the home folder's files (the viewer's
    // own servers and other settings stay) and calls `fetched`.
    void FetchSettings(const std::string& homeDir, std::function<void()> fetched);
    // The tournament, set up from the fetched settings, is replayed game by game, each game as
    // soon as its record is here, fetched from the tournament's folder on the server.
    void StartReplay();
    // The wait for one file, after the parked replay delay is restored.
    void WaitForRemoteFile(const std::string& path, std::function<void()> arrived);

    // A replay delay parked while records already here replay at full speed; -1 for none.
    int SavedReplayDelay = -1;

private:
    void awaitRecord(const std::string& path, std::function<void()> start);
    void tryLoad(const std::string& path, std::function<void()> start);

    void takeFetchedSettings(const std::string& homeDir);

    Tournament& m_tournament;
    RemoteFileWait& m_wait;
    RemoteTiming m_timing;
    std::string m_followedFolder;
};

} // namespace korvane
