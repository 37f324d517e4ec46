#pragma once

// Runs one command of the headless organiser: builds the game and the tournament from the
// options and the settings files, checks the options before anything is started or written,
// runs the job in the event loop and prints what the models report.

#include "app/cli_options.h"
#include "core/main_thread_invoker.h"
#include "core/message_log.h"
#include "platform/folder_lock.h"
#include "game/game.h"
#include "net/local_clients.h"
#include "net/slurm_clients.h"
#include "net/tournament_link.h"
#include "tournament/organiser_settings.h"
#include "tournament/tournament.h"

#include <QCoreApplication>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>

namespace korvane {

class Publisher;
class RemoteFileWait;
class RemoteView;

// Whether games played this many at once keep each to a CPU of its own when neither --affinity
// nor --no-affinity is given: when the run may use no more CPUs than that, and at least two.
bool KeepsGamesOnCpusByDefault(int games);

class CliRunner : public GameObserver, public TournamentObserver, public LinkObserver {
public:
    CliRunner(std::string home, const CliOptions& options, QCoreApplication& app);
    ~CliRunner() override;

    // Exit status: 0 when the job ran, 2 on wrong input, 1 when the job could not go on (a
    // client: refused or not allowed), 3 when a client cannot reach its server, 130 after a
    // stop signal.
    int Run();

    // The models, for whoever wants to listen to them as well (the benchmarks).
    Game& game() { return *m_game; }
    Tournament& tournament() { return *m_tournament; }

private:
    TournamentSettings SettingsFromOptions() const;
    // An empty text when everything is in order, else what is wrong.
    std::string Validate() const;
    std::string CheckBrain(const std::string& name) const;
    // The limits and games options given on the command line, put over the rules given.
    TournamentRules RulesAsked(TournamentRules rules) const;
    // Empty when the options agree with the rules the saved tournament keeps (or say to change
    // them), else which option contradicts which rule.
    std::string RulesConflict() const;
    // After a load: the options that change the kept rules on purpose take effect.
    void ApplyRuleChanges();
    // Starts a new tournament, or loads the folder's saved one and continues it by its rules.
    // Empty once games are under way; else the exit status (a load refused, or finished before).
    // beforePlay runs once the settings are those the tournament plays by, before its start.
    std::optional<int> StartOrContinueTournament(bool resume, const std::function<void()>& beforePlay = {});
    // The gauntlet and the sequential test: what a run of this many brains cannot do with them.
    std::string CheckBrainAuthorOptions(std::size_t brains) const;
    // Empty while the folder's saved state, or its backup, is sound; else what is wrong with it.
    std::string SavedStateFault() const;
    // Locks the tournament folder of a job that plays in it and clears away the temporary files
    // of crashed runs; false (with a message) when another run holds the folder.
    bool TakeFolder();
    int RunGame();
    int RunTournament();
    // The tournament link (cli_link.cpp).
    int RunServer();
    int RunClient();
    int RunParallel(bool resume);
    // The local clients of a parallel run, with the tournament's settings as they stand.
    bool StartLocalClients(int count, const LinkSettings& settings, std::string& error);
    // Whether each of these games at once keeps to a CPU of its own: asked for, or by default
    // when there are no more CPUs than games (every CPU plays a game anyway).
    bool KeepsGamesOnCpus(int games) const;
    // Keeps this organiser and its brains on the first CPU it may use and notes the CPU of each
    // of its clients (the next ones, round again past the last).
    void SpreadGamesOverCpus(int clients);
    int PlayLinkedTournament(bool resume);
    // The saved state of the folder keeps a book of pairs dealt over the link.
    bool SavedStateIsLinked() const;
    bool StartLinkServer(LinkSettings settings);
    bool IsLinkCommand() const;
    // Publication: the results page, the uploads and the remote view (cli_publish.cpp).
    int RunHtml();
    int RunRemote();
    void StartPublishing();
    int FinishPublishing(int status);
    int RunContinue();
    int RunReplay();
    int RunLoad();
    int RunStartUp();
    int FinishTournament();
    int ReportFinishedAlready() const;
    // Runs the event loop until the job ends; false after a stall or a stop signal.
    bool Loop();
    void WatchProgress();
    void DrainLog();
    void PrintTables() const;
    void PrintJsonReport() const;
    // --sgf FILE: every finished game appended; a relative name is the home folder's.
    void AppendSgf(const GameOutcome& outcome);
    std::string SgfFilePath() const;
    // export --sgf (cli_export.cpp): the records of a finished tournament as SGF files.
    int RunExport();
    int StoppedStatus() const;
    std::string FolderPath() const;
    void Report(const std::string& text);

    // What the models report.
    void onReport(const std::string& text) override;
    void onNotice(const std::string& text) override;
    void onStonePlaced(const PlacedStone& stone) override;
    void onGameFinished(const GameOutcome& outcome, int played, int total) override;
    std::string OutcomeText(const GameOutcome& outcome) const;
    void onMatchEnded() override;
    void onMatchFinished(int first, int second) override;
    void onTournamentFinished() override;
    void onSaveFailed(const std::string& text) override;
    void onPairMerged(int first, int second, int played, int total) override;
    void onLinkLine(const std::string& line) override;
    void onClientEnded(LinkEnd end, const std::string& why) override;
    // server --slurm: the array job of clients, submitted once the tournament stands.
    bool SubmitSlurmClients();
    void ReportSlurm(const std::string& line, bool fault);

    std::string m_home;
    const CliOptions& m_options;
    QCoreApplication& m_app;
    OrganiserSettings m_saved;
    // The brains' own folder, made ready once the input was found good.
    std::string m_brainFolder;
    FolderLock m_folderLock;
    MessageLog m_log;
    MainThreadInvoker m_invoker;
    std::unique_ptr<Game> m_game;
    std::unique_ptr<Tournament> m_tournament;
    std::unique_ptr<Publisher> m_publisher;
    std::unique_ptr<RemoteFileWait> m_remoteWait;
    std::unique_ptr<RemoteView> m_remote;
    std::unique_ptr<TournamentLink> m_link;
    std::unique_ptr<LocalClients> m_localClients;
    // The CPU of local client k at k - 1; empty: they run where the system puts them.
    std::vector<int> m_clientCpus;
    // server --slurm: the clients' array job, cancelled with this runner at the latest.
    std::unique_ptr<SlurmClients> m_slurm;
    QTimer m_logTimer;
    bool m_printLog = false;
    bool m_liveLine = false;
    bool m_finished = false;
    bool m_stalled = false;
    bool m_saveFailed = false;
    // The remote view stopped because a download cannot be written here; its last report.
    bool m_remoteStopped = false;
    std::string m_lastRemoteReport;
    std::optional<LinkEnd> m_linkEnd;
    double m_lastActivity = 0;
    double m_startTime = 0;
    // The seed of random openings without --seed: drawn once a run, saved with the tournament.
    std::uint32_t m_openingsSeed = std::random_device {}();
};

} // namespace korvane
