/*
 * Turns the command line into a CliOptions from two tables: one maps each option word to the label
 * of its value, a function that checks and stores that value, and its help line; the other maps
 * each command to its exact count of bare arguments and its help. ParseCliOptions walks the words
 * once: a known option takes the next word as its value when it has a label, --sprt and --sgf are
 * handled by hand, and any other word becomes the command or one of its arguments. Checks between
 * options and command run after the walk. CliUsage builds the help text from the same two tables,
 * so a new entry shows up in both places.
 */
#include "app/cli_options.h"

#include "core/int_text.h"
#include "core/text_util.h"
#include "game/game_types.h"
#include "net/local_clients.h"

#include <functional>
#include <map>

namespace korvane {

namespace {

using Apply = std::function<bool(CliOptions&, const std::string&)>;

// value is the label shown in help and error text; nullptr marks a flag that takes no word. apply
// returns false to refuse the value, which stops parsing with an error. The --sprt and --sgf
// entries have no apply: the parser handles them before apply would be called.
struct OptionSpec {
    const char* value; // name of the value in the help text; nullptr for a flag
    Apply apply;
    const char* help;
};

// An integer within [low, high].
Apply Number(std::optional<int> CliOptions::*field, int low, int high)
{
    // The captured member pointer and bounds let this one builder serve any optional<int> field of
    // CliOptions.
    return [=](CliOptions& o, const std::string& v) {
        auto n = TryStrToInt(v);
        // The digit test refuses any sign or other character even when the number is in range. For
        // example, "--games 0" fails the low bound of 1, and "--games +3" fails the digit test.
        if (!n || *n < low || *n > high || v.find_first_not_of("0123456789") != std::string::npos)
            return false;
        // The field is set only after every check passes.
        o.*field = *n;
        return true;
    };
}

// An integer within [low, high], or "off" (stored as 0).
Apply NumberOrOff(std::optional<int> CliOptions::*field, int low, int high)
{
    return [=](CliOptions& o, const std::string& v) {
        // "off" is stored as 0, which is below the low bound of 1 used by both callers. So a typed
        // 0 is refused and 0 can only mean off.
        if (v == "off") {
            o.*field = 0;
            return true;
        }
        return Number(field, low, high)(o, v);
    };
}

Apply Flag(bool CliOptions::*field)
{
    // The value is ignored, and giving the flag twice just sets it again.
    return [=](CliOptions& o, const std::string&) {
        o.*field = true;
        return true;
    };
}

// A folder below the home folder: relative, without empty, "." or ".." parts.
bool IsFolderBelowHome(const std::string& path)
{
    // An empty or absolute path is refused at once.
    if (path.empty() || path.front() == '/')
        return false;
    std::string part;
    // The appended "/" makes the last part pass the same check as the others. For example, "a//b"
    // and "a/" both produce an empty part and are refused, "a/./b" fails on ".", and "cups/spring"
    // is accepted.
    for (char c : path + "/") {
        if (c != '/') {
            part += c;
            continue;
        }
        if (part.empty() || part == "." || part == "..")
            return false;
        part.clear();
    }
    return true;
}

// "elo0=...", "alpha=...": a word of --sprt's, not a command.
bool IsSprtItem(const std::string& word)
{
    // rfind with position 0 matches only at the start, so this is a prefix test.
    for (const char* key : { "elo0=", "elo1=", "alpha=", "beta=" })
        if (word.rfind(key, 0) == 0)
            return true;
    return false;
}

std::vector<std::string> SplitList(const std::string& text)
{
    std::vector<std::string> items;
    std::string item;
    // The appended comma flushes the last item, and empty items are dropped. For example, "A,,B,"
    // gives {A, B}, while "," gives an empty list, which --brains refuses.
    for (char c : text + ",") {
        if (c != ',') {
            item += c;
            continue;
        }
        if (!item.empty())
            items.push_back(item);
        item.clear();
    }
    return items;
}

const std::map<std::string, OptionSpec>& OptionTable()
{
    // Built once, on the first call. Because std::map keeps its keys sorted, the help lists
    // options in alphabetical order, and lookups need the exact word.
    static const std::map<std::string, OptionSpec> table {
        { "--help", { nullptr, Flag(&CliOptions::help), "show this text" } },
        { "--home", { "DIR", [](CliOptions& o, const std::string& v) { o.home = v; return !v.empty(); },
                        "the organiser's home folder (default: the current directory)" } },
        { "--games", { "N", Number(&CliOptions::games, 1, 10000), "games per pair (1..10000)" } },
        { "--move-timeout", { "S", Number(&CliOptions::moveTimeout, 1, 10000), "time for one move in seconds" } },
        { "--game-timeout", { "S|off", NumberOrOff(&CliOptions::gameTimeout, 1, 10000),
                                "game time of each side in seconds, or off" } },
        { "--tolerance", { "MS", Number(&CliOptions::tolerance, 0, 1000000), "extra time on both limits in ms" } },
        { "--memory", { "MB|off", NumberOrOff(&CliOptions::memory, 1, 1024), "memory limit of a brain, or off" } },
        { "--dir", { "NAME", [](CliOptions& o, const std::string& v) {
                         // The value is stored before it is checked; a refused value ends parsing,
                         // so it is never used.
                         o.dir = v;
                         return IsFolderBelowHome(v);
                     },
                       "tournament folder below the home folder" } },
        { "--ip", { "ADDRESS", [](CliOptions& o, const std::string& v) { o.ip = v; return !v.empty(); },
                      "client: the server's address (127.0.0.1)" } },
        { "--port", { "P", Number(&CliOptions::port, 1, 65535), "server, client: the link's TCP port (12321)" } },
        { "--parallel", { "N", Number(&CliOptions::parallel, 1, MaxParallelGames),
                            "tournament: play N matches at once on this machine (1)" } },
        { "--brains", { "A,B,C", [](CliOptions& o, const std::string& v) {
                           o.brains = SplitList(v);
                           // A list that is empty after splitting, such as "," or "", is refused.
                           return !o.brains->empty();
                       },
                          "brain list to use instead of List.cfg" } },
        { "--change-rules", { nullptr, Flag(&CliOptions::changeRules),
                                "continue: play on with the limits and games given, not the tournament's own" } },
        { "--random-order", { nullptr, Flag(&CliOptions::randomOrder), "shuffle the brain list at the start" } },
        { "--break-on-tie", { nullptr, Flag(&CliOptions::breakOnTie), "end hopeless games after move 300 as ties" } },
        { "--light", { nullptr, Flag(&CliOptions::light), "light mode: no message log, no state saves after start" } },
        { "--no-paint", { nullptr, Flag(&CliOptions::noPaint), "no board painting" } },
        { "--idle", { nullptr, Flag(&CliOptions::idle), "start brains at idle priority" } },
        { "--save-settings", { nullptr, Flag(&CliOptions::saveSettings), "write List.cfg and Brondel.cfg at the end" } },
        { "--opening", { "N", Number(&CliOptions::opening, 0, 10000), "game: force line N of the openings" } },
        { "--swap-marks", { nullptr, Flag(&CliOptions::swapMarks), "game: side 1 plays 'o', side 2 plays 'x'" } },
        { "--starts", { "1|2", Number(&CliOptions::starts, 1, 2), "game: the side that moves first" } },
        { "--html", { nullptr, Flag(&CliOptions::html), "tournament: write the results page as the window does" } },
        { "--ftp-server", { "HOST[:PORT][/DIR]", [](CliOptions& o, const std::string& v) { o.ftpServer = v; return !v.empty(); },
                              "tournament, html: upload the results page to this FTP server (port 21, its login folder)" } },
        { "--page-name", { "NAME", [](CliOptions& o, const std::string& v) { o.pageName = v; return true; },
                             "tournament, html: the results page's name without .html (\"Turnaj YEAR\")" } },
        { "--upload-wait", { "S", Number(&CliOptions::uploadWait, 0, 86400),
                               "tournament, html: at the end, wait this long for uploads still to land (120)" } },
        { "--ftp-user", { "USER", [](CliOptions& o, const std::string& v) { o.ftpUser = v; return !v.empty(); },
                            "the user name on the page's FTP server" } },
        { "--upload-records", { nullptr, Flag(&CliOptions::uploadRecords),
                                  "tournament: upload each game record to the record server" } },
        { "--continue", { nullptr, Flag(&CliOptions::remoteContinue),
                            "remote: follow with the settings files already here; server: resume the saved tournament" } },
        { "--anew", { nullptr, Flag(&CliOptions::anew), "server: start a new tournament over the saved one" } },
        { "--wait", { "S", Number(&CliOptions::waitS, 0, 1000000),
                        "client: try the connection again for S seconds (at the start and after a loss)" } },
        { "--slurm", { "N", Number(&CliOptions::slurmClients, 1, 10000),
                         "server: submit N clients to Slurm as one array job (sbatch)" } },
        { "--slurm-args", { "\"ARGS\"", [](CliOptions& o, const std::string& v) { o.slurmArgs = v; return true; },
                              "server --slurm: more sbatch arguments, split at blanks (--partition=P --time=T …)" } },
        { "--whole-matches", { nullptr, Flag(&CliOptions::wholeMatches),
                                 "client: take whole matches only, never a game pair of one" } },
        { "--legacy-peers", { nullptr, Flag(&CliOptions::legacyPeers),
                                "server: let in organisers that do not speak the greeting, unauthenticated" } },
        { "--open-without-secret", { nullptr, Flag(&CliOptions::openWithoutSecret),
                                       "server: listen beyond loopback without a secret (a warning at every start)" } },
        { "--remote-tick", { "MS", Number(&CliOptions::remoteTick, 1, 60000),
                               "remote: the wait's tick (1000)" } },
        { "--remote-retry", { "MS", Number(&CliOptions::remoteRetry, 1, 600000),
                                "remote: the wait between downloads of a missing file (2000)" } },
        { "--brain", { "NAME", [](CliOptions& o, const std::string& v) {
                           o.brain = v;
                           // Besides the checks for a folder below home, a brain name must be a
                           // single part with no slash.
                           return IsFolderBelowHome(v) && v.find('/') == std::string::npos;
                       },
                           "book: the brain whose books to use (default: the first of the list)" } },
        { "--board-size", { "N", Number(&CliOptions::boardSize, MinBoardSize, MaxBoardSize),
                                "the board's size, 5..32 (20)" } },
        { "--rule", { "freestyle|standard|renju", [](CliOptions& o, const std::string& v) {
                         // Accepted only when ParseRule produced a rule.
                         o.rule = ParseRule(v);
                         return o.rule.has_value();
                     },
                        "freestyle: five or more wins (default); standard: exactly five; renju" } },
        { "--moves", { "STONES", [](CliOptions& o, const std::string& v) { o.moves = v; return true; },
                         "position: the stones played, black first, in any opening notation" } },
        { "--openings", { "FILE", [](CliOptions& o, const std::string& v) { o.openings = v; return !v.empty(); },
                            "tournament, server, client: play the openings of FILE, one a line, each pair both ways" } },
        { "--openings-order", { "sequential|random", [](CliOptions& o, const std::string& v) {
                                   // Only these two exact words are accepted; any other spelling
                                   // or case is refused.
                                   if (v != "sequential" && v != "random")
                                       return false;
                                   o.openingsRandom = v == "random";
                                   return true;
                               },
                                  "tournament: the openings in file order (default) or drawn" } },
        { "--seed", { "N", [](CliOptions& o, const std::string& v) {
                         const auto n = TryStrToInt(v);
                         // The seed is parsed as an int and must be made of digits only, so only
                         // the non-negative values that parse reach the uint32_t field.
                         if (!n || *n < 0 || v.find_first_not_of("0123456789") != std::string::npos)
                             return false;
                         o.seed = std::uint32_t(*n);
                         return true;
                     },
                        "tournament: the seed of random openings and symmetries" } },
        { "--openings-symmetry", { nullptr, Flag(&CliOptions::openingsSymmetry),
                                     "tournament: each use of an opening turned by one of the 8 symmetries" } },
        { "--gauntlet", { nullptr, Flag(&CliOptions::gauntlet),
                            "tournament: the first brain meets each of the others, who do not meet" } },
        { "--sprt", { "[elo0=E0 elo1=E1 alpha=A beta=B]", nullptr,
                        "tournament: end each match once a sequential test accepts elo0 or elo1 (0 5 0.05 0.05)" } },
        { "--draw-after", { "N", Number(&CliOptions::drawAfter, MinDrawAfterStones, MaxDrawAfterStones),
                              "a game with N stones on the board ends as a draw (5..1024)" } },
        { "--json", { nullptr, Flag(&CliOptions::json), "tournament, continue, load: the final report as JSON on standard output" } },
        { "--sgf", { "[FILE]", nullptr, "tournament: append every finished game to FILE as SGF; export: the records as SGF" } },
        { "--reuse-brains", { nullptr, Flag(&CliOptions::reuseBrains),
                                "tournament: start each brain once a match and RESTART it between games" } },
        { "--affinity", { nullptr, Flag(&CliOptions::affinity),
                            "tournament, continue: with --parallel, keep each game at once and its brains on a CPU of its own "
                            "(the default when the games at once are as many as the CPUs)" } },
        { "--no-affinity", { nullptr, Flag(&CliOptions::noAffinity),
                               "tournament, continue: with --parallel, let the system move the games from CPU to CPU" } },
        { "--level", { "N", Number(&CliOptions::level, 0, 1000), "book: openings with fewer stones are adjusted (8)" } },
    };
    return table;
}

// arguments is the exact number of bare words that must follow the command; any other count is an
// error.
struct CommandSpec {
    std::size_t arguments;
    const char* help;
};

const std::map<std::string, CommandSpec>& CommandTable()
{
    // Sorted by name like the options, which sets the order of the commands in the help.
    static const std::map<std::string, CommandSpec> table {
        { "tournament", { 0, "run a round robin of the brain list and print the ranking" } },
        { "server", { 0, "run the tournament as the server of the link: clients play pairs too" } },
        { "client", { 0, "play the pairs a link server deals (--ip, --port) to their end" } },
        { "load", { 0, "load the tournament of --dir and print its tables" } },
        { "html", { 0, "write the results page of the tournament of --dir (and upload it)" } },
        { "remote", { 0, "follow a tournament another organiser uploads to the record server" } },
        { "continue", { 0, "load the tournament of --dir and play it to the end" } },
        { "replay", { 0, "load the finished tournament of --dir and replay it from its records" } },
        { "game", { 2, "BRAIN1 BRAIN2: play one game and print its moves and result" } },
        { "position", { 0, "print the board of --moves under --rule and --board-size, its winner and "
                           "black's forbidden points" } },
        { "book", { 1, "show|adjust|shrink|export: the opening books of the first brain or --brain" } },
        { "export", { 0, "--sgf: the records of the finished tournament of --dir as SGF files in NAME/sgf" } },
    };
    return table;
}

} // namespace

// Returns nullopt with error set at the first fault, leaving later words unread; otherwise returns
// the options holding everything that was given.
std::optional<CliOptions> ParseCliOptions(const std::vector<std::string>& args, std::string& error)
{
    CliOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        auto entry = OptionTable().find(arg);
        if (entry == OptionTable().end()) {
            // Any unknown word starting with "--" is an error, never an argument.
            if (arg.rfind("--", 0) == 0) {
                error = "unknown option " + arg;
                return std::nullopt;
            }
            (options.command.empty() ? options.command : options.arguments.emplace_back()) = arg;
            continue;
        }
        // Only the words that follow and start with elo0=, elo1=, alpha= or beta= are taken,
        // joined by blanks. With none of them, an empty text goes to ParseSprtBounds.
        if (arg == "--sprt") {
            // Its items follow as words of their own: "--sprt elo0=0 elo1=5".
            std::string items;
            while (i + 1 < args.size() && IsSprtItem(args[i + 1]))
                items += args[++i] + " ";
            SprtBounds bounds;
            if (!ParseSprtBounds(items, bounds, error))
                return std::nullopt;
            options.sprt = bounds;
            continue;
        }
        if (arg == "--sgf") {
            // A file to append to, or with export none.
            options.sgf = true;
            // A following bare word is taken as the file unless the command export has already
            // been seen. So "export --sgf" takes no file, while a bare word right after --sgf
            // given before any command is taken as the file.
            if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0 && options.command != "export")
                options.sgfFile = args[++i];
            continue;
        }
        std::string value;
        // An option with a label always takes the next word, whatever it is. For example, "--dir
        // --games" sets dir to "--games", which IsFolderBelowHome then judges.
        if (entry->second.value) {
            // The value is missing when the option is the last word; the error names the expected
            // label.
            if (i + 1 >= args.size()) {
                error = "option " + arg + " needs a value (" + entry->second.value + ")";
                return std::nullopt;
            }
            value = args[++i];
        }
        // Flags receive an empty value, which they ignore.
        if (!entry->second.apply(options, value)) {
            // --draw-after gets a message of its own stating the allowed range of stones; every
            // other option echoes the value and its label.
            error = arg == "--draw-after"
                ? StrFormat("--draw-after: '%s' is no number of stones from %d to %d", value.c_str(), MinDrawAfterStones,
                      MaxDrawAfterStones)
                : "bad value for " + arg + ": '" + value + "' (expected " + entry->second.value + ")";
            return std::nullopt;
        }
    }
    // The checks between command and options run only when a command was given, so with no command
    // the affinity rules are not checked.
    if (!options.command.empty()) {
        auto command = CommandTable().find(options.command);
        if (command == CommandTable().end()) {
            error = "unknown command " + options.command;
            return std::nullopt;
        }
        // The count must match exactly. For example, game needs two brains and book one word.
        if (options.arguments.size() != command->second.arguments) {
            error = "command " + options.command + " takes " + std::to_string(command->second.arguments)
                + " argument(s)";
            return std::nullopt;
        }
        // The export command does nothing without --sgf, so --sgf is required with it.
        if (options.command == "export" && !options.sgf) {
            error = "export: say what to export: --sgf";
            return std::nullopt;
        }
        if (options.affinity && options.noAffinity) {
            error = "--affinity and --no-affinity contradict each other: give one of them";
            return std::nullopt;
        }
        // With no --parallel, the count is taken as 1, so --affinity on a tournament needs
        // --parallel 2 or more.
        if (options.command == "tournament" && options.affinity && options.parallel.value_or(1) < 2) {
            error = "--affinity keeps each of the games played at once on a CPU of its own: add --parallel 2 or more";
            return std::nullopt;
        }
    } else if (!options.arguments.empty()) {
        error = "unexpected argument " + options.arguments.front();
        return std::nullopt;
    }
    return options;
}

