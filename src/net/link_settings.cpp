#include "net/link_settings.h"

#include "platform/ini_file.h"
#include "platform/text_file.h"
#include "tournament/organiser_settings.h"

#include <algorithm>
#include <cstdlib>
#include <sys/stat.h>

namespace korvane {

namespace {

constexpr const char* General = "General";
// A game never has more stones than the board has cells.
constexpr long long MostMovesOfAGame = 400;
constexpr long long GraceMs = 60000;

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
    static std::string secret;
    return secret;
}

std::string TrimLineEnds(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text;
}

} // namespace

void TakeLinkSecretVariable()
{
    if (const char* value = std::getenv(LinkSecretVariable)) {
        SecretFromVariable() = TrimLineEnds(value);
        unsetenv(LinkSecretVariable);
    }
}

LinkSettings LoadLinkSettings(const std::string& homeDir, LinkSettings s)
{
    std::string ignored;
    return LoadLinkSettings(homeDir, std::move(s), ignored);
}

LinkSettings LoadLinkSettings(const std::string& homeDir, LinkSettings s, std::string& error)
{
    TakeLinkSecretVariable();
    IniFile ini(JoinPath(homeDir, SettingsFileName));
    ini.Load();
    s.listenAddress = ini.ReadString(General, "LinkListen", s.listenAddress);
    if (ini.ValueExists(General, "LinkClients"))
        s.allowedClients = SplitAddresses(ini.ReadString(General, "LinkClients", ""));
    const int silenceS = ini.ReadInteger(General, "LinkSilence", 0);
    if (silenceS > 0)
        s.heartbeatLimitMs = silenceS * 1000;
    const std::string secretFile = ini.ReadString(General, "LinkSecret", "");
    if (secretFile.empty()) {
        if (s.secret.empty())
            s.secret = SecretFromVariable();
        return s;
    }
    const std::string path = secretFile.front() == '/' ? secretFile : JoinPath(homeDir, secretFile);
    std::string bytes;
    if (!ReadFileBytes(path, bytes) || TrimLineEnds(bytes).empty()) {
        error = "the link's secret file " + path + " (LinkSecret in Brondel.cfg) cannot be read or is empty";
        return s;
    }
    struct stat info {};
    if (stat(path.c_str(), &info) == 0 && (info.st_mode & (S_IRWXG | S_IRWXO)))
        error = "the link's secret file " + path + " may be read by others: chmod 600 it";
    s.secret = TrimLineEnds(bytes);
    return s;
}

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
