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

void MainForm::wirePublishing()
{
    auto& c = controls;
    auto& w = c.FWaitForRemoteFile;
    m_publisher = std::make_unique<Publisher>(*m_tournament);
    m_remoteWait = std::make_unique<RemoteFileWait>();
    m_remote = std::make_unique<RemoteView>(*m_tournament, *m_remoteWait);
    m_publisher->onPageGenerated
        = [this](const std::vector<std::string>& lines) { controls.mmHtml.setLines(lines); };
    m_publisher->onReport = [this](const std::string& text) { ReportMessage(text); };
    m_publisher->onFtpLog = [this](const std::string& text) { FtpLog(text); };
    m_remoteWait->onReport = [this](const std::string& text) { ReportMessage(text); };
    m_remoteWait->onFtpLog = [this](const std::string& text) { FtpLog(text); };
    m_remoteWait->onShow = [this](const std::string& name) {
        controls.FWaitForRemoteFile.Label2.setCaption(name);
        controls.FWaitForRemoteFile.window.setVisible(true);
    };
    m_remoteWait->onClose = [this] { controls.FWaitForRemoteFile.window.setVisible(false); };
    // Leaving the monitor returns to the window as it was before CONNECT.
    m_remote->onStopRequested = [this] { leaveRemoteView(); };
    m_remote->onReplayDelayRestored
        = [this](int delayMs) { controls.seRemoteReplWait.setValue(delayMs); };
    m_remote->onGameStarting = [this](const std::string& first, const std::string& second) {
        announceFavourites(first, second);
    };
    c.mmHtml.onDblClick = [this] { mmHtmlDblClick(); };
    c.tiHtmpl.onTimer = [this] { tiHtmplTimer(); };
    c.BitBtn4.onClick = [this] { BitBtn4Click(); };
    c.SpeedButton6.onClick = [this] { SpeedButton6Click(); };
    c.seRemoteMoveWait.onChange = [this] { seRemoteMoveWaitChange(); };
    w.Memo1.readOnly = true;
    w.leaveMonitorButton.onClick = [this] { m_remoteWait->onLeaveMonitorClicked(); };
    w.refreshFtpButton.onClick = [this] { m_remoteWait->onRefreshClicked(); };
    for (Edit* edit : { &c.edHtmlFile, &c.edFTPSer, &c.edFTPUser, &c.meFTPPassw })
        edit->onChange = [this] { SettingsChanged(); };
    for (Button* button : { &c.sbFTP, &c.sbFTPVisible })
        button->onClick = [this] { SettingsChanged(); };
    c.chbxRecUpload.onClick = [this, previous = c.chbxRecUpload.onClick] {
        if (previous)
            previous();
        SettingsChanged();
    };
    m_publisher->SetSettings(FillPublishSettings());
}

PublishSettings MainForm::FillPublishSettings() const
{
    const auto& c = controls;
    PublishSettings p;
    // The window's own timer tiHtmpl rebuilds the page.
    p.pageOn = false;
    p.pageName = c.edHtmlFile.text();
    p.styleSheetAddress = platformSettings.styleSheetAddress;
    p.recordAddress = platformSettings.recordAddress;
    p.pageUpload = c.sbFTP.down();
    p.pageServer
        = ServerOf(platformSettings, c.edFTPSer.text(), c.edFTPUser.text(), c.meFTPPassw.text());
    p.recordUpload = c.chbxRecUpload.checked();
    p.recordServer = ServerOf(
        platformSettings, platformSettings.recordServerHost, platformSettings.recordServerUser, {});
    p.recordServer.folder = platformSettings.recordServerDir;
    p.pageEncoding = HtmlPageEncoding(platformSettings.pageEncoding);
    return p;
}

void MainForm::tiHtmplTimer()
{
    controls.tiHtmpl.setEnabled(false);
    mmHtmlDblClick();
}

void MainForm::mmHtmlDblClick()
{
    try {
        PublishHtml();
    } catch (const std::exception& error) {
        ReportMessage(error.what());
    }
}

