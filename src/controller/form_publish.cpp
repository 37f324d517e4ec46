// The form's publication: the results page and its memo, the group "Html+FTP", the FTP log, and
// the remote view of the tab "Remote" with its wait window.

#include "controller/controller.h"
#include "publish/html_page.h"
#include "publish/publisher.h"
#include "publish/remote_view.h"
#include "tournament/organiser_settings.h"


namespace korvane {

namespace {

// The FTP log keeps this many lines before each addition.
constexpr int FtpLogKeep = 100;

// Builds one server description from the organiser settings. Plain FTP is allowed only when
// `PlainFtpAllowed` accepts the host against the configured list. Every server gets the same CA
// file.
FtpServer ServerOf(const OrganiserSettings& s, const std::string& host, const std::string& user,
    std::string password)
{
    FtpServer server;
    server.host = host;
    server.user = user;
    // The masked field first; else the environment, else ~/.netrc.
    server.password = password.empty() ? FtpPasswordFromEnvironment() : std::move(password);
    server.plainAllowed = PlainFtpAllowed(s.plainFtpHosts, host);
    server.caFile = s.ftpCaFile;
    return server;
}

} // namespace

// Builds the publisher, the remote-file wait and the remote view in that order. The remote view is
// given the wait object, so the wait must exist first. The callbacks then route their output to
// this form's report, FTP log and wait window.
void MainForm::wirePublishing()
{
    auto& c = controls;
    auto& w = c.waitForRemoteFile;
    m_publisher = std::make_unique<Publisher>(*m_tournament);
    m_remoteWait = std::make_unique<RemoteFileWait>();
    m_remote = std::make_unique<RemoteView>(*m_tournament, *m_remoteWait);
    m_publisher->onPageGenerated
        = [this](const std::vector<std::string>& lines) { controls.htmlMemo.setLines(lines); };
    m_publisher->onReport = [this](const std::string& text) { ReportMessage(text); };
    m_publisher->onFtpLog = [this](const std::string& text) { FtpLog(text); };
    m_remoteWait->onReport = [this](const std::string& text) { ReportMessage(text); };
    m_remoteWait->onFtpLog = [this](const std::string& text) { FtpLog(text); };
    m_remoteWait->onShow = [this](const std::string& name) {
        controls.waitForRemoteFile.fileNameLabel.setCaption(name);
        controls.waitForRemoteFile.window.setVisible(true);
    };
    m_remoteWait->onClose = [this] { controls.waitForRemoteFile.window.setVisible(false); };
    // Leaving the monitor returns to the window as it was before CONNECT.
    m_remote->onStopRequested = [this] { leaveRemoteView(); };
    m_remote->onReplayDelayRestored
        = [this](int delayMs) { controls.remoteReplayWaitEdit.setValue(delayMs); };
    m_remote->onGameStarting = [this](const std::string& first, const std::string& second) {
        announceFavourites(first, second);
    };
    c.htmlMemo.onDblClick = [this] { onHtmlMemoDoubleClicked(); };
    c.pageTimer.onTimer = [this] { onPageTimer(); };
    c.remoteConnectButton.onClick = [this] { onRemoteConnectClicked(); };
    c.remoteContinueButton.onClick = [this] { onRemoteContinueClicked(); };
    c.remoteMoveWaitEdit.onChange = [this] { onRemoteMoveWaitChanged(); };
    w.ftpLogMemo.readOnly = true;
    w.leaveMonitorButton.onClick = [this] { m_remoteWait->onLeaveMonitorClicked(); };
    w.refreshFtpButton.onClick = [this] { m_remoteWait->onRefreshClicked(); };
    for (Edit* edit : { &c.htmlFileEdit, &c.ftpServerEdit, &c.ftpUserEdit, &c.ftpPasswordEdit })
        edit->onChange = [this] { SettingsChanged(); };
    for (Button* button : { &c.ftpButton, &c.ftpVisibleButton })
        button->onClick = [this] { SettingsChanged(); };
    // Any click handler the box already had is captured by value and still runs first, before the
    // settings are pushed.
    c.uploadRecordsBox.onClick = [this, previous = c.uploadRecordsBox.onClick] {
        if (previous)
            previous();
        SettingsChanged();
    };
    // The publisher starts out with the window's current settings.
    m_publisher->SetSettings(FillPublishSettings());
}

PublishSettings MainForm::FillPublishSettings() const
{
    const auto& c = controls;
    PublishSettings p;
    // The window's own timer pageTimer rebuilds the page.
    p.pageOn = false;
    p.pageName = c.htmlFileEdit.text();
    p.styleSheetAddress = platformSettings.styleSheetAddress;
    p.recordAddress = platformSettings.recordAddress;
    p.pageUpload = c.ftpButton.down();
    p.pageServer
        = ServerOf(platformSettings, c.ftpServerEdit.text(), c.ftpUserEdit.text(), c.ftpPasswordEdit.text());
    // The record server's user and host come from the settings file, not from the window. The
    // password is passed empty, so `ServerOf` takes it from the environment or `~/.netrc`.
    p.recordUpload = c.uploadRecordsBox.checked();
    p.recordServer = ServerOf(
        platformSettings, platformSettings.recordServerHost, platformSettings.recordServerUser, {});
    p.recordServer.folder = platformSettings.recordServerDir;
    p.pageEncoding = HtmlPageEncoding(platformSettings.pageEncoding);
    return p;
}

// The timer is one-shot: it disables itself, and the game-end, merge and tournament-end events
// re-arm it.
void MainForm::onPageTimer()
{
    controls.pageTimer.setEnabled(false);
    onHtmlMemoDoubleClicked();
}

void MainForm::onHtmlMemoDoubleClicked()
{
    // Publishing errors are reported as messages rather than escaping from a click or timer
    // handler.
    try {
        PublishHtml();
    } catch (const std::exception& error) {
        ReportMessage(error.what());
    }
}

std::string MainForm::PublishHtml()
{
    // The settings are re-read from the controls right before each publish, so edits made since
    // the last change event count too.
    m_publisher->SetSettings(FillPublishSettings());
    return m_publisher->PublishHtml();
}

// The log is trimmed before each line is added, so it holds at most `FtpLogKeep` + 1 lines. With
// 103 lines present, three are removed and the new one makes 101.
void MainForm::FtpLog(const std::string& text)
{
    // While the remote view is active, FTP lines go to the wait window's log instead of the main
    // one.
    Memo& memo = m_ftpLogInWaitWindow ? controls.waitForRemoteFile.ftpLogMemo : controls.ftpLogMemo;
    while (memo.count() > FtpLogKeep)
        memo.removeFirst();
    memo.add(text);
}

// Any change to the remote move wait also routes the FTP log to the wait window. It copies the
// value into both the between-games pause and the move pause.
void MainForm::onRemoteMoveWaitChanged()
{
    auto& c = controls;
    m_ftpLogInWaitWindow = true;
    c.pauseBetweenGamesEdit.setValue(c.remoteMoveWaitEdit.value());
    c.movePauseEdit.setValue(c.remoteMoveWaitEdit.value());
    SettingsChanged();
}

void MainForm::onRemoteConnectClicked()
{
    auto& c = controls;
    // Without a record server nothing could be fetched: say what to set before anything moves.
    if (platformSettings.recordServerHost.empty()) {
        m_view.ShowMessage(NoRecordServerText(JoinPath(m_appDir, SettingsFileName)));
        return;
    }
    // The folder and the error-picture setting are saved before either is changed, so that
    // `leaveRemoteView` can restore them.
    rememberWindowBeforeRemoteView();
    c.errorPicturesBox.setChecked(false);
    m_ftpLogInWaitWindow = true;
    // Connect stores -1 here, whereas Continue stores the replay wait it zeroes.
    m_remote->SavedReplayDelay = -1;
    // The downloads go to the program directory.
    c.tournamentFolderEdit.setText("");
    SettingsChanged();
    // The wait object gets its server before any fetch begins.
    m_remoteWait->SetServer(FillPublishSettings().recordServer);
    // Once the settings have been fetched, the callback beeps and reloads the settings from the
    // program directory. It then starts the remote view with them.
    m_remote->FetchSettings(m_appDir, [this] {
        for (int hz : { 110, 220, 440, 880 })
            m_view.Beep(hz, 100);
        LoadSettings();
        startRemoteView();
    });
}

void MainForm::onRemoteContinueClicked()
{
    auto& c = controls;
    if (platformSettings.recordServerHost.empty()) {
        m_view.ShowMessage(NoRecordServerText(JoinPath(m_appDir, SettingsFileName)));
        return;
    }
    rememberWindowBeforeRemoteView();
    c.errorPicturesBox.setChecked(false);
    // Records already here replay without delay until the first one that must be waited for.
    m_remote->SavedReplayDelay = c.remoteReplayWaitEdit.value();
    // The replay wait becomes 0 for now. The remote view gives the saved value back through
    // `onReplayDelayRestored`, which writes it into this edit.
    c.remoteReplayWaitEdit.setValue(0);
    m_remoteWait->SetServer(FillPublishSettings().recordServer);
    startRemoteView();
}

void MainForm::startRemoteView()
{
    auto& c = controls;
    // This routes the FTP log to the wait window and copies the move wait into both pauses.
    onRemoteMoveWaitChanged();
    // The tournament folder is taken from the load-folder edit.
    c.tournamentFolderEdit.setText(c.loadFolderEdit.text());
    c.startTournamentButton.setEnabled(false);
    c.settingsTabs.setActivePage(tabs::New);
    c.settingsTabs.setTabEnabled(tabs::Rec, false);
    c.resultsTabs.setActivePage(tabs::Table);
    SettingsChanged();
    // Replay starts only after `SettingsChanged` has passed the tournament the new folder and
    // pauses.
    m_remote->StartReplay();
}

void MainForm::rememberWindowBeforeRemoteView()
{
    m_beforeRemoteView.tournamentDir = controls.tournamentFolderEdit.text();
    m_beforeRemoteView.errorPictures = controls.errorPicturesBox.checked();
}

void MainForm::leaveRemoteView()
{
    auto& c = controls;
    // The tournament is stopped before the folder and controls are restored and unlocked.
    m_tournament->Stop();
    m_ftpLogInWaitWindow = false;
    c.tournamentFolderEdit.setText(m_beforeRemoteView.tournamentDir);
    c.errorPicturesBox.setChecked(m_beforeRemoteView.errorPictures);
    lockTournamentControls(false);
    for (Control* control : std::initializer_list<Control*> { &c.brainListMemo, &c.gameGroup, &c.startTournamentButton })
        control->setEnabled(true);
    c.settingsTabs.setTabEnabled(tabs::Rec, true);
    SettingsChanged();
}

std::string NoRecordServerText(const std::string& settingsPath)
{
    return "No record server is set, so there is nothing to follow. Set RecordServerHost (and "
           "RecordServerUser) in the section [General] of \""
        + settingsPath
        + "\"; the password comes from KORVANE_FTP_PASSWORD or ~/.netrc. Nothing was changed.";
}

void MainForm::announceFavourites(const std::string& first, const std::string& second)
{
    auto& c = controls;
    // Only games that `IsFavouriteGame` accepts for the names in the beep memo are announced; each
    // toggle then adds its own beeps or a blocking message.
    if (!IsFavouriteGame(c.beepMemo.lines(), first, second))
        return;
    if (c.remoteBeepBox.checked())
        for (int hz : { 440, 220, 440 })
            m_view.Beep(hz, 10);
    if (c.waitForClickBox.checked())
        m_view.ShowMessage("Pres OK to continue");
}

} // namespace korvane
