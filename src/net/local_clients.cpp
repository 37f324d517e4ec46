/*
 * Starts and stops the link's local client processes. LocalLinkSettings gives the server a fresh
 * random secret and lets it take any free port. For each client k, Start makes the client's
 * folder, builds its command line from the tournament settings with LocalClientArguments, and
 * launches the program with the secret in its environment and its output going to client.log in
 * that folder. Each client's process id is registered as the organiser's own child while the child
 * registry is locked. Finish unregisters the ids, and the destructor calls Finish with no wait.
 */
#include "net/local_clients.h"

#include "net/link_crypto.h"

#include "platform/command_line.h"
#include "platform/cpu_affinity.h"
#include "platform/process_tree.h"
#include "platform/text_file.h"

#include <QDeadlineTimer>
#include <filesystem>

namespace korvane {

namespace {

constexpr const char* ClientLogName = "client.log";

// Joins with commas: {"a", "b"} gives "a,b", and an empty list gives "".
std::string Joined(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : ",") + name;
    return text;
}

// A client runs in a folder of its own: a relative path must not change its meaning there.
std::string AbsolutePath(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    // When the path cannot be made absolute it is handed on unchanged.
    return error ? path : absolute.string();
}

} // namespace

LinkSettings LocalLinkSettings()
{
    LinkSettings settings;
    settings.listenAddress = LocalLinkAddress;
    settings.port = 0;
    // Two 16-byte nonces give 32 bytes, written as 64 hex characters, far above the 16-character
    // minimum.
    settings.secret = HexText(RandomNonce() + RandomNonce());
    return settings;
}

std::string LocalClientFolder(const TournamentSettings& settings, int k)
{
    const std::string own = "client-" + std::to_string(k);
    // folderName "t1" and k = 2 give "t1/client-2"; with no folder name, "client-2".
    return settings.folderName.empty() ? own : settings.folderName + "/" + own;
}

std::vector<std::string> LocalClientRecordFolders(const TournamentSettings& settings, int count)
{
    std::vector<std::string> folders;
    for (int k = 1; k <= count; ++k)
        folders.push_back(JoinPath(settings.homeDir, LocalClientFolder(settings, k)));
    return folders;
}

std::vector<std::string> LocalClientArguments(const TournamentSettings& s, const std::string& folderName,
    const std::string& serverAddress, int port, std::string& error)
{
    // The brains travel joined by commas in one argument, so a name with a comma or an empty name
    // would not split back into the same list.
    for (const std::string& brain : s.brains) {
        if (brain.find(',') != std::string::npos || brain.empty()) {
            error = "the brain '" + brain
                + "' cannot be handed to a parallel player (a comma or an empty line)";
            return {};
        }
    }
    const GameSettings& g = s.game;
    // Clamps the move limit to at least 1 s and the tolerance to at least 0, as LongestMatchMs
    // does; the game limit goes as it stands when on.
    std::vector<std::string> args { "client", "--ip", serverAddress, "--port", std::to_string(port), "--home",
        s.homeDir, "--brains", Joined(s.brains), "--games", std::to_string(s.gamesPerPair), "--move-timeout",
        std::to_string(std::max(g.moveLimitS, 1)), "--tolerance",
        std::to_string(std::max(g.toleranceMs, 0)), "--game-timeout",
        g.gameLimitOn ? std::to_string(g.gameLimitS) : "off", "--memory",
        g.memoryLimitOn ? std::to_string(g.memoryLimitMB) : "off", "--no-paint" };
    if (g.breakOnTie)
        args.push_back("--break-on-tie");
    if (g.idlePriority)
        args.push_back("--idle");
    if (s.light)
        args.push_back("--light");
    // Only a fixed opening is passed; with random openings no --opening argument is added.
    if (s.useOpenings && !s.randomOpening) {
        args.push_back("--opening");
        args.push_back(std::to_string(s.openingIndex));
    }
    // The league and the openings file as the tournament plays them (a continued one may differ
    // from the home folder's settings): a client that plays otherwise would be refused.
    const std::vector<std::string> league { "--board-size", std::to_string(g.league.boardSize), "--rule",
        RuleName(g.league.rule) };
    args.insert(args.end(), league.begin(), league.end());
    // Draws by stones and brains kept between games are rules of the agreement as well.
    if (g.drawAfterStones > 0) {
        args.push_back("--draw-after");
        args.push_back(std::to_string(g.drawAfterStones));
    }
    if (g.reuseBrains)
        args.push_back("--reuse-brains");
    // A gauntlet and a sequential test are rules of the agreement too.
    if (s.gauntlet)
        args.push_back("--gauntlet");
    if (s.sprtOn) {
        args.push_back("--sprt");
        // The SPRT bounds are written as text and split back into separate arguments.
        for (const std::string& item : SplitCommandLine(SprtBoundsText(s.sprt)))
            args.push_back(item);
    }
    const OpeningsFileSettings& file = s.openingsFile;
    if (!file.path.empty()) {
        const std::vector<std::string> openings { "--openings", AbsolutePath(file.path), "--openings-order",
            file.random ? "random" : "sequential", "--seed", std::to_string(file.seed) };
        args.insert(args.end(), openings.begin(), openings.end());
        if (file.symmetry)
            args.push_back("--openings-symmetry");
    }
    // Without a folder name no --dir is added, leaving it to the caller.
    if (!folderName.empty()) {
        args.push_back("--dir");
        args.push_back(folderName);
    }
    return args;
}

