#pragma once

// MainForm is the main window's presenter: it keeps the controls and the handlers the
// window calls, fills the game's and the tournament's settings from the controls, and starts,
// pauses and stops the models. What the models report is painted by its FormPainter. Nothing
// here is read back from a control as data. Main thread only, except QueueLog.

#include "controller/board_view_state.h"
#include "controller/form_controls.h"
#include "controller/view.h"
#include "core/main_thread_invoker.h"
#include "core/message_log.h"
#include "game/game.h"
#include "platform/folder_lock.h"
#include "tournament/organiser_settings.h"
#include "tournament/tournament.h"

#include <QObject>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korvane {

class FormPainter;
class LinkObserver;
class LocalClients;
class TournamentLink;
class Publisher;
class RemoteFileWait;
class RemoteView;
struct PublishSettings;

constexpr int LogMemoKeep = 500;
constexpr int MessageMemoKeep = 1000;
constexpr const char* BackgroundFileName = "Korvane.bmp";

// A seat whose name starts so is a person who moves by clicking the board.
constexpr const char* PersonPrefix = "HOMO-";
bool IsPersonName(const std::string& name);
// The player of a seat: the brain named, or with AI unticked the person of that name.
std::string SeatedPlayer(const std::string& name, bool brain);

// The caption of the move label: "Move: 12" in the window's language.
std::string MoveCaption(int moveNumber);

// An elapsed time in days as the status bar shows it: hours (past 24 too), minutes, seconds.
std::string ElapsedClockText(double days);

// What CONNECT says when no record server is set in the settings file at the path.
std::string NoRecordServerText(const std::string& settingsPath);

class MainForm : public QObject {
public:
    // appDir is the organiser's home folder (the program directory of the files it keeps).
    MainForm(std::string appDir, View& view);
    ~MainForm() override;

    FormControls controls;

    // Start-up and shut-down.
    void FormCreate();
    void FormClose();
    void turnLimitsOnAfterStartUp();

    // Seats and folder.
    void onFirstSeatEdited();
    void onSecondSeatEdited();
    void onTournamentFolderEdited();

    // Messages and logs.
    void ReportMessage(const std::string& text);
    void QueueLog(const std::string& line);
    void onLogTimer();
    std::string SaveErrorBitmap();
    void onLightClicked();

    // Limits and gauges.
    void onMoveLimitChanged();
    void onGameLimitChanged();
    void onGameLimitBoxClicked();
    void onMemoryLimitChanged();
    void onMemoryLimitBoxClicked();
    void onStatusTimer();

    // Settings: the files, and the models' settings from the controls.
    void LoadSettings();
    void SaveSettings();
    void onRecordFileEdited();
    void onStayOnTopClicked();
    GameSettings FillGameSettings() const;
    TournamentSettings FillTournamentSettings() const;
    // Hands the controls' current settings to the models; every settings handler ends here.
    void SettingsChanged();
    // The league's controls show a league (loaded with the settings or a tournament).
    void ShowLeague(const League& league);

    // A game outside a tournament, and the game in progress.
    void onPlayGameClicked();
    void onStartingSideClicked();
    void onPauseClicked();
    void onContinueGameClicked();
    void onStopClicked();
    void onLoadRecordClicked();
    void onNextRecordMoveClicked();
    void onBoardClicked(int x, int y);

    // The tournament.
    void onStartTournamentClicked();
    void onLoadTournamentClicked();
    void onContinueTournamentClicked();
    void onReplayClicked();
    void onTournamentRestartTimer();
    void onShutDownTimer();
    // The tournament could not save and has stopped: the window says what to do and lets the
    // user go on with Continue once the disk has room.
    void TournamentSaveFailed(const std::string& text);

    // Results tables.
    void onRankingRowSelected(int row);

