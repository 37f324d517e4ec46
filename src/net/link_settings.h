#pragma once

// How this organiser takes part in the tournament link: its role, the port and the server's
// address, and on a server the address it listens on and the clients it lets in. Plain data.

#include "tournament/tournament_types.h"

#include <string>
#include <vector>

namespace korvane {

constexpr int DefaultLinkPort = 12321;
constexpr const char* DefaultServerAddress = "127.0.0.1";

struct LinkSettings {
    bool server = true;
    int port = DefaultLinkPort; // 0 on a server: any free port
    std::string serverAddress = DefaultServerAddress;
    // The server listens here; empty: on all addresses.
    std::string listenAddress;
    // The server accepts only these client addresses; empty: any.
    std::vector<std::string> allowedClients;
    // A client that holds a pair for longer than this without reporting it is dropped and its
    // pair dealt again; 0: as long as the longest match of the tournament's settings can last.
    int silenceLimitMs = 0;
};

// The server's keys of the settings file "Brondel.cfg": LinkListen (an address) and LinkClients
// (addresses separated by commas or spaces). Missing keys keep the defaults.
LinkSettings LoadLinkSettings(const std::string& homeDir, LinkSettings defaults = {});

// The longest a match of these settings can last, with room for starting the brains.
long long LongestMatchMs(const TournamentSettings& settings);

} // namespace korvane
