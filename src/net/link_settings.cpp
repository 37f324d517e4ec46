#include "net/link_settings.h"

#include "platform/ini_file.h"
#include "platform/text_file.h"
#include "tournament/organiser_settings.h"

#include <algorithm>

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

} // namespace

LinkSettings LoadLinkSettings(const std::string& homeDir, LinkSettings s)
{
    IniFile ini(JoinPath(homeDir, SettingsFileName));
    ini.Load();
    s.listenAddress = ini.ReadString(General, "LinkListen", s.listenAddress);
    if (ini.ValueExists(General, "LinkClients"))
        s.allowedClients = SplitAddresses(ini.ReadString(General, "LinkClients", ""));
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