    // Publication: the results page, the FTP uploads and the remote view (form_publish.cpp).
    void onPageTimer();
    void onHtmlMemoDoubleClicked();
    // The page of the current tables; its path. Throws when the page cannot be written.
    std::string PublishHtml();
    void FtpLog(const std::string& text);
    void onRemoteConnectClicked();
    void onRemoteContinueClicked();
    void onRemoteMoveWaitChanged();
    PublishSettings FillPublishSettings() const;
    Publisher& publisher() { return *m_publisher; }
    RemoteFileWait& remoteFileWait() { return *m_remoteWait; }
    RemoteView& remoteView() { return *m_remote; }

    // The tournament link, tab "net" (form_net.cpp).
    void SetupSockets();
    void onConnectClicked();
    void onServerBoxClicked();
    void onSimulatePairClicked();
    TournamentLink& link() { return *m_link; }
    // With more than one parallel game, the started tournament deals pairs to clients of its own.
    void StartParallelGames();

    // The openings panel (book mode).
    void onRefreshOpeningsClicked();
    void onBook1ListClicked();
    void onBook2ListClicked();
    void onTransformOpeningClicked();
    void onTestFindClicked();
    void onCleanBooksClicked();
    void onAdjustBooksClicked();
    void onAdjustAgainClicked();
    void onShrinkBooksClicked();
    void onExportSourceClicked();
    // Shows an opening of Book1 (list 1) or Book2 (list 2) on the board as a short record.
    void ShowBookEntry(const BookOpening& opening, int list, bool sideOneStarts);

    Game& game() { return *m_game; }
    const Game& game() const { return *m_game; }
    Tournament& tournament() { return *m_tournament; }
    const Tournament& tournament() const { return *m_tournament; }
    View& view() { return m_view; }
    MainThreadInvoker& invoker() { return m_invoker; }
    MessageLog& Log() { return m_log; }
    const std::string& AppDir() const { return m_appDir; }
    // A file of the tournament folder; with no folder name, a file of the home folder.
    std::string TournamentFilePath(const std::string& fileName) { return m_tournament->TournamentFilePath(fileName); }

    BoardViewState boardView;
    // The ranking as last painted, for the hint of a selected row.
    std::vector<const TournamentPlayer*> RankingList;
    bool BookMode = false;
    OrganiserSettings platformSettings;
    // The brains' own folder as made ready at start.
    std::string brainFolder;

private:
    void wireControls();
    void wireSettingsControls();
    void wireOpeningsPanel();
    void refillOpeningLists();
    BookOpening* selectedOpening(int list);
    void lockTournamentControls(bool running);
    // Whether a tournament may start now: two brains at least, and the operator's yes before an
    // unfinished tournament saved in the folder is started over.
    bool tournamentMayStart();
    // At start-up: an unfinished tournament of the folder is loaded and offered to be continued.
    void offerUnfinishedTournament();
    // Locks the tournament folder for this window's play (another organiser playing it is
    // refused with a message) and sweeps what an earlier run of it left; false when refused.
    bool takeTournamentFolder();
    void wirePublishing();
    void wireNetTab();
    void startRemoteView();
    void rememberWindowBeforeRemoteView();
    void leaveRemoteView();
    void announceFavourites(const std::string& first, const std::string& second);

    std::string m_appDir;
    View& m_view;
    MessageLog m_log;
    MainThreadInvoker m_invoker;
    std::unique_ptr<Game> m_game;
    std::unique_ptr<Tournament> m_tournament;
    std::unique_ptr<FormPainter> m_painter;
    std::unique_ptr<Publisher> m_publisher;
    std::unique_ptr<RemoteFileWait> m_remoteWait;
    std::unique_ptr<RemoteView> m_remote;
    std::unique_ptr<TournamentLink> m_link;
    std::unique_ptr<LinkObserver> m_linkLog;
    std::unique_ptr<LocalClients> m_localClients;
    // The folder whose saved tournament is loaded and not started over since; empty for none.
    std::optional<std::string> m_loadedFolder;
    FolderLock m_folderLock;
    // From the remote view's start on, the FTP log is the wait window's memo.
    bool m_ftpLogInWaitWindow = false;
    // What the remote view changes in the window, put back when the monitor is left.
    struct {
        std::string tournamentDir;
        bool errorPictures = true;
    } m_beforeRemoteView;
};

} // namespace korvane
