#pragma once

// Parallel games on one machine: the organiser is the server of the tournament link on
// 127.0.0.1 and starts clients of its own, headless organiser processes ("korvane-cli client"),
// each in a folder of its own below the tournament folder (file brains need a working folder of
// their own) and each with its own brains. Main thread.

#include "net/link_settings.h"
#include "tournament/tournament_types.h"

#include <QProcess>
#include <memory>
#include <string>
#include <vector>

namespace korvane {

constexpr const char* LocalLinkAddress = "127.0.0.1";
constexpr int MaxParallelGames = 64;

// The server's settings for local clients: loopback, any free port, and a secret of this run's
// own, so that no other process of the machine can take a pair.
LinkSettings LocalLinkSettings();

// The tournament folder (below the home folder) of local client number k (1, 2, …).
std::string LocalClientFolder(const TournamentSettings& settings, int k);
// The full paths of the folders of local clients 1 to count, where their game records are.
std::vector<std::string> LocalClientRecordFolders(const TournamentSettings& settings, int count);

// The headless organiser's command line for a client that plays with these settings (the brain
// list as the server's roster stands) against the server at serverAddress:port, in the given
// folder (none: the caller adds it); empty, with a reason, when the settings cannot be said on a
// command line.
std::vector<std::string> LocalClientArguments(const TournamentSettings& settings,
    const std::string& folderName, const std::string& serverAddress, int port, std::string& error);

class LocalClients {
public:
    LocalClients() = default;
    // Clients still running are killed.
    ~LocalClients();
    LocalClients(const LocalClients&) = delete;
    LocalClients& operator=(const LocalClients&) = delete;

    // Starts count clients of the server at 127.0.0.1:port, with the program given (the headless
    // organiser) and the link's secret in their environment, client k kept to cpus[k - 1] when
    // given; false, with a reason, when one cannot be started (those started are stopped).
    bool Start(const std::string& program, const TournamentSettings& settings, int port, int count,
        const std::string& secret, std::string& error, const std::vector<int>& cpus = {});
    // Waits up to ms for the clients to end by themselves, then kills the rest.
    void Finish(int ms);
    int Running() const;
    // The process ids, for whoever wants to stop one.
    std::vector<qint64> ProcessIds() const;

private:
    std::vector<std::unique_ptr<QProcess>> m_processes;
    // Kept beyond their processes' end, which Qt forgets.
    std::vector<int> m_pids;
};

} // namespace korvane
