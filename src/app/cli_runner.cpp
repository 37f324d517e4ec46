/*
 * Runs the headless organiser. It loads the saved organiser settings, turns them and the
 * command-line options into tournament settings, and refuses wrong combinations before anything is
 * started. It then takes the tournament folder's lock and dispatches on the command. A Game, and a
 * Tournament built on it, report back through observer callbacks that print progress, append
 * records and quit the Qt event loop; Loop runs that loop under a watchdog until a match or
 * tournament ends, a save fails, a signal arrives or nothing moves for too long. Log lines queued
 * from anywhere are drained on a single-shot timer, and the final standings are printed as text
 * tables or as one JSON object.
 */
#include "app/cli_runner.h"

#include "app/console_report.h"
#include "controller/board_renderer.h"
#include "core/json_text.h"
#include "core/text_util.h"
#include "game/sgf.h"
#include "platform/clock.h"
#include "platform/command_line.h"
#include "platform/process.h"
#include "platform/process_keeper.h"
#include "platform/run_folder.h"
#include "platform/terminal.h"
#include "platform/text_file.h"
#include "publish/publisher.h"
#include "publish/remote_view.h"
#include "players/brain_folder.h"
#include "tournament/state_check.h"
#include "game/league_check.h"
#include "tournament/tournament_files.h"

#include <algorithm>
#include <cstdio>

