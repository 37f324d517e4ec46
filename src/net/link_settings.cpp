/*
 * Reads the link's keys from the settings file in the home folder into a LinkSettings, and
 * estimates how long a match can last. The secret comes from the defaults, else from the
 * environment variable, which is removed once read and kept in a static. A LinkSecret file
 * overrides both: it is opened once, checked with fstat on that same descriptor, then read through
 * it. A secret shorter than MinSecretLength is refused with a reason in error.
 */
#include "net/link_settings.h"

#include "platform/ini_file.h"
#include "platform/text_file.h"
#include "tournament/organiser_settings.h"

#include "core/text_util.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvane {

namespace {

constexpr const char* General = "General";
// A game never has more stones than the board has cells.
constexpr long long MostMovesOfAGame = 400;
constexpr long long GraceMs = 60000;
// A shorter secret could be guessed from one greeting overheard.
constexpr std::size_t MinSecretLength = 16;

// Splits on commas, spaces, semicolons and tabs and drops empty items: "a, b;;c" gives a, b and c.
// The appended space flushes the last item.
std::vector<std::string> SplitAddresses(const std::string& text)
{
    std::vector<std::string> items;
    std::string item;
    for (char c : text + " ") {
        if (c != ',' && c != ' ' && c != ';' && c != '\t') {
            item += c;
            continue;
        }
        if (!item.empty())
            items.push_back(item);
        item.clear();
    }
    return items;
}

std::string& SecretFromVariable()
{
    // Holds the variable's value after unsetenv has removed it from the environment.
    static std::string secret;
    return secret;
}

std::string TrimLineEnds(std::string text)
{
    // Strips only trailing newlines, carriage returns and spaces; leading whitespace and tabs stay
    // in the secret.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text;
}

// Why an open secret file may not be trusted: it must be this user's own regular file, kept
// from everyone else.
std::string SecretFileProblem(int fd)
{
    struct stat info {};
    if (fstat(fd, &info) != 0)
        return "cannot be examined";
    if (!S_ISREG(info.st_mode))
        return "is no regular file";
    if (info.st_uid != geteuid())
        return "belongs to another user: the organiser's own user must own it";
    // Any group or other permission bit, execute included, makes the file refused.
    if (info.st_mode & (S_IRWXG | S_IRWXO))
        return "may be read by others: chmod 600 it";
    return {};
}

// The secret file is read through the descriptor it was checked by.
bool ReadSecretFile(const std::string& path, std::string& secret, std::string& error)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = std::string("cannot be opened: ") + std::strerror(errno);
        return false;
    }
    // The checks run on the descriptor that is then read, so the file examined is the file read.
    // On a problem the read loop does not run at all.
    error = SecretFileProblem(fd);
    std::string bytes;
    char buffer[4096];
    ssize_t n = 0;
    // A read of 0 ends the loop at end of file; a read interrupted by a signal (EINTR) is tried
    // again.
    while (error.empty() && (n = read(fd, buffer, sizeof buffer)) != 0) {
        if (n > 0)
            bytes.append(buffer, std::size_t(n));
        else if (errno != EINTR)
            error = std::string("cannot be read: ") + std::strerror(errno);
    }
    close(fd);
    secret = TrimLineEnds(bytes);
    if (error.empty() && secret.empty())
        error = "is empty: put the secret in it";
    return error.empty();
}

} // namespace

void TakeLinkSecretVariable()
{
    // After unsetenv, later calls find nothing and leave the kept value as it is.
    if (const char* value = std::getenv(LinkSecretVariable)) {
        SecretFromVariable() = TrimLineEnds(value);
        unsetenv(LinkSecretVariable);
    }
}

LinkSettings LoadLinkSettings(const std::string& homeDir, LinkSettings s, std::string& error)
{
    // Called here too so the variable is taken even when the caller did not take it earlier.
    TakeLinkSecretVariable();
    IniFile ini(JoinPath(homeDir, SettingsFileName));
    ini.Load();
    s.listenAddress = ini.ReadString(General, "LinkListen", s.listenAddress);
    if (ini.ValueExists(General, "LinkClients"))
        s.allowedClients = SplitAddresses(ini.ReadString(General, "LinkClients", ""));
    // Seconds in the file, milliseconds in the settings: 45 gives 45000. Zero, a negative value or
    // a missing key keeps the default.
    const int silenceS = ini.ReadInteger(General, "LinkSilence", 0);
    if (silenceS > 0)
        s.heartbeatLimitMs = silenceS * 1000;
    const std::string secretFile = ini.ReadString(General, "LinkSecret", "");
    std::string source = std::string("the variable ") + LinkSecretVariable;
    // A secret already in the defaults wins over the variable; a secret file, read below, replaces
    // either.
    std::string secret = s.secret.empty() ? SecretFromVariable() : s.secret;
    if (!secretFile.empty()) {
        // A path starting with '/' is used as it stands; any other is taken below the home folder.
        const std::string path = secretFile.front() == '/' ? secretFile : JoinPath(homeDir, secretFile);
        source = "the link's secret file " + path + " (LinkSecret in Brondel.cfg)";
        if (!ReadSecretFile(path, secret, error)) {
            error = source + " " + error;
            return s;
        }
        s.secretFile = path;
    }
    // An empty secret passes this check; 15 characters are refused.
    if (!secret.empty() && secret.size() < MinSecretLength) {
        error = StrFormat("%s holds a secret of %zu characters: use one of at least %zu (say, the output of "
                          "'openssl rand -hex 16')",
            source.c_str(), secret.size(), MinSecretLength);
        return s;
    }
    s.secret = secret;
    return s;
}

// Bounds a game by 400 moves each at its full limit plus tolerance, or, with a game limit, by both
// sides' game time plus tolerance and two more moves, whichever is less. Move limit 5 s and
// tolerance 1000 ms give 6000 ms a move and 2,400,000 ms a game; a 60 s game limit gives 2 × 61000
// + 12000 = 134000 ms; with 2 games, 268000 + 60000 = 328000 ms.
long long LongestMatchMs(const TournamentSettings& s)
{
    const GameSettings& g = s.game;
    const long long moveMs = std::max(g.moveLimitS, 1) * 1000LL + std::max(g.toleranceMs, 0);
    long long gameMs = MostMovesOfAGame * moveMs;
    if (g.gameLimitOn)
        gameMs = std::min(gameMs,
            2 * (std::max(g.gameLimitS, 1) * 1000LL + std::max(g.toleranceMs, 0)) + 2 * moveMs);
    return std::max(s.gamesPerPair, 1) * gameMs + GraceMs;
}

} // namespace korvane