std::string MainForm::PublishHtml()
{
    m_publisher->SetSettings(FillPublishSettings());
    return m_publisher->PublishHtml();
}

void MainForm::FtpLog(const std::string& text)
{
    Memo& memo = m_ftpLogInWaitWindow ? controls.FWaitForRemoteFile.Memo1 : controls.Memo1;
    while (memo.count() > FtpLogKeep)
        memo.removeFirst();
    memo.add(text);
}

void MainForm::seRemoteMoveWaitChange()
{
    auto& c = controls;
    m_ftpLogInWaitWindow = true;
    c.seContinueGamesPause.setValue(c.seRemoteMoveWait.value());
    c.seMovePause.setValue(c.seRemoteMoveWait.value());
    SettingsChanged();
}

void MainForm::BitBtn4Click()
{
    auto& c = controls;
    // Without a record server nothing could be fetched: say what to set before anything moves.
    if (platformSettings.recordServerHost.empty()) {
        m_view.ShowMessage(NoRecordServerText(JoinPath(m_appDir, SettingsFileName)));
        return;
    }
    rememberWindowBeforeRemoteView();
    c.chbxErrBitmap.setChecked(false);
    m_ftpLogInWaitWindow = true;
    m_remote->SavedReplayDelay = -1;
    // The downloads go to the program directory.
    c.edTournamentDir.setText("");
    SettingsChanged();
    m_remoteWait->SetServer(FillPublishSettings().recordServer);
    m_remote->FetchSettings(m_appDir, [this] {
        for (int hz : { 110, 220, 440, 880 })
            m_view.Beep(hz, 100);
        LoadSettings();
        startRemoteView();
    });
}

void MainForm::SpeedButton6Click()
{
    auto& c = controls;
    if (platformSettings.recordServerHost.empty()) {
        m_view.ShowMessage(NoRecordServerText(JoinPath(m_appDir, SettingsFileName)));
        return;
    }
    rememberWindowBeforeRemoteView();
    c.chbxErrBitmap.setChecked(false);
    // Records already here replay without delay until the first one that must be waited for.
    m_remote->SavedReplayDelay = c.seRemoteReplWait.value();
    c.seRemoteReplWait.setValue(0);
    m_remoteWait->SetServer(FillPublishSettings().recordServer);
    startRemoteView();
}

void MainForm::startRemoteView()
{
    auto& c = controls;
    seRemoteMoveWaitChange();
    c.edTournamentDir.setText(c.edTournamentLoad.text());
    c.bbTournament.setEnabled(false);
    c.bgctTournament.setActivePage(tabs::New);
    c.bgctTournament.setTabEnabled(tabs::Rec, false);
    c.pgcResults.setActivePage(tabs::Table);
    SettingsChanged();
    m_remote->StartReplay();
}

void MainForm::rememberWindowBeforeRemoteView()
{
    m_beforeRemoteView.tournamentDir = controls.edTournamentDir.text();
    m_beforeRemoteView.errorPictures = controls.chbxErrBitmap.checked();
}

void MainForm::leaveRemoteView()
{
    auto& c = controls;
    m_tournament->Stop();
    m_ftpLogInWaitWindow = false;
    c.edTournamentDir.setText(m_beforeRemoteView.tournamentDir);
    c.chbxErrBitmap.setChecked(m_beforeRemoteView.errorPictures);
    lockTournamentControls(false);
    for (Control* control : std::initializer_list<Control*> { &c.mmTournament, &c.gbxGame, &c.bbTournament })
        control->setEnabled(true);
    c.bgctTournament.setTabEnabled(tabs::Rec, true);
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
    if (!IsFavouriteGame(c.mmBeep.lines(), first, second))
        return;
    if (c.CheckBox1.checked())
        for (int hz : { 440, 220, 440 })
            m_view.Beep(hz, 10);
    if (c.waitForClickBox.checked())
        m_view.ShowMessage("Pres OK to continue");
}

} // namespace korvane