namespace korvane {

namespace {

// A job that has made no move for this long beyond twice the move limit has stalled.
constexpr int StallGraceMs = 60000;
constexpr int WatchIntervalMs = 200;
// The delay between the first line queued and the drain that takes it.
constexpr int LogDrainMs = 100;

// The limits the desktop program switches on at start-up.
TournamentSettings StartUpDefaults()
{
    // Only the game and memory limits are switched on; everything else keeps TournamentSettings'
    // own defaults.
    TournamentSettings s;
    s.game.gameLimitOn = true;
    s.game.memoryLimitOn = true;
    return s;
}

} // namespace

// The tournament is built on the game, so the game must outlive it; the destructor resets the
// tournament before the game.
CliRunner::CliRunner(std::string home, const CliOptions& options, QCoreApplication& app)
    : m_home(std::move(home))
    , m_options(options)
    , m_app(app)
    , m_invoker(&app)
    , m_game(std::make_unique<Game>(m_invoker, m_log))
    , m_tournament(std::make_unique<Tournament>(*m_game))
{
    m_game->AddObserver(this);
    m_tournament->AddObserver(this);
    m_logTimer.setInterval(LogDrainMs);
    // The log is drained once after a line has been queued, not polled while nothing happens.
    m_logTimer.setSingleShot(true);
    QObject::connect(&m_logTimer, &QTimer::timeout, &m_app, [this] { DrainLog(); });
    // Whatever thread queues the first line, the timer is started through a queued call in the
    // timer's own thread, and only if it is not already counting down, so a burst of lines gives
    // one drain.
    m_log.SetOnFirstQueued([this] {
        QMetaObject::invokeMethod(&m_logTimer, [this] {
            if (!m_logTimer.isActive())
                m_logTimer.start();
        }, Qt::QueuedConnection);
    });
}

CliRunner::~CliRunner()
{
    // The queue callback and the invoker are cut off first, so nothing reaches the timer or runs
    // game work while the owned objects go. Observers are removed before anything is reset, and
    // the remote view, publisher, clients and link are reset before the tournament, which goes
    // before its game.
    m_log.SetOnFirstQueued(nullptr);
    m_invoker.Shutdown();
    m_game->RemoveObserver(this);
    m_tournament->RemoveObserver(this);
    m_remote.reset();
    m_remoteWait.reset();
    m_publisher.reset();
    m_localClients.reset();
    m_link.reset();
    m_tournament.reset();
    m_game.reset();
}

std::string CliRunner::FolderPath() const { return JoinPath(m_home, m_tournament->Settings().folderName); }

// Built afresh from the saved settings on each call, so it picks up the brain folder and openings
// seed current at that moment. An option given overrides the saved value; an option left out keeps
// it.
TournamentSettings CliRunner::SettingsFromOptions() const
{
    const CliOptions& o = m_options;
    TournamentSettings s = StartUpDefaults();
    s.homeDir = m_home;
    s.folderName = m_saved.tournamentDir;
    s.brains = m_saved.brains;
    s.brainFolderLimitMB = m_saved.brainFolderLimitMB;
    GameSettings& g = s.game;
    g.homeDir = m_home;
    g.windowsRunner = m_saved.windowsRunner;
    g.brainFolder = m_brainFolder;
    g.protocolDir = RunFolderPath(m_home);
    g.idlePriority = m_saved.idle || o.idle;
    if (o.brains)
        s.brains = *o.brains;
    if (o.games)
        s.gamesPerPair = *o.games;
    if (o.moveTimeout)
        g.moveLimitS = *o.moveTimeout;
    if (o.tolerance)
        g.toleranceMs = *o.tolerance;
    // A limit of 0 switches the game limit off and keeps the previous seconds. For example,
    // --game-timeout 0 gives gameLimitOn false, and --game-timeout 300 turns it on with 300 s.
    // Memory works the same way.
    if (o.gameTimeout) {
        g.gameLimitOn = *o.gameTimeout > 0;
        if (*o.gameTimeout > 0)
            g.gameLimitS = *o.gameTimeout;
    }
    if (o.memory) {
        g.memoryLimitOn = *o.memory > 0;
        if (*o.memory > 0)
            g.memoryLimitMB = *o.memory;
    }
    if (o.dir)
        s.folderName = *o.dir;
    s.randomOrder = o.randomOrder;
    g.breakOnTie = o.breakOnTie;
    // Light mode also turns painting off, whatever --no-paint says.
    s.light = g.light = o.light;
    g.paint = !o.light && !o.noPaint;
    // No gauges on a console: the move clock wakes only for the brains' limits.
    g.thinkGaugesShown = false;
    // Choosing an opening turns openings on and makes pipe brains hear the whole record.
    if (o.opening) {
        s.useOpenings = g.tellPipeBrainsTheRecord = true;
        s.openingIndex = *o.opening;
    }
    g.swapMarks = o.swapMarks;
    g.league = m_saved.league;
    if (o.boardSize)
        g.league.boardSize = *o.boardSize;
    if (o.rule)
        g.league.rule = *o.rule;
    if (o.openings) {
        s.openingsFile.path = *o.openings;
        s.openingsFile.random = o.openingsRandom.value_or(false);
        // Without --seed, the runner's own openings seed is used.
        s.openingsFile.seed = o.seed.value_or(m_openingsSeed);
        s.openingsFile.symmetry = o.openingsSymmetry;
        // The brains hear every stone of the opening, not only the last one.
        g.tellPipeBrainsTheRecord = true;
    }
    s.gauntlet = o.gauntlet;
    s.sprtOn = o.sprt.has_value();
    if (o.sprt)
        s.sprt = *o.sprt;
    g.drawAfterStones = o.drawAfter.value_or(0);
    g.reuseBrains = o.reuseBrains;
    // The book mode's code word is a saved setting, as in the window.
    s.bookMode = ToUpperAscii(m_saved.recFileName) == BookModeWord;
    return s;
}

// Returns "" when the brain can be run, else why not. Names starting with HOMO- are refused. Only
// the first word of the name is looked up, and a name not starting with PBRAIN- is tried again
// with .exe: "mybrain -x" tries mybrain then mybrain.exe, while "pbrain-foo" is tried once.
std::string CliRunner::CheckBrain(const std::string& name) const
{
    if (StartsWithNoCase(name, "HOMO-"))
        return "'" + name + "' is a human player: play it in the desktop program";
    const std::vector<std::string> words = SplitCommandLine(name);
    if (words.empty())
        return "an empty brain name";
    bool found = !ResolveBrainExecutable(words[0], m_home).empty();
    if (!found && !StartsWithNoCase(name, "PBRAIN-"))
        found = !ResolveBrainExecutable(words[0] + ".exe", m_home).empty();
    return found ? std::string() : "unknown brain file '" + name + "': " + DescribeMissingBrainCommand(name, m_home);
}

// Starts from the rules the tournament keeps and lays over them only the options given, so any
// difference found later comes from an option. --reuse-brains can only turn reuse on.
TournamentRules CliRunner::RulesAsked(TournamentRules rules) const
{
    const CliOptions& o = m_options;
    if (o.games)
        rules.gamesPerPair = *o.games;
    if (o.moveTimeout)
        rules.moveLimitS = *o.moveTimeout;
    if (o.tolerance)
        rules.toleranceMs = *o.tolerance;
    if (o.gameTimeout) {
        rules.gameLimitOn = *o.gameTimeout > 0;
        if (*o.gameTimeout > 0)
            rules.gameLimitS = *o.gameTimeout;
    }
    if (o.memory) {
        rules.memoryLimitOn = *o.memory > 0;
        if (*o.memory > 0)
            rules.memoryLimitMB = *o.memory;
    }
    if (o.boardSize)
        rules.league.boardSize = *o.boardSize;
    if (o.rule)
        rules.league.rule = *o.rule;
    if (o.drawAfter)
        rules.drawAfterStones = *o.drawAfter;
    if (o.reuseBrains)
        rules.reuseBrains = true;
    return rules;
}

// Returns "" when the saved tournament keeps no rules file, or when none of its rules differ from
// the options. Otherwise it returns a message naming each difference, joined with "; ", and the
// file. A rules file that cannot be read is reported too.
std::string CliRunner::RulesConflict() const
{
    std::string error;
    const auto kept = LoadTournamentRules(FolderPath(), RulesOf(m_tournament->Settings()), error);
    if (!error.empty())
        return error + ": correct it, or delete it to play on with the options given";
    if (!kept)
        return {};
    std::vector<RuleDifference> differences = RuleDifferences(*kept, RulesAsked(*kept));
    // The limits and games count may change on purpose; the board and the rule never do.
    const bool leagueChanged = std::any_of(differences.begin(), differences.end(), IsLeagueDifference);
    if (differences.empty() || (m_options.changeRules && !leagueChanged))
        return {};
    std::string text;
    for (const RuleDifference& d : differences)
        text += (text.empty() ? "" : "; ") + d.option + " asks for a " + d.rule + " of " + d.asked
            + ", but the tournament keeps " + d.kept;
    text += " (" + JoinPath(FolderPath(), RulesFileName) + "): leave the option out";
    return text + (leagueChanged ? ", as a tournament's board size and rule stay those it started with"
                                 : ", or add --change-rules to change the rule from the next game on");
}

// Runs after the tournament has been loaded. The league is put back from the loaded settings, so
// only limits, games, draws and reuse change, and RulesConflict has already refused any league
// difference.
void CliRunner::ApplyRuleChanges()
{
    if (!m_options.changeRules)
        return;
    TournamentSettings s = m_tournament->Settings();
    TournamentRules rules = RulesAsked(RulesOf(s));
    rules.league = s.game.league;
    ApplyRules(rules, s);
    m_tournament->SetSettings(s);
}

// An empty path means neither the main nor the backup state file can be used, and the fault is
// returned. A path with a fault means the backup is used, which is only printed.
std::string CliRunner::SavedStateFault() const
{
    std::string fault;
    const std::string path = ChooseSoundStateFile(
        JoinPath(FolderPath(), MainStateFile), JoinPath(FolderPath(), BackupStateFile), fault);
    if (path.empty())
        return fault;
    // The backup stands in for a damaged main file: whoever started the run is told, not only
    // the message log.
    if (!fault.empty())
        std::fprintf(stderr, "korvane-cli: %s; going on from the backup %s\n", fault.c_str(), path.c_str());
    return {};
}

// The sequential test needs one pair or a gauntlet: three brains without --gauntlet are refused,
// while two are accepted either way.
std::string CliRunner::CheckBrainAuthorOptions(std::size_t brains) const
{
    if (m_options.sprt && brains > 2 && !m_options.gauntlet)
        return "--sprt tests a match of two brains or each pair of a --gauntlet: give two brains or add --gauntlet";
    return {};
}

// Checks run in order and the first problem found is returned, so only one message is given. It
// reads the settings already set from the options, so Run must set them before calling it.
std::string CliRunner::Validate() const
{
    const TournamentSettings& s = m_tournament->Settings();
    const std::string& command = m_options.command;
    const int openings = int(s.openings.size());
    // Opening indices run from 0: with 5 openings, --opening 5 is refused and 0..4 are accepted.
    if (m_options.opening && *m_options.opening >= openings)
        return StrFormat("--opening %d: there are %d openings (0..%d)", *m_options.opening, openings, openings - 1);
    if (m_options.ftpServer.has_value() != m_options.ftpUser.has_value())
        return "--ftp-server and --ftp-user go together";
    if (m_options.slurmClients && command != "server")
        return "--slurm: only a server submits clients to Slurm (korvane-cli server --slurm N)";
    if (m_options.slurmArgs && !m_options.slurmClients)
        return "--slurm-args goes with --slurm N";
    if (m_options.uploadRecords && m_saved.recordServerHost.empty())
        return "--upload-records: no record server (RecordServerHost in Brondel.cfg)";
    std::vector<std::string> brains;
    if (command == "game") {
        brains = m_options.arguments;
    } else if (command == "tournament" || IsLinkCommand()) {
        for (const std::string& line : s.brains)
            if (!IsBlankListLine(line))
                brains.push_back(line);
        if (brains.size() < 2)
            return m_options.gauntlet
                ? "--gauntlet needs its first brain and at least one other in the brain list (List.cfg or --brains)"
                : "a tournament needs at least two brains in the brain list (List.cfg or --brains)";
        if (std::string problem = UnsavableBrainName(brains); !problem.empty())
            return problem;
        // A server resumed plays by the rules its tournament keeps, as a continue does.
        if (command == "server" && m_options.remoteContinue) {
            if (!SavedTournamentExists(FolderPath()))
                return "server --continue: no saved tournament in " + FolderPath();
            if (std::string fault = SavedStateFault(); !fault.empty())
                return fault;
            if (std::string conflict = RulesConflict(); !conflict.empty())
                return conflict;
        }
        if (std::string problem = CheckBrainAuthorOptions(brains.size()); !problem.empty())
            return problem;
    } else if (command == "remote") {
        if (m_saved.recordServerHost.empty())
            return "remote: no record server (RecordServerHost in Brondel.cfg)";
    } else if (!command.empty()) {
        if (!SavedTournamentExists(FolderPath()))
            return "no saved tournament in " + FolderPath();
        if (std::string fault = SavedStateFault(); !fault.empty())
            return fault;
        if (std::string conflict = RulesConflict(); !conflict.empty())
            return conflict;
    }
    for (const std::string& brain : brains)
        if (std::string problem = CheckBrain(brain); !problem.empty())
            return problem;
    if (std::string problem = LeagueProblem(brains, s.game.league); !problem.empty())
        return problem;
    if (m_options.openings) {
        // A linked tournament's server and clients play the same openings file (a client of
        // --parallel is given its server's).
        if (command != "tournament" && !IsLinkCommand())
            return "--openings: only a new tournament plays an openings file";
        if (command == "server" && m_options.remoteContinue)
            return "--openings: server --continue plays the openings its tournament keeps";
        const OpeningsFile file = ReadOpeningsFile(*m_options.openings, s.game.league.boardSize, s.game.league.rule);
        if (!file.error.empty())
            return file.error;
    }
    // A fault in the saved league is tolerated when either --board-size or --rule is given.
    if (!m_saved.leagueFault.empty() && !m_options.boardSize && !m_options.rule)
        return m_saved.leagueFault + ": correct it or give --board-size and --rule";
    return {};
}

int CliRunner::Run()
{
    // Settings are set twice. First they come from what is saved, so Validate can check before
    // anything is written; then they are set again once PrepareBrainFolder has given the brain
    // folder path.
    m_saved = LoadOrganiserSettings(m_home);
    m_tournament->SetSettings(SettingsFromOptions());
    if (std::string problem = Validate(); !problem.empty()) {
        std::fprintf(stderr, "korvane-cli: %s\n", problem.c_str());
        return 2;
    }
    // Nothing on disk is touched until validation has passed.
    RemoveFinishedRunFolders(m_home);
    const PreparedBrainFolder brainFolder = PrepareBrainFolder(m_home, m_saved.brainFolder);
    m_brainFolder = brainFolder.path;
    m_tournament->SetSettings(SettingsFromOptions());
    if (!TakeFolder())
        return 1;
    // The folder name is taken before any command runs; it is what --save-settings stores.
    const std::string folder = m_tournament->Settings().folderName;
    // Without a tournament folder, the message log goes to the home directory.
    m_log.SetMessageFile(JoinPath(folder.empty() ? m_home : FolderPath(), MessageLogFileName));
    m_log.SetLightMode(m_options.light);
    if (!brainFolder.notice.empty()) {
        std::fprintf(stderr, "korvane-cli: %s\n", brainFolder.notice.c_str());
        m_log.QueueLog(HeaderLine(ReportHeader, brainFolder.notice));
    }
    // Only the game command echoes log lines to stderr; for the others, lines still go to the log.
    m_printLog = m_options.command == "game";
    m_logTimer.start();
    m_startTime = HPNow();
    const std::string& command = m_options.command;
    int status;
    // Publishing is prepared before any command, so RunHtml can use the publisher it creates.
    StartPublishing();
    // Exactly one command runs, and any other command, including none, does what start-up does. A
    // tournament with --parallel above 1 goes through RunParallel.
    if (command == "game")
        status = RunGame();
    else if (command == "html")
        status = RunHtml();
    else if (command == "remote")
        status = RunRemote();
    else if (command == "tournament")
        status = m_options.parallel.value_or(1) > 1 ? RunParallel(false) : RunTournament();
    else if (command == "server")
        status = RunServer();
    else if (command == "client")
        status = RunClient();
    else if (command == "continue")
        status = RunContinue();
    else if (command == "replay")
        status = RunReplay();
    else if (command == "load")
        status = RunLoad();
    else if (command == "export")
        status = RunExport();
    else
        status = RunStartUp();
    // Publishing is finished whatever the status; a failed upload changes the status only when it
    // was 0.
    status = FinishPublishing(status);
    m_tournament->Stop();
    RemoveRunFolder(m_home);
    DrainLog();
    // Settings are saved only after a successful run, with the brains and folder this run used.
    if (m_options.saveSettings && status == 0) {
        OrganiserSettings saved = m_saved;
        saved.brains = m_tournament->Settings().brains;
        saved.tournamentDir = folder;
        SaveOrganiserSettings(m_home, saved);
    }
    return status;
}

// Only commands that play a tournament take the folder, including start-up with Restart above 0.
// When the lock cannot be acquired, the run fails with status 1.
bool CliRunner::TakeFolder()
{
    // What a crash left half written is cleared away at the next start.
    RemoveStaleTemporaries(m_home);
    const std::string& command = m_options.command;
    const bool playsTournament = command == "tournament" || command == "continue" || command == "replay"
        || IsLinkCommand() || (command.empty() && m_saved.restart > 0);
    if (!playsTournament)
        return true;
    const std::string folder = FolderPath();
    EnsureDirectory(folder);
    std::string problem;
    if (!m_folderLock.Acquire(folder, problem, RunId())) {
        std::fprintf(stderr, "korvane-cli: %s\n", problem.c_str());
        return false;
    }
    // An earlier run whose keeper could not finish its work (it was killed with the organiser)
    // may have left processes behind; they are no business of this run.
    if (const int left = KillProcessesOfRun(m_folderLock.PreviousRun()); left > 0)
        std::fprintf(stderr, "korvane-cli: stopped %d process(es) an earlier run of %s left behind\n", left,
            folder.c_str());
    // Held now: no other run of this folder can be in the middle of a save.
    RemoveStaleTemporaries(folder);
    return true;
}

// Prints the report and logs it. Unless in light mode or without a folder, it also saves a picture
// of the board next to the error file. When the tournament refuses the claim, a notice that the
// picture was not saved is logged instead.
void CliRunner::Report(const std::string& text)
{
    std::fprintf(stderr, "%s\n", text.c_str());
    m_log.QueueLog(HeaderLine(ReportHeader, text));
    // A picture of the board beside the error file, as the window saves its screen.
    if (m_options.light || m_tournament->Settings().folderName.empty())
        return;
    const std::string name = m_tournament->ErrorPictureName();
    if (!m_tournament->ClaimErrorPicture()) {
        m_log.QueueLog(HeaderLine(ReportHeader, UnsavedPictureNotice(name)));
        return;
    }
    if (SaveBoardPicture(m_game->board, BoardViewState(), m_game->LastMove, m_tournament->TournamentFilePath(name)))
        m_log.QueueLog(HeaderLine(ReportHeader, StrFormat("See file \"%s\"", name.c_str())));
}

void CliRunner::onReport(const std::string& text) { Report(text); }

void CliRunner::onNotice(const std::string& text)
{
    std::fprintf(stderr, "message: %s\n", text.c_str());
    m_log.QueueLog(text);
}

// The queue is emptied on every drain; lines are printed only for the game command.
void CliRunner::DrainLog()
{
    for (const std::string& line : m_log.TakeQueued())
        if (m_printLog)
            std::fprintf(stderr, "%s\n", line.c_str());
}

// Every stone counts as progress for the watchdog; only the game command prints it as a move line.
void CliRunner::onStonePlaced(const PlacedStone& stone)
{
    m_lastActivity = HPNow();
    if (m_options.command != "game")
        return;
    std::printf("%s\n", FormatMoveListLine(stone.moveNumber, stone.mark, stone.x, stone.y).c_str());
    std::fflush(stdout);
}

// Blocks in the Qt event loop until something calls quit. Returns true only when the loop ended
// without a stall, a failed save, a stopped remote view or a signal, so callers can tell a
// finished run from an interrupted one.
bool CliRunner::Loop()
{
    m_lastActivity = HPNow();
    m_stalled = false;
    QTimer watchdog;
    QObject::connect(&watchdog, &QTimer::timeout, &m_app, [this] { WatchProgress(); });
    watchdog.start(WatchIntervalMs);
    m_app.exec();
    // A progress line rewritten in place has no newline of its own.
    if (m_liveLine)
        std::fputs("\n", stdout);
    return !m_stalled && !m_saveFailed && !m_remoteStopped && !StopRequested();
}

void CliRunner::WatchProgress()
{
    // The models end every game by themselves; this guards against a job that cannot go on at
    // all (a state file that can no longer be written stops the next game from starting).
    // Pairs out with the link's clients are watched by the link itself.
    if (m_link && m_link->Busy())
        m_lastActivity = HPNow();
    const GameSettings& g = m_tournament->Settings().game;
    // Twice the move limit plus tolerance (at least 1 s), plus the grace. For a 10 s limit and 500
    // ms tolerance: 10500 × 2 + 60000 = 81000 ms, so 81 s with no stone.
    const double limitMs = std::max(g.moveLimitS * 1000.0 + g.toleranceMs, 1000.0) * 2 + StallGraceMs;
    // The time since the last activity is converted to milliseconds with MsPerDay. A signal also
    // quits here, but it is not counted as a stall.
    if (StopRequested() || (HPNow() - m_lastActivity) * MsPerDay > limitMs) {
        m_stalled = !StopRequested();
        if (m_stalled)
            std::fprintf(stderr, "korvane-cli: no move for %.0f s; stopping\n", limitMs / 1000);
        m_app.quit();
    }
}

// Gives 130 when a stop signal ended the run, adding a hint to continue for a tournament that is
// not a replay; gives 1 for any other interruption.
int CliRunner::StoppedStatus() const
{
    if (!StopRequested())
        return 1;
    std::string text = "korvane-cli: stopped by " + StopSignalName();
    if (m_tournament->TournamentMode && !m_tournament->ReplayMode())
        text += "; the tournament keeps every game finished so far: go on with korvane-cli continue --dir "
            + m_tournament->Settings().folderName;
    std::fprintf(stderr, "%s\n", text.c_str());
    return 130;
}

// Plays one game between the first two arguments; --starts picks the first side, 1 without it. The
// match may end during StartMatch, so Loop runs only when onMatchEnded has not yet set m_finished.
int CliRunner::RunGame()
{
    TournamentSettings s = m_tournament->Settings();
    s.gamesPerPair = 1;
    m_tournament->SetSettings(s);
    m_tournament->StartSide = m_options.starts.value_or(1);
    m_tournament->StartMatch(m_options.arguments[0], m_options.arguments[1]);
    if (!m_finished && !Loop())
        return StoppedStatus();
    const GameOutcome& outcome = m_game->LastOutcome();
    if (!outcome.lossReason.empty())
        std::printf("lost by %s\n", OutcomeText(outcome).c_str());
    std::printf("result: %s winner=%d moves=%d\n", OutcomeKindText(outcome.kind), outcome.winner, outcome.moves);
    return 0;
}

void CliRunner::onMatchEnded()
{
    m_finished = true;
    m_app.quit();
}

// "five", or for a game lost by a fault its kind, the loser and why: "error: pbrain-x exited
// with status 3".
std::string CliRunner::OutcomeText(const GameOutcome& outcome) const
{
    std::string text = OutcomeKindText(outcome.kind);
    // A mover outside 1 and 2 gives the kind alone.
    if (outcome.lossReason.empty() || outcome.mover < 1 || outcome.mover > 2)
        return text;
    return text + ": " + m_game->BrainName(outcome.mover) + " " + outcome.lossReason;
}

void CliRunner::AppendSgf(const GameOutcome& outcome)
{
    if (m_options.sgfFile.empty())
        return;
    const std::string& opening = m_tournament->CurrentOpening();
    // The opening's stones are counted by the '[' characters in its text.
    const int openingStones = int(std::count(opening.begin(), opening.end(), '['));
    const SgfGame game = MakeSgfGame(m_game->Record(), m_tournament->StartSide, openingStones, outcome);
    if (!AppendBytes(SgfFilePath(), SgfText(game)))
        std::fprintf(stderr, "korvane-cli: cannot append the game to %s\n", SgfFilePath().c_str());
}

// Called only with a non-empty sgfFile. A path starting with '/' is kept as it is; any other is
// taken under the home directory.
std::string CliRunner::SgfFilePath() const
{
    const std::string& file = m_options.sgfFile;
    return file.front() == '/' ? file : JoinPath(m_home, file);
}

// After each match, the sequential test's state for the pair is printed on its own line, unless
// the report is JSON.
void CliRunner::onMatchFinished(int first, int second)
{
    if (!m_tournament->Settings().sprtOn || m_options.json)
        return;
    if (m_liveLine)
        std::fputs("\n", stdout);
    std::printf("%s", SprtReportText(m_tournament->MatchSprtStatus(first, second)).c_str());
    std::fflush(stdout);
}

void CliRunner::onGameFinished(const GameOutcome& outcome, int played, int total)
{
    m_lastActivity = HPNow();
    if (!m_tournament->TournamentMode)
        return;
    AppendSgf(outcome);
    if (m_options.json)
        return;
    // The pair's score is each seat's wins as first plus as second player; the elapsed time is
    // turned into seconds.
    const auto& seats = m_game->PlayerSlots;
    const std::string pair = StrFormat("%s x %s %d:%d", m_game->BrainName(1).c_str(), m_game->BrainName(2).c_str(),
        seats[1].P1Win + seats[1].P2Win, seats[2].P1Win + seats[2].P2Win);
    const std::string& opening = m_tournament->OpeningText();
    const std::string line = ProgressText(played, total, pair, (HPNow() - m_startTime) * 86400.0)
        + " (" + OutcomeText(outcome) + ")" + (opening.empty() ? "" : " [" + opening + "]");
    // On a terminal the line is rewritten in place: a carriage return, the text, then an escape
    // that clears the rest of the line.
    if (m_liveLine)
        std::printf("\r%s\x1b[K", line.c_str());
    else
        std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

void CliRunner::onSaveFailed(const std::string& text)
{
    // The run ends now rather than wait for a game that cannot be saved; the user is told what
    // to do about it.
    std::fprintf(stderr,
        "korvane-cli: the tournament stopped: %s. Everything saved before is kept. Free space on the disk "
        "(or raise the file size limit, or give the folder back its access), then go on with: korvane-cli continue "
        "--dir %s\n",
        text.c_str(), m_tournament->Settings().folderName.c_str());
    // Quitting with this set makes Loop return false and FinishTournament return 1.
    m_saveFailed = true;
    m_app.quit();
}

// A client's own end does not quit the loop; it keeps running for the pairs its server still
// deals.
void CliRunner::onTournamentFinished()
{
    // A client's own deal cursor runs out before the server's pairs do.
    if (m_options.command == "client")
        return;
    m_finished = true;
    m_app.quit();
}

int CliRunner::FinishTournament()
{
    // A save that failed before the loop was entered has already ended the run.
    if (m_saveFailed)
        return 1;
    if (!m_finished && !Loop())
        return StoppedStatus();
    PrintTables();
    if (!m_options.json)
        std::printf("tournament finished: %d games\n", m_tournament->GamesDone());
    return 0;
}

int CliRunner::ReportFinishedAlready() const
{
    std::fprintf(stderr, "korvane-cli: the tournament in %s is finished already\n",
        m_tournament->Settings().folderName.c_str());
    PrintTables();
    return 0;
}

int CliRunner::RunTournament()
{
    m_liveLine = StdoutIsTerminal();
    // A refused start has told why.
    if (!m_tournament->StartTournament())
        return 2;
    return FinishTournament();
}

// A tournament resumed with --parallel above 1, or one saved as linked, goes on through
// RunParallel.
int CliRunner::RunContinue()
{
    // A tournament that was dealt over the link goes on with its book of pairs.
    if (m_options.parallel.value_or(1) > 1 || SavedStateIsLinked())
        return RunParallel(true);
    m_liveLine = StdoutIsTerminal();
    if (const auto status = StartOrContinueTournament(true))
        return *status;
    return FinishTournament();
}

// Returns nothing when play has begun and the caller should wait for it; otherwise it returns an
// exit status. That status is 2 for a refused start or load, and 0 for a tournament already
// finished. beforePlay runs just before play, after the rule changes when resuming.
std::optional<int> CliRunner::StartOrContinueTournament(bool resume, const std::function<void()>& beforePlay)
{
    if (!resume) {
        if (beforePlay)
            beforePlay();
        return m_tournament->StartTournament() ? std::nullopt : std::optional<int>(2);
    }
    if (!m_tournament->LoadTournament())
        return 2;
    if (m_tournament->TournamentFinished)
        return ReportFinishedAlready();
    ApplyRuleChanges();
    if (beforePlay)
        beforePlay();
    m_tournament->ContinueTournament();
    return std::nullopt;
}

int CliRunner::RunReplay()
{
    if (!m_tournament->LoadTournament())
        return 2;
    if (!m_tournament->TournamentFinished) {
        std::fprintf(stderr, "korvane-cli: the tournament in %s is not finished: use continue\n",
            m_tournament->Settings().folderName.c_str());
        return 2;
    }
    // A replay runs with no wait between moves.
    TournamentSettings s = m_tournament->Settings();
    s.game.replayMoveWaitMs = 0;
    m_tournament->SetSettings(s);
    m_liveLine = StdoutIsTerminal();
    m_tournament->Replay();
    return FinishTournament();
}

int CliRunner::RunLoad()
{
    if (!m_tournament->LoadTournament())
        return 2;
    PrintTables();
    return 0;
}

// Does what the program does at start-up, which is nothing unless Restart is above 0. A missing
// saved tournament is only a warning; a bad state file or a rule conflict stops with status 2.
int CliRunner::RunStartUp()
{
    // With Restart above 0 the saved tournament is loaded and continued, as at any start-up.
    if (m_saved.restart <= 0)
        return 0;
    if (!SavedTournamentExists(FolderPath())) {
        std::fprintf(stderr, "korvane-cli: Restart is set, but there is no saved tournament in %s\n",
            FolderPath().c_str());
        return 0;
    }
    for (const std::string& fault : { SavedStateFault(), RulesConflict() })
        if (!fault.empty()) {
            std::fprintf(stderr, "korvane-cli: %s\n", fault.c_str());
            return 2;
        }
    if (!m_tournament->LoadTournament())
        return 2;
    if (m_tournament->TournamentFinished) {
        std::fprintf(stderr, "korvane-cli: the tournament in %s is finished already\n", FolderPath().c_str());
        PrintTables();
        return 0;
    }
    m_liveLine = StdoutIsTerminal();
    ApplyRuleChanges();
    m_tournament->ContinueTournament();
    return FinishTournament();
}

void CliRunner::PrintTables() const
{
    if (m_options.json) {
        PrintJsonReport();
        return;
    }
    std::printf("\nranking:\n%s\ncross table:\n%s\n",
        TableAsText(WithEnglishHeaders(m_tournament->RankingTableCells())).c_str(),
        TableAsText(WithEnglishHeaders(m_tournament->CrossTableCells())).c_str());
    std::printf("Elo to the field:\n%s\nlikelihood of superiority (the row's brain stronger than the column's):\n%s\n",
        TableAsText(WithEnglishHeaders(m_tournament->EloTableCells())).c_str(),
        TableAsText(m_tournament->SuperiorityTableCells()).c_str());
    if (m_tournament->Settings().sprtOn)
        for (const SprtStatus& status : m_tournament->SprtStatuses())
            std::printf("%s\n", SprtReportText(status).c_str());
}

void CliRunner::PrintJsonReport() const
{
    const Tournament& t = *m_tournament;
    std::string json = "{\"folder\":" + JsonString(t.Settings().folderName);
    json += ",\"kind\":" + JsonString(t.Settings().gauntlet ? "gauntlet" : "round robin");
    json += StrFormat(",\"finished\":%s,\"games\":%d", t.TournamentFinished ? "true" : "false", t.GamesDone());
    json += ",\"ranking\":" + TableAsJson(WithEnglishHeaders(t.RankingTableCells()));
    json += ",\"elo\":" + TableAsJson(WithEnglishHeaders(t.EloTableCells()));
    json += ",\"matches\":[";
    const GameResults games = t.PairGameResults();
    bool first = true;
    // Each pair is visited once, with i below j, and pairs with no games are left out; the first
    // flag puts commas only between entries.
    for (int i = 0; i < int(games.size()); ++i)
        for (int j = i + 1; j < int(games.size()); ++j) {
            const PairGames& g = games[i][j];
            if (t.MatchGames(i, j) == 0)
                continue;
            json += (first ? "{" : ",{") + StrFormat("\"first\":%s,\"second\":%s,\"games\":%d,\"wins\":%d,"
                                                        "\"draws\":%d,\"losses\":%d}",
                JsonString(t.Roster[i]->Name).c_str(), JsonString(t.Roster[j]->Name).c_str(), g.Games(), g.wins,
                g.draws, g.losses);
            first = false;
        }
    json += "]";
    if (t.Settings().sprtOn) {
        json += ",\"sprt\":[";
        first = true;
        for (const SprtStatus& status : t.SprtStatuses()) {
            json += (first ? "" : ",") + SprtReportJson(status);
            first = false;
        }
        json += "]";
    }
    // The closing brace ends the single object printed, after the optional sprt array.
    std::printf("%s}\n", json.c_str());
}

} // namespace korvane
