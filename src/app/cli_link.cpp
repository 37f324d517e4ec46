// The headless organiser on the tournament link: the server, a client, and a tournament played
// by several matches at once on this machine (the server and clients of its own).

#include "app/cli_runner.h"
#include "app/console_report.h"
#include "core/text_util.h"
#include "platform/command_line.h"
#include "platform/cpu_affinity.h"
#include "platform/disk_sync.h"
#include "platform/clock.h"
#include "platform/ini_file.h"
#include "platform/terminal.h"
#include "platform/text_file.h"
#include "tournament/tournament_files.h"

#include <QSysInfo>
#include <algorithm>
#include <cstdio>

namespace korvane {

namespace {

// Local clients end by themselves once the server has dealt them the end of the pairs.
constexpr int LocalClientsEndMs = 15000;
constexpr const char* CliProgramName = "korvane-cli";
// A task of the cluster may start long before or after the server is reachable.
constexpr int SlurmClientWaitS = 600;
constexpr int SlurmFollowEveryMs = 3000;

// The headless organiser that the local clients run: this program's sibling.
std::string CliProgramPath()
{
    const std::string sibling = JoinPath(QCoreApplication::applicationDirPath().toStdString(), CliProgramName);
    return FileExists(sibling) ? sibling : QCoreApplication::applicationFilePath().toStdString();
}

} // namespace

bool CliRunner::IsLinkCommand() const
{
    return m_options.command == "server" || m_options.command == "client";
}

bool CliRunner::SavedStateIsLinked() const
{
    IniFile state(JoinPath(FolderPath(), MainStateFile));
    return state.Load() && state.SectionExists("Link");
}

bool CliRunner::StartLinkServer(LinkSettings settings)
{
    settings.server = true;
    m_link = std::make_unique<TournamentLink>(*m_tournament);
    m_link->AddObserver(this);
    m_link->SetupSockets(settings);
    return m_link->Listen();
}

// A new tournament, or the saved one of the folder loaded and continued.
int CliRunner::PlayLinkedTournament(bool resume)
{
    m_liveLine = StdoutIsTerminal();
    if (const auto status = StartOrContinueTournament(resume))
        return *status;
    return FinishTournament();
}

int CliRunner::RunServer()
{
    const bool resume = m_options.remoteContinue;
    if (!resume && !m_options.anew && SavedTournamentExists(FolderPath())) {
        std::fprintf(stderr,
            "korvane-cli: %s holds a saved tournament: resume it with server --continue, or start a "
            "new one over it with --anew\n",
            FolderPath().c_str());
        return 2;
    }
    std::string error;
    LinkSettings settings = LoadLinkSettings(m_home, {}, error);
    if (!error.empty()) {
        std::fprintf(stderr, "korvane-cli: %s\n", error.c_str());
        return 2;
    }
    settings.port = m_options.port.value_or(DefaultLinkPort);
    settings.legacyPeers = m_options.legacyPeers;
    settings.openWithoutSecret = m_options.openWithoutSecret;
    if (m_options.slurmClients && settings.secretFile.empty()) {
        std::fprintf(stderr,
            "korvane-cli: server --slurm: the clients read the link's secret from the file that LinkSecret "
            "names in Brondel.cfg, on the file system they share with the server; set LinkSecret (a secret "
            "is never put on a job's command line or in its environment)\n");
        return 2;
    }
    if (!StartLinkServer(settings))
        return 1;
    std::printf("listening on port %d\n", m_link->ListeningPort());
    std::fflush(stdout);
    if (!m_options.slurmClients)
        return PlayLinkedTournament(resume);
    m_liveLine = StdoutIsTerminal();
    if (const auto status = StartOrContinueTournament(resume))
        return *status;
    if (!SubmitSlurmClients())
        std::fprintf(stderr, "korvane-cli: the server goes on with the clients started by hand\n");
    const int status = FinishTournament();
    if (m_slurm) {
        m_slurm->PollNow();
        m_slurm->Cancel();
    }
    return status;
}

bool CliRunner::SubmitSlurmClients()
{
    const TournamentSettings& s = m_tournament->Settings();
    std::string error;
    // The tasks reach this server by the address given, else by its host name; the job script
    // gives each a folder of its own, and each waits for a server not up yet or lost for a while.
    const std::string address = m_options.ip.value_or(QSysInfo::machineHostName().toStdString());
    std::vector<std::string> args = LocalClientArguments(s, {}, address, m_link->ListeningPort(), error);
    if (args.empty()) {
        std::fprintf(stderr, "korvane-cli: server --slurm: %s\n", error.c_str());
        return false;
    }
    const std::vector<std::string> wait { "--wait", std::to_string(SlurmClientWaitS) };
    args.insert(args.end(), wait.begin(), wait.end());
    args.insert(args.begin(), CliProgramPath());
    SlurmArray array;
    array.tasks = *m_options.slurmClients;
    array.sbatchArguments = SplitCommandLine(m_options.slurmArgs.value_or(""));
    array.clientCommand = args;
    array.tournamentFolder = FolderPath();
    array.clientFolderHead = JoinPath(s.folderName, std::string(SlurmFolderName) + "/client");
    array.jobName = "korvane-" + (s.folderName.empty() ? std::string("clients") : s.folderName);
    m_slurm = std::make_unique<SlurmClients>([this](const std::string& line, bool fault) { ReportSlurm(line, fault); });
    if (!m_slurm->Submit(array, error)) {
        ReportSlurm(error, true);
        m_slurm.reset();
        return false;
    }
    m_slurm->Follow(SlurmFollowEveryMs);
    return true;
}

void CliRunner::ReportSlurm(const std::string& line, bool fault)
{
    std::fprintf(stderr, "slurm: %s\n", line.c_str());
    const std::string logged = FormatDateTime(HPNow()) + " slurm: " + line;
    m_tournament->game().Log().QueueLog(logged);
    if (fault)
        m_tournament->AppendErrorFile(logged, false);
}

int CliRunner::RunClient()
{
    // The client's folder is a working copy: the server keeps every game reported to it, and
    // deals again what a client lost before its report. Nothing here waits for the disk.
    SetPowerLossSafety(false);
    TournamentSettings s = m_tournament->Settings();
    s.server = false;
    m_tournament->SetSettings(s);
    std::string error;
    LinkSettings link = LoadLinkSettings(m_home, {}, error);
    if (!error.empty()) {
        std::fprintf(stderr, "korvane-cli: %s\n", error.c_str());
        return 2;
    }
    link.server = false;
    link.serverAddress = m_options.ip.value_or(DefaultServerAddress);
    link.port = m_options.port.value_or(DefaultLinkPort);
    link.waitMs = m_options.waitS.value_or(0) * 1000;
    link.wholeMatchesOnly = m_options.wholeMatches;
    // The server knows this client by its host and folder, also after either of them restarted.
    link.clientName = QSysInfo::machineHostName().toStdString() + ":" + FolderPath();
    m_link = std::make_unique<TournamentLink>(*m_tournament);
    m_link->AddObserver(this);
    m_link->SetupSockets(link);
    // The roster and the tables, no game: the server deals the pairs.
    m_tournament->StartTournament();
    m_link->Connect();
    if (!m_linkEnd && !Loop()) {
        if (StopRequested())
            std::fprintf(stderr, "korvane-cli: the client was stopped by a signal\n");
        return StoppedStatus();
    }
    if (!m_linkEnd)
        return 1;
    switch (*m_linkEnd) {
    case LinkEnd::Finished:
        return 0;
    case LinkEnd::Refused:
        return 1;
    case LinkEnd::Unreachable:
        return 3;
    case LinkEnd::Lost:
        return 4;
    }
    return 1;
}

int CliRunner::RunParallel(bool resume)
{
    const LinkSettings settings = LocalLinkSettings();
    if (!StartLinkServer(settings))
        return 1;
    m_liveLine = StdoutIsTerminal();
    m_localClients = std::make_unique<LocalClients>();
    const int clients = m_options.parallel.value_or(1) - 1;
    if (KeepsGamesOnCpus(clients + 1))
        SpreadGamesOverCpus(clients);
    std::string error;
    bool started = false;
    // The clients start up while the server sets up the tournament's folder and its first game,
    // when their list of brains is the roster already: a new tournament's roster drops blank
    // lines and may be drawn at its start, after which its clients start.
    const auto startEarly = [&] {
        const TournamentSettings& s = m_tournament->Settings();
        const bool rosterKnown = !s.randomOrder && std::none_of(s.brains.begin(), s.brains.end(), IsBlankListLine);
        if (resume || rosterKnown)
            started = StartLocalClients(clients, settings, error);
    };
    // The server's first match starts at once; the clients are dealt the pairs after it.
    if (const auto status = StartOrContinueTournament(resume, startEarly)) {
        m_localClients->Finish(0);
        return *status;
    }
    if (!started && !StartLocalClients(clients, settings, error))
        std::fprintf(stderr, "korvane-cli: %s; the matches are played one at a time\n", error.c_str());
    const int status = FinishTournament();
    // Every pair is in: the clients are let go.
    m_link->SetupSockets(settings);
    m_localClients->Finish(LocalClientsEndMs);
    return status;
}

bool CliRunner::StartLocalClients(int count, const LinkSettings& settings, std::string& error)
{
    m_tournament->SetPeerRecordFolders(LocalClientRecordFolders(m_tournament->Settings(), count));
    return count <= 0 || m_localClients->Start(
        CliProgramPath(), m_tournament->Settings(), m_link->ListeningPort(), count, settings.secret, error, m_clientCpus);
}

// Kept each to a CPU, a game's moves go from the organiser to a brain and back on one CPU without
// waking another, and no game takes CPU time from another, whatever threads its brains run. With
// more CPUs than games, a brain's threads may use the idle ones: the games then move freely
// unless --affinity is given.
bool KeepsGamesOnCpusByDefault(int games)
{
    const std::size_t cpus = AllowedCpus().size();
    return cpus >= 2 && std::size_t(games) >= cpus;
}

bool CliRunner::KeepsGamesOnCpus(int games) const
{
    if (m_options.noAffinity)
        return false;
    return m_options.affinity || KeepsGamesOnCpusByDefault(games);
}

void CliRunner::SpreadGamesOverCpus(int clients)
{
    const std::vector<int> cpus = AllowedCpus();
    if (cpus.size() < 2) {
        std::fprintf(stderr, "korvane-cli: --affinity: this process may use one CPU only, which the games share\n");
        return;
    }
    if (!KeepProcessOnCpus({ cpus.front() })) {
        std::fprintf(stderr, "korvane-cli: the system did not let the organiser keep to CPU %d; "
                             "the games run where the system puts them\n", cpus.front());
        return;
    }
    m_clientCpus.clear();
    for (int k = 1; k <= clients; ++k)
        m_clientCpus.push_back(cpus[std::size_t(k) % cpus.size()]);
}

void CliRunner::onPairMerged(int first, int second, int played, int total)
{
    m_lastActivity = HPNow();
    const auto& roster = m_tournament->Roster;
    const std::string pair = roster.at(first)->Name + " x " + roster.at(second)->Name;
    const std::string line = ProgressText(played, total, pair, (HPNow() - m_startTime) * 86400.0);
    if (m_liveLine)
        std::printf("\r%s (merged)\x1b[K", line.c_str());
    else
        std::printf("%s (merged)\n", line.c_str());
    std::fflush(stdout);
}

void CliRunner::onLinkLine(const std::string& line)
{
    std::fprintf(stderr, "link: %s\n", line.c_str());
}

void CliRunner::onClientEnded(LinkEnd end, const std::string& why)
{
    if (end != LinkEnd::Finished)
        std::fprintf(stderr, "korvane-cli: %s\n", why.c_str());
    m_linkEnd = end;
    m_app.quit();
}

} // namespace korvane