std::string CliUsage()
{
    std::string usage = "usage: korvane-cli [COMMAND] [OPTIONS]\n\n"
                        "Korvane organises tournaments between gomoku brains without a window. It reads\n"
                        "List.cfg and Brondel.cfg from the home folder and writes them back only with\n"
                        "--save-settings. Without a command it starts up as the desktop program does:\n"
                        "with Restart above 0 it loads and continues the saved tournament, else it exits.\n\n"
                        "commands:\n";
    for (const auto& [name, entry] : CommandTable())
        usage += "  " + name + std::string(12 - name.size(), ' ') + entry.help + "\n";
    usage += "\noptions:\n";
    for (const auto& [name, entry] : OptionTable()) {
        std::string left = name + (entry.value ? std::string(" ") + entry.value : std::string());
        // Option and label are padded to 22 columns, with at least one blank. For example,
        // "--ftp-server HOST[:PORT][/DIR]" has 30 characters and so gets a single blank before its
        // help.
        usage += "  " + left + std::string(left.size() < 22 ? 22 - left.size() : 1, ' ') + entry.help + "\n";
    }
    // Fixed notes on output, files, secrets and exit statuses follow the generated lists.
    usage += "\nThe game command prints every move line on standard output as it is played, the\n"
             "log on standard error, and as its last line: result: KIND winner=W moves=M\n"
             "(KIND five, tie, error or timeout; W the winning side 1 or 2, 0 for a tie); a game\n"
             "lost by a fault says why on a line before it: lost by KIND: BRAIN REASON.\n"
             "The memory limit of a brain starts at 80 MB, as in the desktop program; brain\n"
             "competitions today allow 350 MB: run them with --memory 350.\n"
             "The book command works on NAME/NAME.ob1 and NAME/NAME.ob2 of the home folder, NAME\n"
             "being the first brain of the list (or --brain NAME). Tournaments learn into them when\n"
             "the edRecFileName key of Brondel.cfg holds the code word of the book mode.\n"
             "The FTP password comes from ~/.netrc or the variable KORVANE_FTP_PASSWORD, never\n"
             "from an option; no brain ever sees it. An FTP server is HOST, HOST:PORT or\n"
             "HOST:PORT/DIR. The record server is RecordServerHost (HOST or HOST:PORT) and\n"
             "RecordServerUser of Brondel.cfg; each tournament's records go into a folder of its\n"
             "name below RecordServerDir (default the login folder), and remote --dir NAME\n"
             "follows that one. A host listed in PlainFtpHosts may log in without TLS.\n"
             "PageEncoding=UTF-8 in Brondel.cfg writes the page in UTF-8 (else windows-1250).\n"
             "A continue plays by the rules the tournament was started with (its folder's Rules.cfg):\n"
             "a limit or games option that contradicts them is refused unless --change-rules is given.\n"
             "The link's secret is in the file named by LinkSecret in Brondel.cfg or in the\n"
             "variable KORVANE_LINK_SECRET, never in an option.\n"
             "Exit status: 0 when the job ran (whatever the results), 1 when it could not go on (a\n"
             "file that cannot be written, the folder in use by another run, no progress), 2 on wrong\n"
             "input, 3 when files did not reach their FTP server (named on standard error),\n"
             "130 after a stop signal (SIGINT, SIGTERM, SIGHUP); a stopped tournament keeps every\n"
             "finished game and goes on with continue. A client exits 0 when the server has no\n"
             "pair left, 1 when refused or not allowed, 2 on wrong input, 3 when the server cannot\n"
             "be reached and 4 when the server was lost and did not come back within --wait.\n";
    return usage;
}

} // namespace korvane
