#pragma once

// The remote view follows a tournament that another organiser plays and uploads: it fetches the
// settings files and then every game record from the record server and replays the games as
// their records arrive. RemoteFileWait is the wait for one file ("Wait for remote file"): it
// tries to download the file after a moment and then again and again, and closes a few ticks
// after the file is here. Both report through callbacks and know no control. Main thread only;
// the downloads block it while they run.

#include "publish/ftp_client.h"

#include <QObject>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

namespace korvane {

class Tournament;

struct RemoteTiming {
    int tickMs = 1000; // Timer1: is the file here yet?
    int firstTryMs = 100; // the first download after the wait begins
    int retryMs = 15000; // the next downloads while the file is missing
    int closeTicks = 6; // ticks with the file here before the wait ends
    int refetchWaitMs = 1000; // before the second download of a file that arrived
    int gameStartWaitMs = 1000; // before each replayed game
    int loadRetryMs = 100; // between a wait and the next try to read a record
};

// The timing of a faster tick: every wait of a second becomes one tick.
RemoteTiming RemoteTimingOf(int tickMs, int retryMs);

// Whether a game of these two brains is one of the favourites (names compared in upper case).
bool IsFavouriteGame(const std::vector<std::string>& favourites, const std::string& first,
    const std::string& second);

class RemoteFileWait : public QObject {
public:
    RemoteFileWait();

    void SetServer(const FtpServer& server) { m_server = server; }
    void SetTiming(const RemoteTiming& timing) { m_timing = timing; }

    // The wait begins for the named file (the window shows), and ends (it closes).
    std::function<void(const std::string& fileName)> onShow;
    std::function<void()> onClose;
    std::function<void(const std::string&)> onFtpLog;
    std::function<void(const std::string&)> onReport;

    // Deletes a local file at the path and waits until a download has brought it; `closed`
    // runs when the wait ends, with StopRequested telling how.
    void Wait(const std::string& path, std::function<void()> closed);
    bool Waiting() const { return bool(m_closed); }
    // "Stop Tournmt. monitor".
    void BitBtn1Click();
    // "Refresh FTP": the next transfer connects afresh (each transfer has its own connection).
    void SpeedButton1Click() { FtpLog("FTP disconnected"); }
    // Fetches the file of the awaited file's folder from the record server.
    void FtpDownload(const std::string& fileName);

    bool StopRequested = false;
    std::string AwaitedFile;

private:
    void Timer1Timer();
    void Timer2Timer();
    void close();
    void FtpLog(const std::string& line);

    FtpServer m_server;
    RemoteTiming m_timing;
    FtpClient m_client;
    QTimer Timer1;
    QTimer Timer2;
    int m_ticks = 0;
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

    // Deletes the home folder's settings files and waits until both are downloaded.
    void FetchSettings(const std::string& homeDir, std::function<void()> fetched);
    // The tournament, set up from the fetched settings, is replayed game by game, each game as
    // soon as its record is here.
    void StartReplay();
    // The wait for one file, after the parked replay delay is restored.
    void WaitForRemoteFile(const std::string& path, std::function<void()> arrived);

    // A replay delay parked while records already here replay at full speed; -1 for none.
    int SavedReplayDelay = -1;

private:
    void awaitRecord(const std::string& path, std::function<void()> start);
    void tryLoad(const std::string& path, std::function<void()> start);

    Tournament& m_tournament;
    RemoteFileWait& m_wait;
    RemoteTiming m_timing;
};

} // namespace korvane
