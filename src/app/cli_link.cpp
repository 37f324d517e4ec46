// The headless organiser on the tournament link: the server, a client, and a tournament played
// by several matches at once on this machine (the server and clients of its own).

#include "app/cli_runner.h"
#include "app/console_report.h"
#include "core/text_util.h"
#include "platform/clock.h"
#include "platform/terminal.h"
#include "platform/text_file.h"

#include <cstdio>

namespace korvane {

namespace {

// Local clients end by themselves once the server has dealt them the end of the pairs.
constexpr int LocalClientsEndMs = 15000;
constexpr const char* CliProgramName = "korvane-cli";

// The headless organiser that the local clients run: this program's sibling.
std::string CliProgramPath()
{
    const std::string sibling
        = JoinPath(QCoreApplication::applicationDirPath().toStdString(), CliProgramName);
    return FileExists(sibling) ? sibling : QCoreApplication::applicationFilePath().toStdString();
}

} // namespace

bool CliRunner::IsLinkCommand() const
{
    return m_options.command == "server" || m_options.command == "client";
}

bool CliRunner::StartLinkServer(LinkSettings settings)
{
    settings.server = true;
    m_link = std::make_unique<TournamentLink>(*m_tournament);
    m_link->AddObserver(this);
    m_link->SetupSockets(settings);
    return m_link->Listen();
}

int CliRunner::RunServer()
{
    LinkSettings settings = LoadLinkSettings(m_home);
    settings.port = m_options.port.value_or(DefaultLinkPort);
    if (!StartLinkServer(settings))
        return 1;
    std::printf("listening on port %d\n", m_link->ListeningPort());
    std::fflush(stdout);
    return RunTournament();
}

int CliRunner::RunClient()
{
    TournamentSettings s = m_tournament->Settings();
    s.server = false;
    m_tournament->SetSettings(s);
    LinkSettings link;
    link.server = false;
    link.serverAddress = m_options.ip.value_or(DefaultServerAddress);
    link.port = m_options.port.value_or(DefaultLinkPort);
    m_link = std::make_unique<TournamentLink>(*m_tournament);
    m_link->AddObserver(this);
    m_link->SetupSockets(link);
    // The roster and the tables, no game: the server deals the pairs.
    m_tournament->StartTournament();
    m_link->Connect();
    if (!m_finished && !Loop())
        return StoppedStatus();
    return m_tournament->MatchInProgress() ? 1 : 0;
}

int CliRunner::RunParallel()
{
    LinkSettings settings;
    settings.listenAddress = LocalLinkAddress;
    settings.port = 0;
    if (!StartLinkServer(settings))
        return 1;
    m_liveLine = StdoutIsTerminal();
    // The server's first match starts at once; the clients are dealt the pairs after it.
    m_tournament->StartTournament();
    m_localClients = std::make_unique<LocalClients>();
    m_tournament->SetPeerRecordFolders(
        LocalClientRecordFolders(m_tournament->Settings(), *m_options.parallel - 1));
    std::string error;
    if (!m_localClients->Start(CliProgramPath(), m_tournament->Settings(), m_link->ListeningPort(),
            *m_options.parallel - 1, error))
        std::fprintf(
            stderr, "korvane-cli: %s; the matches are played one at a time\n", error.c_str());
    const int status = FinishTournament();
    // Every pair is in: the clients are let go.
    m_link->SetupSockets(settings);
    m_localClients->Finish(LocalClientsEndMs);
    return status;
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

void CliRunner::onPairsUsedUp()
{
    m_finished = true;
    m_app.quit();
}

void CliRunner::onServerLost()
{
    std::fprintf(stderr, "korvane-cli: the connection to the server is closed\n");
    m_finished = true;
    m_app.quit();
}

} // namespace korvane
