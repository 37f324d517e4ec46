#pragma once

// The headless organiser's command line: a command and options, parsed by a table of small
// handlers. Wrong input gives a message; nothing is started or written before it is checked.

#include "core/game_rule.h"
#include "tournament/sprt.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace korvane {

struct CliOptions {
    std::string command; // empty: behave as the program does at start-up
    std::vector<std::string> arguments; // the command's own arguments (brains of "game")
    std::string home; // empty: the current directory
    bool help = false;
    bool saveSettings = false;

    std::optional<int> games;
    std::optional<int> moveTimeout; // s
    std::optional<int> gameTimeout; // s; 0 = off
    std::optional<int> tolerance; // ms
    std::optional<int> memory; // MB; 0 = off
    std::optional<std::string> dir;
    std::optional<std::vector<std::string>> brains;
    // continue, load, replay: the limit and games options given change the rules the
    // tournament keeps instead of being refused when they contradict them.
    bool changeRules = false;
    bool randomOrder = false;
    bool breakOnTie = false;
    bool light = false;
    bool noPaint = false;
    bool idle = false;
    std::optional<int> opening;
    bool swapMarks = false;
    std::optional<int> starts;
    std::optional<int> level; // book: the clean level
    std::optional<std::string> brain; // book: the books' owner
    // Publication: the results page, its server, the record upload and the remote view.
    bool html = false;
    std::optional<std::string> ftpServer;
    std::optional<std::string> ftpUser;
    std::optional<std::string> pageName;
    std::optional<int> uploadWait; // s
    bool uploadRecords = false;
    bool remoteContinue = false;
    std::optional<int> remoteTick; // ms
    std::optional<int> remoteRetry; // ms
    std::optional<std::string> ip; // client: the server's address
    std::optional<int> port; // server, client: the link's port
    std::optional<int> parallel; // tournament: matches played at once
    // The league: the board's size and the rule.
    std::optional<int> boardSize;
    std::optional<GameRule> rule;
    std::optional<std::string> moves; // position: the stones, in any opening notation
    std::optional<int> waitS; // client: how long the connection is tried again
    bool anew = false; // server: start over a saved tournament
    bool legacyPeers = false; // server: let in organisers that do not speak the greeting
    bool wholeMatches = false; // client: whole matches only, as an organiser that does not split them
    bool openWithoutSecret = false; // server: listen beyond loopback without a secret
    std::optional<int> slurmClients; // server: clients submitted to Slurm as one array job
    std::optional<std::string> slurmArgs; // server: more sbatch arguments, split at blanks
    // Openings file: its path, random order (else sequential), its seed and the symmetries.
    std::optional<std::string> openings;
    std::optional<bool> openingsRandom;
    std::optional<std::uint32_t> seed;
    bool openingsSymmetry = false;
    // For brain authors: a gauntlet, the sequential test, draws by stones, the final report as
    // JSON, every game appended to an SGF file (export: the records converted), brains kept
    // between the games of a match.
    bool gauntlet = false;
    std::optional<SprtBounds> sprt;
    std::optional<int> drawAfter; // stones
    bool json = false;
    bool sgf = false;
    std::string sgfFile; // empty with export
    bool reuseBrains = false;
    // tournament, continue with --parallel: each game at once on a CPU of its own
    bool affinity = false;
    bool noAffinity = false;
};

// Parses argv (without the program name). On a wrong option returns nothing and sets error.
std::optional<CliOptions> ParseCliOptions(const std::vector<std::string>& args, std::string& error);

std::string CliUsage();

} // namespace korvane
