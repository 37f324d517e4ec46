#pragma once

// Publisher puts a tournament's results out: it rebuilds the HTML page a few seconds after each
// game (a burst of games makes one page) and at the end of the tournament (or at once on
// demand), writes it into the tournament folder and, with the page upload on, sends it and its
// style sheet to its FTP server; with the record upload on it sends the brain list and settings
// in effect before the first game and every game record after its game, into the tournament's
// own folder on the record server. Uploads run on the FtpUploader's thread, retried until they
// land; the tournament never waits for them. What is still queued is kept in the tournament
// folder and goes up at the next start of that folder. It reports through its callbacks and
// knows no control. Main thread only.

#include "publish/ftp_client.h"
#include "publish/ftp_uploader.h"
#include "tournament/tournament_observer.h"

#include <QObject>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

namespace korvane {

class Tournament;

// The page follows a game's end by this much, so that games ending close together make one.
constexpr int PageDelayMs = 3000;
// The uploads still queued, kept in the tournament folder until they land.
constexpr const char* PendingUploadsFileName = "Uploads.pending";

struct PublishSettings {
    // The page is rebuilt after the games (the window always does it).
    bool pageOn = true;
    std::string pageName; // without ".html"; empty: "Gomo_Results"
    std::string styleSheetAddress = "styl.css";
    // Where the page links the records; empty: beside the page.
    std::string recordAddress;
    // The page's encoding: "windows-1250" (the page has always been CP1250) or "UTF-8".
    std::string pageEncoding = "windows-1250";
    bool pageUpload = false;
    FtpServer pageServer;
    bool recordUpload = false;
    // Its folder is the one below which each tournament gets a folder of its own.
    FtpServer recordServer;
    int pageDelayMs = PageDelayMs;
};

class Publisher : public QObject, private TournamentObserver {
public:
    explicit Publisher(Tournament& tournament);
    ~Publisher() override;

    void SetSettings(const PublishSettings& settings) { m_settings = settings; }
    const PublishSettings& Settings() const { return m_settings; }
    void SetRetryTiming(const UploadRetryTiming& timing) { m_uploader.SetTiming(timing); }

    // The page's lines, each time it is generated.
    std::function<void(const std::vector<std::string>&)> onPageGenerated;
    // A failure, as the organiser reports it.
    std::function<void(const std::string&)> onReport;
    // A line of the FTP log.
    std::function<void(const std::string&)> onFtpLog;

    // The page timer: arming it while it is armed keeps the countdown running (nothing with the page off).
    void ArmPageTimer();
    bool PageTimerArmed() const { return m_pageTimer.isActive(); }
    // The page of the tournament's current tables, written into its folder and handed to the
    // upload; returns its path. Throws when the page cannot be written (nothing is uploaded).
    std::string PublishHtml();
    // Uploads the page (and its style sheet) when the page upload is on.
    void PrepareFTP(const std::string& pagePath);
    // Uploads a file of the tournament folder to the tournament's folder on the record server.
    void FtpUpload(const std::string& fileName);
    // Uploads the brain list and settings in effect (the home folder's settings file with the
    // tournament's folder and brains), so a remote view can follow; with the record upload on,
    // done by itself when a tournament's tables are set up, before its first record.
    void UploadSettingsFiles(const std::string& homeDir);
    // Waits for the queued uploads (the end of a tournament); true when all have landed.
    bool WaitForUploads(int timeoutMs);
    // The names of the files that have not reached their server yet.
    std::vector<std::string> NotUploaded() const;

private:
    enum class Destination { Page, Record };
    struct PendingUpload {
        Destination destination;
        std::string remoteFolder; // below the server's folder
        std::string remoteName;
        std::string localPath;
    };
    void onPageTimer();
    void onGameFinished(const GameOutcome&, int played, int total) override;
    void onPairMerged(int first, int second, int played, int total) override;
    void onTournamentFinished() override;
    void onTablesReset() override;
    void report(const std::string& text);
    void ftpLog(const std::string& line);
    std::string lastRecordFileName() const;
    void queue(const PendingUpload& upload);
    // Adds the upload to those kept in the folder; false when it is there already.
    bool remember(const PendingUpload& upload);
    void landed(const std::string& localPath, const std::string& remoteName);
    void savePending();
    void resumePending();
    std::string pendingPath() const;
    std::string styleSheetPath(const std::string& pagePath) const;

    Tournament& m_tournament;
    PublishSettings m_settings;
    QTimer m_pageTimer;
    FtpUploader m_uploader;
    std::vector<PendingUpload> m_pending;
    std::string m_pendingFolder;
    bool m_styleSheetSent = false;
};

} // namespace korvane
