#pragma once

// Publisher puts a tournament's results out: it rebuilds the HTML page 30 s after each game and
// at the end of the tournament (or at once on demand), writes it into the tournament folder and,
// with the page upload on, sends it to its FTP server; with the record upload on it sends every
// game record after its game. Uploads run on the FtpUploader's thread; the tournament never waits
// for them. It reports through its callbacks and knows no control. Main thread only.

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

constexpr int PageDelayMs = 30000;

struct PublishSettings {
    // The page is rebuilt after the games (the window always does it).
    bool pageOn = true;
    std::string pageName; // without ".html"; empty: "Gomo_Results"
    std::string styleSheetAddress = "styl.css";
    bool pageUpload = false;
    FtpServer pageServer;
    bool recordUpload = false;
    FtpServer recordServer;
    int pageDelayMs = PageDelayMs;
};

class Publisher : public QObject, private TournamentObserver {
public:
    explicit Publisher(Tournament& tournament);
    ~Publisher() override;

    void SetSettings(const PublishSettings& settings) { m_settings = settings; }
    const PublishSettings& Settings() const { return m_settings; }

    // The page's lines, each time it is generated.
    std::function<void(const std::vector<std::string>&)> onPageGenerated;
    // A failure, as the organiser reports it.
    std::function<void(const std::string&)> onReport;
    // A line of the FTP log.
    std::function<void(const std::string&)> onFtpLog;

    // tiHtmpl: arming it while it is armed keeps the countdown running (nothing with the page off).
    void ArmPageTimer();
    bool PageTimerArmed() const { return m_pageTimer.isActive(); }
    // The page of the tournament's current tables, written into its folder and handed to the
    // upload; returns its path. Throws when the page cannot be written (nothing is uploaded).
    std::string PublishHtml();
    // Uploads the page when the page upload is on.
    void PrepareFTP(const std::string& pagePath);
    // Uploads a file of the tournament folder to the record server.
    void FtpUpload(const std::string& fileName);
    // Uploads the home folder's brain list and settings file, so a remote view can follow; with
    // the record upload on, done by itself when a tournament's tables are set up.
    void UploadSettingsFiles(const std::string& homeDir);
    // Waits for the queued uploads (the end of the headless program); true when all are done.
    bool WaitForUploads(int timeoutMs) { return m_uploader.WaitIdle(timeoutMs); }

private:
    void tiHtmplTimer();
    void onGameFinished(const GameOutcome&, int played, int total) override;
    void onPairMerged(int first, int second, int played, int total) override;
    void onTournamentFinished() override;
    void onTablesReset() override;
    void report(const std::string& text);
    void ftpLog(const std::string& line);
    std::string lastRecordFileName() const;

    Tournament& m_tournament;
    PublishSettings m_settings;
    QTimer m_pageTimer;
    FtpUploader m_uploader;
};

} // namespace korvane
