#pragma once

// How this organiser takes part in the tournament link: its role, the port and the server's
// address, on a server the address it listens on and the clients it lets in, and the secret
// both ends prove they know. Plain data.

#include "tournament/tournament_types.h"

#include <string>
#include <vector>

namespace korvane {

constexpr int DefaultLinkPort = 12321;
constexpr const char* DefaultServerAddress = "127.0.0.1";
// The variable that may hold the link's secret; it is taken out of this process's environment
// once read, so that no brain inherits it.
constexpr const char* LinkSecretVariable = "KORVANE_LINK_SECRET";

struct LinkSettings {
    bool server = true;
    int port = DefaultLinkPort; // 0 on a server: any free port
    std::string serverAddress = DefaultServerAddress;
    // The server listens here; empty: on all addresses with a secret, else on loopback only.
    std::string listenAddress;
    // The server accepts only these client addresses; empty: any.
    std::vector<std::string> allowedClients;
    // Both ends prove they know it; never logged, shown or written. Empty: no secret, and a
    // server then lets in loopback peers only unless openWithoutSecret.
    std::string secret;
    // The file the secret was read from (LinkSecret); empty when it came from the variable.
    std::string secretFile;
    bool openWithoutSecret = false;
    // Server: organisers that do not speak the greeting are dealt bare pairs and send bare
    // records, unauthenticated; they are told apart by saying nothing for greetingWaitMs.
    bool legacyPeers = false;
    // Client: takes whole matches only, never a game pair of one (as an organiser that does not
    // split matches).
    bool wholeMatchesOnly = false;
    int greetingWaitMs = 3000;
    // A client that holds a pair for longer than this without reporting it is dropped and its
    // pair dealt again; 0: as long as the longest match of the tournament's settings can last.
    int silenceLimitMs = 0;
    // Client: a heartbeat this often while a match runs; server: a client in a match that sends
    // none for heartbeatLimitMs loses its pair.
    int heartbeatMs = 5000;
    int heartbeatLimitMs = 30000;
    // Client: how the server knows it across reconnections (host and folder by default).
    std::string clientName;
    // Client: how long the connection is tried again, at the start and after the server fell.
    int waitMs = 0;
};

// The keys of the settings file "Brondel.cfg": LinkListen (an address), LinkClients (addresses
// separated by commas or spaces), LinkSecret (the path of a file holding the secret; else the
// variable KORVANE_LINK_SECRET) and LinkSilence (seconds without a heartbeat). Missing keys keep
// the defaults. A secret file that cannot be read, is empty or may be read by others is a
// problem in error, and the link must not start.
LinkSettings LoadLinkSettings(const std::string& homeDir, LinkSettings defaults, std::string& error);

// Takes the link's secret variable out of this process's environment, keeping its value for
// LoadLinkSettings; call it before any other thread or process starts.
void TakeLinkSecretVariable();

// The longest a match of these settings can last, with room for starting the brains.
long long LongestMatchMs(const TournamentSettings& settings);

} // namespace korvane