LocalClients::~LocalClients()
{
    Finish(0);
}

bool LocalClients::Start(const std::string& program, const TournamentSettings& settings, int port,
    int count, const std::string& secret, std::string& error, const std::vector<int>& cpus)
{
    // Clients are numbered from 1; a count of 0 starts none and returns true.
    for (int k = 1; k <= count; ++k) {
        const std::string folderName = LocalClientFolder(settings, k);
        const std::vector<std::string> args
            = LocalClientArguments(settings, folderName, LocalLinkAddress, port, error);
        const std::string folder = JoinPath(settings.homeDir, folderName);
        // Empty args means LocalClientArguments has already set error; a folder that cannot be
        // made gets its own message. Finish(0) kills the clients already started.
        if (args.empty() || !EnsureDirectory(folder)) {
            if (error.empty())
                error = "cannot make the folder " + folder;
            Finish(0);
            return false;
        }
        QStringList arguments;
        for (const std::string& arg : args)
            arguments << QString::fromStdString(arg);
        auto process = std::make_unique<QProcess>();
        // Standard input is the null device; standard output and error are merged into client.log.
        process->setStandardInputFile(QProcess::nullDevice());
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->setStandardOutputFile(QString::fromStdString(JoinPath(folder, ClientLogName)));
        // A client is the organiser's own helper, never one of the processes a brain left behind.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(ProcessTagVariable, HelperTag);
        environment.insert(LinkSecretVariable, QString::fromStdString(secret));
        process->setProcessEnvironment(environment);
        // The client and all it starts keep to the CPU from its first instruction on.
        if (std::size_t(k) <= cpus.size())
            process->setChildProcessModifier([cpu = cpus[std::size_t(k) - 1]] { KeepCallingThreadOnCpu(cpu); });
        bool started = false;
        {
            // The child is started and registered while one lock is held, so its pid is registered
            // before the lock is released.
            auto registry = LockChildRegistry();
            process->start(QString::fromStdString(program), arguments);
            started = process->waitForStarted();
            if (started) {
                m_pids.push_back(int(process->processId()));
                RegisterOwnChildLocked(m_pids.back());
            }
        }
        // A process that failed to start is never added to m_processes; Finish stops the earlier
        // ones.
        if (!started) {
            error = "cannot start " + program + ": " + process->errorString().toStdString();
            Finish(0);
            return false;
        }
        m_processes.push_back(std::move(process));
    }
    return true;
}

void LocalClients::Finish(int ms)
{
    // One deadline is shared by all processes, so ms bounds the whole wait, not each process's;
    // with ms = 0, any client still running is killed at once.
    QDeadlineTimer deadline(ms);
    for (auto& process : m_processes) {
        if (process->state() != QProcess::NotRunning
            && !process->waitForFinished(int(std::max<qint64>(deadline.remainingTime(), 0)))) {
            process->kill();
            process->waitForFinished();
        }
    }
    // Ids are unregistered only after every process has ended or been killed.
    for (int pid : m_pids)
        UnregisterOwnChild(pid);
    m_processes.clear();
    m_pids.clear();
}

int LocalClients::Running() const
{
    int running = 0;
    for (const auto& process : m_processes)
        running += process->state() != QProcess::NotRunning;
    return running;
}

std::vector<qint64> LocalClients::ProcessIds() const
{
    std::vector<qint64> ids;
    // Ids are kept after their processes end and are dropped only by Finish.
    for (int pid : m_pids)
        ids.push_back(pid);
    return ids;
}

} // namespace korvane
