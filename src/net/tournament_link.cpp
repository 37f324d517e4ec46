/*
 * Links organisers over TCP: as a server it deals the tournament's matches, or game pairs of
 * matches, to client organisers and merges their reports; as a client it takes work from a server,
 * plays it and reports it. A server's peer passes a raw greeting (or, with the compatibility
 * switch, stays silent and becomes a legacy peer), then a sealed hello, the server's challenge and
 * the client's agreement before any work is dealt; the client walks the same steps through
 * ClientState. Every deal, taking back and merge goes through m_ledger and is saved with the
 * tournament's state before the work leaves. Reports are checked by their counts and, from
 * greeting peers, by their replayed records; each taken report is settled to the client, which
 * keeps it until then so that it can send it again after a reconnection.
 */
#include "net/tournament_link.h"

#include "core/text_util.h"
#include "net/link_crypto.h"
#include "net/record_check.h"
#include "net/reported_games.h"
#include "platform/clock.h"
#include "platform/text_file.h"

#include <QHostAddress>
#include <QSysInfo>
#include <algorithm>
#include <climits>
#include <cmath>

namespace korvane {

namespace {

// The time a peer has from its connection to its greeting, and again from its greeting to its
// agreement.
constexpr int HandshakeLimitMs = 30000;
constexpr int RetryEveryMs = 1000;
// How long a refusal may take to be written before the socket is cut.
constexpr int RefusalFlushMs = 1000;
constexpr std::size_t MaxClientNameLength = 200;
// The hello's mark after the nonce: the client has a match of before to finish and report.
constexpr char BusyMark = 'B';
// The marks answer both questions: 'B' and 'F' for whole matches only, 'b' and 'f' for game pairs
// as well; a hello without a mark counts as 'F'.
constexpr char FreeMark = 'F';
// In lower case: the client plays game pairs of a match as well as whole matches.
constexpr char BusyGamePairsMark = 'b';
constexpr char FreeGamePairsMark = 'f';

// The dotted address of a peer, also when a dual-stack socket sees it as an IPv6-mapped one.
std::string PeerAddressText(const QTcpSocket& socket)
{
    const QHostAddress address = socket.peerAddress();
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    // An IPv6-mapped IPv4 address is turned into its dotted IPv4 form, so that it matches the
    // entries of the allowed clients and the loopback check.
    return (isV4 ? QHostAddress(v4) : address).toString().toStdString();
}

bool IsLoopback(const std::string& address)
{
    return QHostAddress(QString::fromStdString(address)).isLoopback();
}

bool Finite(double value)
{
    // Also false for a negative value: a think time must be finite and zero or more.
    return std::isfinite(value) && value >= 0;
}

// A client's name as the server keeps it: printable, without line ends, not too long.
std::string CleanName(std::string_view name)
{
    std::string clean;
    // Cut to 200 bytes first; then every byte outside printable ASCII, a line end or any byte of a
    // UTF-8 character, becomes '?'.
    for (char c : name.substr(0, MaxClientNameLength))
        clean += (c >= 0x20 && c < 0x7f) ? c : '?';
    return clean;
}

// Why one brain's counters cannot be those of one match of games games.
std::string StatsProblem(const PlayerStats& s, int games)
{
    const std::int32_t counters[] = { s.WinStartSum, s.WinNotStartSum, s.LoseSum, s.MovesCount, s.ErrCount,
        s.TOCOunt, s.GamesCount };
    if (std::any_of(std::begin(counters), std::end(counters), [](std::int32_t c) { return c < 0; }))
        return "a negative count";
    if (s.GamesCount != games)
        return StrFormat("%d games in a match of %d", s.GamesCount, games);
    // Summed in 64 bits so that large counts cannot overflow: in 4 games, 3 won starting, 1 won
    // not starting and 1 lost make 5 > 4.
    if (std::int64_t(s.WinStartSum) + s.WinNotStartSum + s.LoseSum > s.GamesCount)
        return "more games won and lost than played";
    if (std::int64_t(s.ErrCount) + s.TOCOunt > s.LoseSum)
        return "more errors and time-outs than games lost";
    // At most 400 moves a game are taken as possible.
    if (std::int64_t(s.MovesCount) > std::int64_t(s.GamesCount) * 400)
        return "more moves than the games can hold";
    // The longest single think cannot exceed the total of all thinks.
    if (!Finite(s.ThinkTime) || !Finite(s.MaxThink) || s.MaxThink > s.ThinkTime)
        return "impossible think times";
    return {};
}

// "pair 0,1", "game pair 0,1,3": work as the log names it.
std::string WorkName(const LinkWork& work)
{
    return (work.Whole() ? "pair " : "game pair ") + WorkMessage(work);
}

// A game pair's counters carry no match points: the server credits its match once all are in.
PlayerStats WithoutMatchPoints(PlayerStats stats)
{
    // Only these four are cleared; the game counts (the ...Sum fields), the moves, errors,
    // time-outs and times stay.
    stats.WinStart = stats.WinNotStart = stats.Lose = stats.Tie = 0;
    return stats;
}

std::string Joined(const std::vector<std::string>& parts, const char* separator)
{
    std::string text;
    for (const std::string& part : parts)
        text += (text.empty() ? "" : separator) + part;
    return text;
}

} // namespace

TournamentLink::TournamentLink(Tournament& tournament)
    : m_tournament(tournament)
{
    // As an observer it hears the tournament's game, match and tournament ends, which drive both
    // the server's ledger and the client's reports.
    m_tournament.AddObserver(this);
    connect(&m_server, &QTcpServer::newConnection, this, [this] { onNewConnection(); });
    connect(&m_client, &QTcpSocket::readyRead, this, [this] { onServerData(); });
    connect(&m_client, &QTcpSocket::connected, this, [this] { onClientConnected(); });
    // Only a failed connection attempt is handled here; the loss of an open connection comes
    // through disconnected, so nothing is handled twice.
    connect(&m_client, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
        if (m_clientState == ClientState::Connecting)
            onClientDisconnected();
    });
    connect(&m_client, &QTcpSocket::disconnected, this, [this] { onClientDisconnected(); });
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, [this] {
        // The single-shot retry, started by retryOrEnd, tries the same address and port again.
        m_clientState = ClientState::Connecting;
        m_client.connectToHost(QString::fromStdString(m_settings.serverAddress), quint16(m_settings.port));
    });
    // The bare heartbeat that keeps the server's per-peer timer going; sendToServer drops it while
    // not connected.
    connect(&m_heartbeat, &QTimer::timeout, this, [this] { sendToServer(FrameKind::Heartbeat, {}); });
}

TournamentLink::~TournamentLink()
{
    m_tournament.RemoveObserver(this);
    m_tournament.SetPairDealer(nullptr);
    // Set before closeAll so that aborting the client socket starts no retry and tells no observer
    // of an end.
    m_clientEnded = true;
    closeAll();
}

void TournamentLink::log(const std::string& line)
{
    m_observers.Notify([&](LinkObserver& o) { o.onLinkLine(line); });
    // The message log keeps every link event with its time.
    m_tournament.game().Log().QueueLog(FormatDateTime(HPNow()) + " link: " + line);
}

void TournamentLink::fault(const std::string& line)
{
    log(line);
    m_observers.Notify([&](LinkObserver& o) { o.onLinkFault(line); });
    m_tournament.AppendErrorFile(FormatDateTime(HPNow()) + " link: " + line, false);
}

void TournamentLink::SetupSockets(const LinkSettings& settings)
{
    // The same guard while the old sockets close; cleared after, so that Connect may start anew.
    m_clientEnded = true;
    closeAll();
    m_clientEnded = false;
    m_settings = settings;
}

void TournamentLink::closeAll()
{
    m_server.close();
    m_serving = false;
    m_tournament.SetPairDealer(nullptr);
    // The peers are moved out, and each socket is disconnected from this before its abort, so that
    // no handler finds a peer or calls onPeerGone while they close; the work each held goes back
    // to the ledger.
    std::map<int, Peer> peers = std::move(m_peers);
    m_peers.clear();
    for (auto& [id, peer] : peers) {
        m_ledger.Release(id);
        if (peer.socket) {
            peer.socket->disconnect(this);
            peer.socket->abort();
            peer.socket->deleteLater();
        }
    }
    m_retry.stop();
    m_heartbeat.stop();
    m_clientState = ClientState::Idle;
    m_client.abort();
}

bool TournamentLink::Listen()
{
    const bool noSecret = m_settings.secret.empty();
    // Without a secret and without the switch only loopback is listened on; otherwise every
    // interface.
    QHostAddress address(noSecret && !m_settings.openWithoutSecret ? QHostAddress::LocalHost : QHostAddress::Any);
    // An explicit address replaces that default and is then held to the same rule below.
    if (!m_settings.listenAddress.empty() && !address.setAddress(QString::fromStdString(m_settings.listenAddress))) {
        log("Link: cannot listen on '" + m_settings.listenAddress + "': not an address");
        return false;
    }
    if (noSecret && !m_settings.openWithoutSecret && !address.isLoopback()) {
        log("Link: no secret (LinkSecret in Brondel.cfg or " + std::string(LinkSecretVariable)
            + "): listening on " + address.toString().toStdString()
            + " needs a secret, or the switch that allows the link without one");
        return false;
    }
    // The range is checked before the cast: port 70000 would otherwise become 70000 − 65536 =
    // 4464.
    if (m_settings.port < 0 || m_settings.port > 65535 || !m_server.listen(address, quint16(m_settings.port))) {
        log(StrFormat("Link: cannot listen on port %d: %s", m_settings.port, m_server.errorString().toStdString().c_str()));
        return false;
    }
    if (noSecret && m_settings.openWithoutSecret)
        fault("Link: WARNING: listening beyond loopback without a secret: anyone who reaches the port can "
              "take pairs and report results");
    else if (noSecret)
        log("Link: no secret: only peers on this machine (loopback) are let in");
    m_serving = true;
    // Every failure above returns before this, so a failed listen leaves the tournament without
    // this dealer.
    m_tournament.SetPairDealer(this);
    // A ledger already sized for this roster, as LoadDeals leaves it, keeps its deals; otherwise
    // it starts anew.
    if (m_ledger.Brains() != int(m_tournament.Roster.size()))
        resetLedger();
    return true;
}

int TournamentLink::ListeningPort() const
{
    return m_server.isListening() ? m_server.serverPort() : 0;
}

bool TournamentLink::Busy() const
{
    // A server is busy while work is out with clients; a client while it is connecting, connected
    // or about to retry.
    if (m_serving)
        return m_ledger.OutWithOthers();
    return m_clientState != ClientState::Idle || m_retry.isActive();
}

bool TournamentLink::realPair(int p, int q) const
{
    // The lower index comes first; (n, n+1), the mark of the end, is no pair of n brains.
    return p >= 0 && p < q && q < int(m_tournament.Roster.size());
}

TournamentLink::Peer* TournamentLink::findPeer(int id)
{
    const auto at = m_peers.find(id);
    return at == m_peers.end() || !at->second.socket ? nullptr : &at->second;
}

// ---- server ----

std::string TournamentLink::admissionProblem(const std::string& address) const
{
    const auto& list = m_settings.allowedClients;
    // An exact match with the dotted address; an empty list admits every address.
    if (!list.empty() && std::find(list.begin(), list.end(), address) == list.end())
        return "not among the allowed clients (LinkClients)";
    if (m_settings.secret.empty() && !m_settings.openWithoutSecret && !IsLoopback(address))
        return "the server has no secret and lets in loopback peers only";
    return {};
}

void TournamentLink::onNewConnection()
{
    // Every pending connection is taken, not only the first.
    while (QTcpSocket* socket = m_server.nextPendingConnection())
        accept(socket);
}

void TournamentLink::accept(QTcpSocket* socket)
{
    const std::string address = PeerAddressText(*socket);
    if (std::string problem = admissionProblem(address); !problem.empty()) {
        fault("Refused " + address + ": " + problem);
        socket->abort();
        socket->deleteLater();
        return;
    }
    // The peer's host name is not looked up: a reverse lookup would hold up the games.
    log("Acp " + address);
    // Frames are small and each is waited for: none waits for the acknowledgement of the one
    // before it (Nagle's algorithm).
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // Ids only grow and are never reused, so a timer or socket handler that outlives its peer
    // finds nobody through findPeer instead of another peer.
    const int id = m_nextPeerId++;
    Peer& peer = m_peers[id];
    peer.id = id;
    peer.socket = socket;
    peer.address = address;
    // Three single-shot timers: silence past the work's deadline, a missing heartbeat, and the
    // handshake's limit.
    for (auto* timer : { &peer.deadline, &peer.heartbeat, &peer.greeting }) {
        *timer = std::make_unique<QTimer>();
        (*timer)->setSingleShot(true);
    }
    connect(peer.deadline.get(), &QTimer::timeout, this,
        [this, id] { dropPeer(id, "silent past its pair's deadline"); });
    connect(peer.heartbeat.get(), &QTimer::timeout, this, [this, id] {
        dropPeer(id, StrFormat("no heartbeat for %d s", m_settings.heartbeatLimitMs / 1000));
    });
    connect(peer.greeting.get(), &QTimer::timeout, this, [this, id] { onGreetingTimeout(id); });
    connect(socket, &QTcpSocket::readyRead, this, [this, id] { onPeerData(id); });
    connect(socket, &QTcpSocket::disconnected, this, [this, id] { onPeerGone(id, true); });
    // With the compatibility switch the first wait is greetingWaitMs: a peer silent that long is
    // taken as an organiser of the old protocol.
    peer.greeting->start(m_settings.legacyPeers ? m_settings.greetingWaitMs : HandshakeLimitMs);
}

void TournamentLink::onGreetingTimeout(int id)
{
    Peer* peer = findPeer(id);
    if (!peer)
        return;
    // Legacy only when nothing at all came; a peer that sent part of a greeting is refused below.
    if (peer->state == PeerState::Greeting && peer->buffer.empty() && m_settings.legacyPeers) {
        peer->state = PeerState::Legacy;
        log("Legacy " + peer->address + ": no greeting; bare pairs and records, unauthenticated");
        dealTo(*peer);
        return;
    }
    // A peer already Ready or Legacy is left as it is.
    if (peer->state == PeerState::Greeting)
        refuse(id, "no greeting: an organiser that does not speak it is let in only with the compatibility switch");
    else if (peer->state == PeerState::Hello || peer->state == PeerState::Agreement)
        refuse(id, "no agreement in time");
}

void TournamentLink::onPeerData(int id)
{
    Peer* peer = findPeer(id);
    if (!peer)
        return;
    peer->buffer += peer->socket->readAll().toStdString();
    // takeGreeting is false both while the greeting is incomplete and after a refusal, which has
    // removed the peer.
    if (peer->state == PeerState::Greeting && !takeGreeting(*peer))
        return;
    // Legacy bytes are no frames, only fixed-size records.
    if (peer->state == PeerState::Legacy) {
        takeLegacyBytes(*peer);
        return;
    }
    // The peer is looked up again for each frame, since takeFrame may drop or refuse it and so
    // erase it from m_peers.
    while ((peer = findPeer(id))) {
        Frame frame;
        std::string problem;
        // Reads the next frame of the buffer, or tells that it is incomplete, unproved (its MAC
        // fails) or otherwise bad.
        const FrameChannel::Result result = peer->channel->Open(peer->buffer, frame, problem);
        if (result == FrameChannel::Result::Incomplete)
            return;
        if (result == FrameChannel::Result::Unproved && peer->state == PeerState::Hello)
            problem = "the two secrets differ (the client's hello fails the MAC of the server's secret)";
        // A peer that agreed is dropped without a word; one still in its handshake is sent a
        // refusal it can show.
        if (result != FrameChannel::Result::Complete) {
            if (peer->state == PeerState::Ready)
                dropPeer(id, problem);
            else
                refuse(id, problem);
            return;
        }
        takeFrame(*peer, frame);
    }
}

bool TournamentLink::takeGreeting(Peer& peer)
{
    // Only the bytes already here are compared, so a greeting split over several reads waits,
    // while a peer whose first bytes differ is refused at once.
    const std::size_t n = std::min(peer.buffer.size(), LinkGreeting.size());
    if (peer.buffer.compare(0, n, LinkGreeting.data(), n) != 0) {
        refuse(peer.id, "does not speak the greeting");
        return false;
    }
    if (peer.buffer.size() < LinkGreeting.size())
        return false;
    peer.buffer.erase(0, LinkGreeting.size());
    peer.state = PeerState::Hello;
    // The server side of the channel under the server's secret; the hello must already pass its
    // MAC.
    peer.channel = std::make_unique<FrameChannel>(true, m_settings.secret);
    // The hello and the agreement get a full HandshakeLimitMs from now.
    peer.greeting->start(HandshakeLimitMs);
    return true;
}

void TournamentLink::takeFrame(Peer& peer, const Frame& frame)
{
    const int id = peer.id;
    if (peer.state == PeerState::Hello && frame.kind == FrameKind::Hello) {
        takeHello(peer, frame.payload);
    } else if (peer.state == PeerState::Agreement && frame.kind == FrameKind::Agreement) {
        takeAgreement(peer, frame.payload);
    } else if (peer.state == PeerState::Ready && frame.kind == FrameKind::Heartbeat) {
        // The timer runs only while the peer holds work (armTimers), so a heartbeat restarts it
        // but never starts it.
        if (peer.heartbeat->isActive())
            peer.heartbeat->start(m_settings.heartbeatLimitMs);
        // A heartbeat with a payload carries the figures of the report that follows it
        // (sendReport).
        if (!frame.payload.empty())
            takeFigures(peer, frame.payload);
    } else if (peer.state == PeerState::Ready && frame.kind == FrameKind::Report) {
        std::string problem;
        std::optional<MatchReport> report = DecodeMatchReport(frame.payload, problem);
        if (!report)
            dropPeer(id, "record dropped: " + problem);
        else
            takeReport(peer, std::move(*report));
    } else if (peer.state == PeerState::Ready && frame.kind == FrameKind::GamePairReport && peer.gamePairs) {
        std::string problem;
        int gamePair = 0;
        std::optional<MatchReport> report = DecodeGamePairReport(frame.payload, gamePair, problem);
        if (!report)
            dropPeer(id, "record dropped: " + problem);
        else
            takeReport(peer, std::move(*report), gamePair);
    } else if (peer.state == PeerState::Ready && frame.kind == FrameKind::Ahead && peer.gamePairs) {
        // Offered in the welcome: from now on the client holds its next work while it plays.
        peer.ahead = true;
        dealTo(peer);
    } else if (peer.state == PeerState::Ready) {
        dropPeer(id, StrFormat("an unexpected message of kind %d", int(frame.kind)));
    } else {
        refuse(id, StrFormat("an unexpected message of kind %d before the agreement", int(frame.kind)));
    }
}

void TournamentLink::takeHello(Peer& peer, const std::string& payload)
{
    if (payload.size() < NonceSize) {
        refuse(peer.id, "a greeting without its challenge");
        return;
    }
    // The hello is the nonce, one mark byte, "i,j;" or "i,j,k;" when busy, then the name: the
    // nonce and "B3,5;host" are busy with pair 3,5, whole matches only, and named "host".
    peer.clientNonce = payload.substr(0, NonceSize);
    // A client that comes back with work of before still to play or report names it ("i,j;"
    // or "i,j,k;") and is dealt after its report.
    std::string_view rest = std::string_view(payload).substr(std::min(payload.size(), NonceSize + 1));
    // The mark is the byte after the nonce; the rest, after the mark, is cut with std::min so that
    // a hello of the nonce alone stays in range.
    const char mark = payload.size() > NonceSize ? payload[NonceSize] : FreeMark;
    peer.busy = mark == BusyMark || mark == BusyGamePairsMark;
    peer.gamePairs = mark == BusyGamePairsMark || mark == FreeGamePairsMark;
    // A busy hello without ';' leaves busyWork empty and takes all the rest as the name.
    if (const std::size_t end = rest.find(';'); peer.busy && end != std::string_view::npos) {
        peer.busyWork = ParseWorkMessage(rest.substr(0, end));
        rest.remove_prefix(end + 1);
    }
    peer.name = CleanName(rest);
    const std::string serverNonce = RandomNonce();
    // The server's nonce and a proof over the secret and both nonces, which the client checks
    // before it sends its agreement.
    send(peer, FrameKind::Challenge, serverNonce + ServerProof(m_settings.secret, peer.clientNonce, serverNonce));
    // From here on each frame must pass the session of both nonces.
    peer.channel->StartSession(peer.clientNonce, serverNonce);
    peer.state = PeerState::Agreement;
}

void TournamentLink::takeAgreement(Peer& peer, const std::string& payload)
{
    // The message passed its MAC under the session's key: the client knows the secret.
    const LinkAgreement ours = AgreementOf(m_tournament.Settings(), m_tournament.Settings().brains);
    // Every difference between the two tournaments' settings is listed in the refusal, joined by
    // "; ".
    const std::vector<std::string> differences = AgreementDifferences(ours, DecodeAgreement(payload));
    if (!differences.empty()) {
        refuse(peer.id, "client " + peer.address + ": " + Joined(differences, "; "));
        return;
    }
    // Its whole matches would run the test on their own and end early.
    if (m_tournament.Settings().sprtOn && !peer.gamePairs) {
        refuse(peer.id, "client " + peer.address + " takes whole matches only, and the matches of a sequential test "
            "are shared in game pairs: start the client without --whole-matches");
        return;
    }
    // The handshake's timer stops only once the agreement and the test's rule have passed.
    peer.greeting->stop();
    peer.state = PeerState::Ready;
    // A client of game pairs may take its next work ahead; another organiser reads no word here.
    send(peer, FrameKind::Welcome, peer.gamePairs ? std::string(AheadOffer) : std::string());
    log("Auth " + peer.address + " " + peer.name + ": the secret and the tournament agree");
    // A free peer is dealt at once; a busy one is dealt nothing until its report, where takeReport
    // clears busy.
    if (!peer.busy) {
        dealTo(peer);
        return;
    }
    // The deadline runs even when the work named is not taken back, so a busy peer that never
    // reports is dropped.
    peer.deadline->start(pairDeadlineMs());
    // Work it held when it was cut off (or this server fell), not dealt again yet, stays with
    // it: its games go on, due when they were.
    const auto work = peer.busyWork;
    // Work that is no real pair, or that the ledger does not give back to this peer, leaves it
    // busy holding nothing; its report is then judged as late.
    if (!work || !realPair(work->first, work->second) || !m_ledger.TakeBack(*work, peer.id, peer.name))
        return;
    // The due time is in days, as HPNow is: due 30 s from now gives 30000 ms, clamped between 0
    // and the full deadline.
    if (const double due = m_ledger.DueOf(*work); due > 0)
        peer.deadline->start(int(std::clamp((due - HPNow()) * MsPerDay, 0.0, double(pairDeadlineMs()))));
    log("Back " + peer.address + " " + WorkMessage(*work) + ": the " + (work->Whole() ? "pair" : "game pair")
        + " it held stays with it");
    // The heartbeat's wait starts only for work taken back.
    peer.heartbeat->start(m_settings.heartbeatLimitMs);
    // The taking back reaches the disk.
    m_tournament.SaveState();
}

int TournamentLink::pairDeadlineMs() const
{
    // A set silence limit replaces the longest match time; capped at INT_MAX, as the timers take
    // an int.
    const long long limit
        = m_settings.silenceLimitMs > 0 ? m_settings.silenceLimitMs : LongestMatchMs(m_tournament.Settings());
    return int(std::min<long long>(limit, INT_MAX));
}

void TournamentLink::takeLegacyBytes(Peer& peer)
{
    // A client sends one record and waits for its next pair: more bytes are no record.
    if (peer.buffer.size() > PairResultSize) {
        dropPeer(peer.id, StrFormat("%zu bytes where one record of %zu was due", peer.buffer.size(), PairResultSize));
        return;
    }
    if (peer.buffer.size() < PairResultSize)
        return;
    MatchReport report;
    report.result = DecodePairResult(peer.buffer);
    peer.buffer.clear();
    takeReport(peer, std::move(report));
}

void TournamentLink::takeFigures(Peer& peer, const std::string& payload)
{
    std::string problem;
    // A figure message that fails to decode leaves none, so the next report's games take their
    // times from their records.
    peer.figures = DecodeWorkFigures(payload, problem);
    if (!peer.figures)
        fault("Figures " + peer.address + ": " + problem + "; the times of its next report's games come from their "
            "records, without their peak memory");
}

std::map<int, GameFigures> TournamentLink::takeReportFigures(Peer& peer, const PairLedger::Work& work)
{
    // exchange empties peer.figures: figures serve at most one report, whether they match it or
    // not.
    const std::optional<WorkFigures> figures = std::exchange(peer.figures, std::nullopt);
    if (!figures)
        return {};
    if (figures->work != work) {
        fault("Figures " + peer.address + ": sent for " + WorkMessage(figures->work) + " before the report of "
            + WorkMessage(work) + "; the times of its games come from their records, without their peak memory");
        return {};
    }
    return figures->games;
}

void TournamentLink::send(Peer& peer, FrameKind kind, const std::string& payload)
{
    if (!peer.socket)
        return;
    // A legacy peer gets the bare bytes, unsealed.
    const std::string bytes = peer.state == PeerState::Legacy ? payload : peer.channel->Seal(kind, payload);
    peer.socket->write(bytes.data(), qint64(bytes.size()));
    // Sent now: the organiser may stop serving events right after the last deal.
    peer.socket->flush();
}

void TournamentLink::refuse(int id, const std::string& why)
{
    Peer* peer = findPeer(id);
    if (!peer)
        return;
    fault("Refused " + peer->address + ": " + why);
    // A peer still at its greeting has no channel to read a refusal; from the hello on it is sent
    // one, with up to RefusalFlushMs for it to leave.
    if (peer->channel && peer->state != PeerState::Greeting) {
        send(*peer, FrameKind::Refusal, why);
        peer->socket->waitForBytesWritten(RefusalFlushMs);
    }
    // Disconnected before the abort so that onPeerGone runs once, here, with cutOff false: a
    // refused peer's work is not kept for its return.
    peer->socket->disconnect(this);
    peer->socket->abort();
    onPeerGone(id, false);
}

std::optional<PairLedger::Work> TournamentLink::bookNextWork(Peer& peer)
{
    // Nothing for a peer outside Ready and Legacy, still busy with work of before, or holding as
    // much as capacityOf allows.
    if ((peer.state != PeerState::Ready && peer.state != PeerState::Legacy) || peer.busy
        || m_ledger.HeldBy(peer.id) >= capacityOf(peer))
        return std::nullopt;
    // The organiser's own work is not free for a client.
    const PairLedger::Work own { m_tournament.firstBrainIndex, m_tournament.secondBrainIndex,
        m_tournament.GamePairInProgress().value_or(LinkWork::WholeMatch) };
    // The organiser's own match in progress is booked to OwnHolder before a free piece is chosen,
    // so that NextFree cannot hand it to a client.
    if (m_tournament.MatchInProgress() && realPair(own.first, own.second) && !m_ledger.IsDone(own)
        && !m_ledger.MatchDone(own.Pair()) && !m_ledger.Holds(own, PairLedger::OwnHolder))
        m_ledger.Deal(own, PairLedger::OwnHolder, "server");
    // Game pairs go only to Ready peers that play them; legacy peers and whole-match clients get
    // whole matches.
    const std::optional<PairLedger::Work> work = m_ledger.NextFree(peer.gamePairs && peer.state == PeerState::Ready);
    if (!work)
        return std::nullopt;
    peer.waiting = false;
    // The due time in days: a 600000 ms deadline adds 600000 / 86400000 ≈ 0.0069 day to now.
    m_ledger.Deal(*work, peer.id, peer.name, HPNow() + pairDeadlineMs() / MsPerDay);
    m_tournament.dealFirstIndex = work->first;
    m_tournament.dealSecondIndex = work->second;
    return work;
}

void TournamentLink::sendWork(Peer& peer, const PairLedger::Work& work)
{
    const std::string message = WorkMessage(work);
    log("Deal " + peer.address + " " + message);
    // The timers are armed before the deal leaves.
    armTimers(peer);
    send(peer, FrameKind::Deal, message);
}

void TournamentLink::armTimers(Peer& peer)
{
    // A peer holding nothing runs no timer; a legacy peer runs only the deadline, as it sends no
    // heartbeats.
    if (!m_ledger.HoldsAny(peer.id)) {
        peer.deadline->stop();
        peer.heartbeat->stop();
        return;
    }
    peer.deadline->start(pairDeadlineMs());
    if (peer.state == PeerState::Ready)
        peer.heartbeat->start(m_settings.heartbeatLimitMs);
}

// Only a peer that asked for work ahead knows Settled; others are told nothing.
void TournamentLink::sendSettled(Peer& peer, const LinkWork& work)
{
    if (peer.ahead)
        send(peer, FrameKind::Settled, WorkMessage(work));
}

void TournamentLink::dealTo(Peer& peer)
{
    if ((peer.state != PeerState::Ready && peer.state != PeerState::Legacy) || peer.busy
        || m_ledger.HeldBy(peer.id) >= capacityOf(peer))
        return;
    if (const auto work = bookNextWork(peer)) {
        // The book of work out reaches the disk before the work leaves.
        if (m_tournament.SaveState())
            sendWork(peer, *work);
        return;
    }
    if (!m_ledger.AllDone()) {
        // A client still playing work of its own is not idle: it is dealt more when some is free.
        if (!peer.waiting && !m_ledger.HoldsAny(peer.id))
            log("Wait " + peer.address + ": no pair free now; some may come back");
        // The mark makes dealWaiting try this peer again and keeps the wait's line from repeating;
        // a peer still holding work logs none.
        peer.waiting = true;
        return;
    }
    // A peer gets the end only when every piece of the ledger is done.
    peer.waiting = false;
    sendEnd(peer);
}

void TournamentLink::sendEnd(Peer& peer)
{
    if (peer.ended)
        return;
    peer.ended = true;
    const int n = int(m_tournament.Roster.size());
    log("End " + peer.address + ": every pair is done");
    // The end names pair n, n+1 of n brains, which realPair rejects on the client's side, so a
    // legacy client reading it bare also stops.
    send(peer, FrameKind::End, PairMessage(n, n + 1));
}

void TournamentLink::dealWaiting()
{
    std::vector<int> ids;
    // The ids are gathered first and each peer looked up again, so m_peers is not iterated while
    // dealing changes the tournament and its peers.
    for (const auto& [id, peer] : m_peers)
        if (peer.waiting)
            ids.push_back(id);
    for (int id : ids)
        if (Peer* peer = findPeer(id))
            dealTo(*peer);
}

int TournamentLink::gamesOf(const PairLedger::Work& work) const
{
    const int games = m_tournament.Settings().gamesPerPair;
    // A game pair's games come from GamesOfGamePair; 0 or less means no game pair of the match.
    return work.Whole() ? games : GamesOfGamePair(work.gamePair, games);
}

std::string TournamentLink::countsProblem(const PairResult& r, const PairLedger::Work& work) const
{
    // Checked first, as recordsProblem indexes the roster with these indices.
    if (!realPair(r.firstBrainIndex, r.secondBrainIndex))
        return StrFormat("pair %d,%d is no pair of the %zu brains", r.firstBrainIndex, r.secondBrainIndex, m_tournament.Roster.size());
    const int games = gamesOf(work);
    // A game pair beyond the match has no games and is refused here.
    if (games <= 0)
        return StrFormat("game pair %d is no game pair of a match of %d games", work.gamePair,
            m_tournament.Settings().gamesPerPair);
    for (const PlayerStats* stats : { &r.first, &r.second })
        if (std::string problem = StatsProblem(*stats, games); !problem.empty())
            return problem;
    // Each brain's wins must be the other's losses: the first winning 3 while the second lost 2 is
    // refused.
    if (r.first.WinStartSum + r.first.WinNotStartSum != r.second.LoseSum
        || r.second.WinStartSum + r.second.WinNotStartSum != r.first.LoseSum)
        return "the two brains' counts disagree";
    return {};
}

std::string TournamentLink::recordsProblem(const MatchReport& report, int firstGame) const
{
    const std::string& first = m_tournament.Roster[report.result.firstBrainIndex]->Name;
    const std::string& second = m_tournament.Roster[report.result.secondBrainIndex]->Name;
    // The records' file names first, then the replay of each record from its opening.
    if (std::string problem = MatchFilesProblem(report, first, second, firstGame); !problem.empty())
        return problem;
    // The openings are those of the report's own games, from firstGame on.
    return MatchRecordsProblem(report, first, second, judging(),
        matchOpenings(report.result.firstBrainIndex, report.result.secondBrainIndex, firstGame, report.result.first.GamesCount),
        firstGame);
}

GameJudging TournamentLink::judging() const
{
    const GameSettings& game = m_tournament.Settings().game;
    return GameJudging { game.league, game.breakOnTie, game.drawAfterStones };
}

std::vector<ReportedGame> TournamentLink::reportedGames(
    const MatchReport& report, int firstGame, const std::map<int, GameFigures>& figures) const
{
    const PairResult& r = report.result;
    std::vector<ReportedGame> games = ReportedGames(report, m_tournament.Roster[r.firstBrainIndex]->Name,
        m_tournament.Roster[r.secondBrainIndex]->Name, judging(), firstGame);
    ApplyFigures(games, figures);
    return games;
}

MatchOpenings TournamentLink::matchOpenings(int p, int q, int firstGame, int games) const
{
    // The schedule is a function of the file, the pair, the game and the seed: the server
    // knows which opening each game of a client's match had.
    const TournamentSettings& s = m_tournament.Settings();
    // Without an openings file, or with one that fails to read, the records are checked without
    // openings.
    if (s.openingsFile.path.empty())
        return {};
    const League& league = s.game.league;
    OpeningsFile file = ReadOpeningsFile(s.openingsFile.path, league.boardSize, league.rule);
    if (!file.error.empty())
        return {};
    const OpeningSchedule schedule(std::move(file.openings), s.openingsFile, league.boardSize,
        int(m_tournament.Roster.size()), s.gamesPerPair);
    MatchOpenings openings;
    // One opening per game: a game pair from game 5 with 2 games takes those of games 5 and 6.
    for (int game = firstGame; game < firstGame + games; ++game)
        openings.push_back(schedule.StonesFor(p, q, game));
    return openings;
}

void TournamentLink::takeReport(Peer& peer, MatchReport report, int gamePair)
{
    const int id = peer.id;
    // Cleared on any report, refused or not, so that the peer can be dealt again.
    peer.busy = false;
    const PairResult& result = report.result;
    log(PairResultLine("Rcv", result.firstBrainIndex, result.first));
    log(PairResultLine("Rcv", result.secondBrainIndex, result.second));
    const PairLedger::Work work { result.firstBrainIndex, result.secondBrainIndex, gamePair };
    // Taken before the checks, so a refused report uses up its figures too.
    const std::map<int, GameFigures> figures = takeReportFigures(peer, work);
    std::string problem = countsProblem(result, work);
    // A legacy peer sends counts alone; only a greeting peer's records are replayed.
    if (problem.empty() && peer.state != PeerState::Legacy)
        problem = recordsProblem(report, work.Whole() ? 1 : FirstGameOf(gamePair));
    // Nothing of a report whose records and result disagree is merged: which of them is true
    // cannot be known, so the work is played again.
    if (!problem.empty()) {
        dropPeer(id, "record dropped: " + problem);
        return;
    }
    // Held means this peer still holds the work; otherwise LateResultProblem tells whether a
    // former holder's result is still taken (empty) or why not.
    const bool held = m_ledger.Holds(work, id);
    const std::string late = held ? std::string() : m_ledger.LateResultProblem(work, peer.name, HPNow());
    if (!late.empty()) {
        const std::string what = WorkName(work);
        // A legacy peer cannot be told Settled and is dropped; a greeting peer is told the work is
        // settled and is dealt on.
        if (peer.state == PeerState::Legacy) {
            dropPeer(id, "record dropped: " + what + " is " + late);
            return;
        }
        fault("Drop " + peer.address + ": record dropped: " + what + " is " + late);
        sendSettled(peer, work);
        dealTo(peer);
        return;
    }
    mergeReport(peer, work, report, held, figures);
}

void TournamentLink::mergeReport(Peer& peer, const PairLedger::Work& work, MatchReport& report, bool held,
    const std::map<int, GameFigures>& figures)
{
    const int id = peer.id;
    PairResult& result = report.result;
    // Work dealt again meanwhile is taken from its new holder: its games are called off.
    std::optional<int> calledOff;
    if (!held) {
        log("Rcv " + peer.address + ": " + WorkName(work) + " it held before it was cut off, taken once");
        // The new holder is read before MarkDone.
        calledOff = m_ledger.HolderOf(work);
    }
    // Marked done before the next piece is booked, so the finished work cannot be booked again,
    // and before the call off, so armTimers sees what its holder still holds.
    m_ledger.MarkDone(work);
    if (calledOff)
        callOff(*calledOff, work, "its former holder's result came first");
    // Its next work is booked in the save of the merge, and leaves after it.
    const std::optional<PairLedger::Work> next = bookNextWork(peer);
    bool saved = false;
    try {
        const std::vector<ReportedGame> games
            = reportedGames(report, work.Whole() ? 1 : FirstGameOf(work.gamePair), figures);
        if (work.Whole()) {
            // A whole match is settled before its merge; a game pair's points wait for its match.
            SettleMatch(result);
            m_tournament.MergePairResult(
                work.first, work.second, PlayerOf(result.first), PlayerOf(result.second), report.files, games);
        } else {
            // The last argument tells whether every game pair of the match is in, so that the
            // tournament can credit the match.
            m_tournament.MergeGamePairResult(work.first, work.second, work.gamePair,
                PlayerOf(WithoutMatchPoints(result.first)), PlayerOf(WithoutMatchPoints(result.second)), report.files,
                m_ledger.MatchDone(work.Pair()), games);
        }
        // Stays false when the merge throws.
        saved = true;
    } catch (const std::exception&) {
        // A failure to save is the tournament's to report; the client still gets its next work.
    }
    // Looked up again instead of keeping the reference across the merge.
    Peer* still = findPeer(id);
    if (still)
        sendSettled(*still, work);
    // A match decided by this merge took back what was booked of it.
    if (still && next && saved && m_ledger.Holds(*next, id)) {
        sendWork(*still, *next);
    } else {
        // Unsaved, the booked work is dealt again with a save of its own.
        if (next && m_ledger.Holds(*next, id))
            m_ledger.Release(id);
        // With the unsent booking released, dealTo books work anew and sends it after a save of
        // its own.
        if (still) {
            armTimers(*still);
            dealTo(*still);
        }
    }
    // The holder whose games were called off is dealt new work.
    if (Peer* other = calledOff ? findPeer(*calledOff) : nullptr)
        dealTo(*other);
    // The last work in ends the waits of the clients that had none.
    dealWaiting();
    m_tournament.ResumeDealtPairs();
}

void TournamentLink::callOff(int holder, PairLedger::Work work, const char* why)
{
    Peer* peer = findPeer(holder);
    if (!peer)
        return;
    // Work it still holds besides keeps its timers running.
    armTimers(*peer);
    // An organiser without the greeting cannot be told: its record will be dropped as merged.
    if (peer->state != PeerState::Ready)
        return;
    const std::string message = WorkMessage(work);
    log("Call off " + peer->address + " " + message + ": " + why);
    send(*peer, FrameKind::CallOff, message);
}

void TournamentLink::dropPeer(int id, const std::string& why)
{
    Peer* peer = findPeer(id);
    if (!peer)
        return;
    fault("Drop " + peer->address + ": " + why);
    // Its end is no mere cut: the socket's own word of it is not waited for.
    peer->socket->disconnect(this);
    peer->socket->abort();
    onPeerGone(id, false);
}

void TournamentLink::onPeerGone(int id, bool cutOff)
{
    const auto at = m_peers.find(id);
    if (at == m_peers.end())
        return;
    // Moved out and erased before the release and the dealing, so that findPeer sees the peer no
    // more.
    Peer peer = std::move(at->second);
    m_peers.erase(at);
    if (!peer.buffer.empty() && peer.state == PeerState::Legacy)
        log(StrFormat("Drop %s: %zu bytes of an unfinished record", peer.address.c_str(), peer.buffer.size()));
    // A client merely cut off may come back with its result, which is then taken if its pair
    // is not done by then; a client dropped for its silence or its messages may not.
    cutOff = cutOff && peer.state == PeerState::Ready;
    // Only a Ready peer's cut keeps its claim (cutOff above); the loss is a fault only when the
    // peer held work.
    if (m_ledger.HoldsAny(id))
        fault("Lost " + peer.address + ": its pair is dealt again"
            + (cutOff ? std::string(" (its result is taken should it come back with it first)") : std::string()));
    // The work goes back to be dealt again; cutOff tells the ledger whether this holder's late
    // result may still be taken.
    m_ledger.Release(id, cutOff);
    if (peer.socket) {
        peer.socket->disconnect(this);
        peer.socket->deleteLater();
    }
    // Work freed here reaches the peers that wait.
    dealWaiting();
    m_tournament.ResumeDealtPairs();
}

std::optional<LinkWork> TournamentLink::NextOwnWork()
{
    // This organiser plays game pairs, and a whole match that came back from a client.
    if (const auto work = m_ledger.NextFree(true)) {
        m_ledger.Deal(*work, PairLedger::OwnHolder, "server");
        m_tournament.dealFirstIndex = work->first;
        m_tournament.dealSecondIndex = work->second;
        return work;
    }
    // With nothing free for the organiser, the waiting clients are dealt again, which sends each
    // the end once all is done.
    dealWaiting();
    return std::nullopt;
}

bool TournamentLink::OwnGamePairDone(const LinkWork& work)
{
    m_ledger.MarkDone(work);
    // True when the whole match is now done in the ledger.
    return m_ledger.MatchDone(work.Pair());
}

void TournamentLink::CloseMatch(int first, int second)
{
    log(StrFormat("Decided %d,%d: its sequential test has decided; no more of its game pairs are dealt", first,
        second));
    // Each piece of the decided match still out is called off with its holder, which is marked
    // waiting so that dealWaiting deals it.
    for (const auto& [work, holder] : m_ledger.CloseMatch({ first, second })) {
        callOff(holder, work, "its match is decided");
        if (Peer* peer = findPeer(holder))
            peer->waiting = true;
    }
    // Dealt once the tournament has saved the decision.
    QTimer::singleShot(0, this, [this] { dealWaiting(); });
}

std::vector<std::pair<int, int>> TournamentLink::ChangeGamesCount(int gamesPerMatch)
{
    const int before = m_ledger.GamePairs();
    const int after = GamePairsOfMatch(gamesPerMatch);
    // Only a serving link whose number of game pairs changes resizes its ledger.
    if (!m_serving || before == after)
        return {};
    log(StrFormat("Games per match %d: game pairs 0 to %d are dealt from now on%s", gamesPerMatch, after - 1,
        after < before ? "; those beyond are left, the games they played stay counted" : ""));
    return m_ledger.Resize(after);
}

bool TournamentLink::AllPairsDone() const
{
    return m_ledger.AllDone();
}

void TournamentLink::SaveDeals(IniFile& state) const
{
    // A client has no ledger to save.
    if (m_serving)
        m_ledger.Save(state);
}

void TournamentLink::resetLedger()
{
    const TournamentSettings& s = m_tournament.Settings();
    m_ledger.Reset(int(m_tournament.Roster.size()), s.gauntlet, GamePairsOfMatch(s.gamesPerPair));
}

void TournamentLink::LoadDeals(const IniFile& state)
{
    const int n = int(m_tournament.Roster.size());
    const TournamentSettings& s = m_tournament.Settings();
    const PairLedger::Work own { m_tournament.firstBrainIndex, m_tournament.secondBrainIndex,
        m_tournament.GamePairInProgress().value_or(LinkWork::WholeMatch) };
    // Load fails on a state without deals; the pairs before the organiser's own, in the ledger's
    // order, are then taken as done.
    if (!m_ledger.Load(state, n, s.gauntlet, GamePairsOfMatch(s.gamesPerPair))) {
        // A tournament played alone so far: the pairs before its own are done.
        for (int p = 0; p < n; ++p)
            for (int q = p + 1; q < n; ++q)
                if (PairLedger::Pair(p, q) < own.Pair())
                    m_ledger.MarkDone({ p, q });
    }
    // Nothing more without a real own pair, or once the tournament is over.
    if (!realPair(own.first, own.second) || m_tournament.TournamentFinished)
        return;
    // Credited, a whole match is done; a game pair's end was saved with the ledger's.
    if (m_tournament.MatchCredited) {
        if (own.Whole())
            m_ledger.MarkDone(own);
    } else if (!m_ledger.IsDone(own) && !m_ledger.MatchDone(own.Pair())) {
        // A match in progress and not done is booked to the organiser itself, so that no client is
        // dealt it.
        m_ledger.Deal(own, PairLedger::OwnHolder, "server");
    }
}

void TournamentLink::onRulesLoaded(const TournamentRules& rules)
{
    // A gauntlet continued deals the first brain's matches only.
    if (m_serving)
        m_ledger.SetGauntlet(rules.gauntlet);
}

void TournamentLink::onTablesReset()
{
    if (m_serving)
        resetLedger();
}

void TournamentLink::onGameFinished(const GameOutcome& outcome, int, int)
{
    // A client keeps what it measured of each game of its work; the server lists its own games.
    const std::optional<LinkWork> work = clientWork();
    // Only a client, neither serving nor set as a server, with work of its own keeps figures.
    if (m_serving || m_tournament.Settings().server || !work)
        return;
    // New work starts its figures anew.
    if (m_figures.work != *work)
        m_figures = WorkFigures { *work, {} };
    // Keyed by GamesPlayed as the game's number, which reportFigures picks by.
    m_figures.games[m_tournament.GamesPlayed] = FiguresOf(outcome);
}

void TournamentLink::onTournamentFinished()
{
    if (!m_serving)
        return;
    // A client still playing a pair that another finished first is let go before the server
    // stops listening.
    std::vector<int> ids;
    // The ids first, then each peer looked up again, as in dealWaiting.
    for (const auto& [id, peer] : m_peers)
        if (peer.state == PeerState::Ready || peer.state == PeerState::Legacy)
            ids.push_back(id);
    for (int id : ids)
        if (Peer* peer = findPeer(id))
            sendEnd(*peer);
}

void TournamentLink::onMatchFinished(int first, int second)
{
    // A match split into game pairs is marked done piece by piece; only a whole match is marked
    // here.
    if (m_serving) {
        // A match played in game pairs is done with its last one, or closed by its test.
        if (!m_ledger.Split({ first, second }))
            m_ledger.MarkDone({ first, second });
        // The clients waiting for work are let go now, while the server ends the tournament
        // and waits for its saves to reach the disk.
        if (m_ledger.AllDone())
            dealWaiting();
        return;
    }
    // An organiser set as a server but not listening reports nothing.
    if (!m_tournament.Settings().server)
        SendPairResult();
}

void TournamentLink::onGamePairFinished(int, int, int gamePair)
{
    if (!m_serving && !m_tournament.Settings().server)
        SendGamePairResult(gamePair);
}

// ---- client ----

void TournamentLink::Connect()
{
    m_clientEnded = false;
    m_retrying = false;
    m_wasWelcomed = false;
    // The wait window in days: waitMs from now, within which retryOrEnd retries.
    m_waitUntil = HPNow() + m_settings.waitMs / MsPerDay;
    m_clientState = ClientState::Connecting;
    m_client.connectToHost(QString::fromStdString(m_settings.serverAddress), quint16(m_settings.port));
}

void TournamentLink::onClientConnected()
{
    log("Link: connected to " + m_settings.serverAddress + StrFormat(":%d", m_settings.port));
    m_client.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_retrying = false;
    m_clientBuffer.clear();
    // A new channel for each connection, on the client side under this client's secret; the hello
    // is sealed before any session.
    m_channel = std::make_unique<FrameChannel>(false, m_settings.secret);
    m_clientNonce = RandomNonce();
    std::string name = m_settings.clientName;
    if (name.empty())
        name = QSysInfo::machineHostName().toStdString();
    // Busy with a match in progress or with reports not yet settled; the mark names the work only
    // when clientWork knows it.
    const bool busy = m_tournament.MatchInProgress() || !m_pendingReports.empty();
    const bool gamePairs = !m_settings.wholeMatchesOnly;
    const auto work = clientWork();
    // A game-pair client busy with game pair 2 of pair 3,5 sends 'b' and "3,5,2;"; a free one
    // sends 'f' alone.
    const std::string mark = busy && work
        ? (gamePairs ? BusyGamePairsMark : BusyMark) + WorkMessage(*work) + ";"
        : std::string(1, gamePairs ? FreeGamePairsMark : FreeMark);
    // The greeting goes raw, then the sealed hello: nonce, mark, name.
    const std::string bytes
        = std::string(LinkGreeting) + m_channel->Seal(FrameKind::Hello, m_clientNonce + mark + name);
    m_clientState = ClientState::Challenge;
    m_client.write(bytes.data(), qint64(bytes.size()));
    m_client.flush();
}

void TournamentLink::onClientDisconnected()
{
    if (m_clientEnded)
        return;
    const ClientState state = m_clientState;
    m_clientState = ClientState::Idle;
    m_heartbeat.stop();
    // Work dealt ahead and not begun is the server's to deal again; a connection made again
    // agrees anew on dealing ahead.
    m_queued.clear();
    m_ahead = false;
    if (state == ClientState::Connecting) {
        // A failed attempt: lost when this client was ever ready, unreachable when it never was.
        retryOrEnd(m_client.errorString().toStdString(), m_everReady ? LinkEnd::Lost : LinkEnd::Unreachable);
    } else if (state == ClientState::Challenge || state == ClientState::Agreement) {
        // A close during the handshake is taken as a refusal, with no retry.
        endClient(LinkEnd::Refused,
            "the server closed the connection before the agreement: this address may not be allowed "
            "(LinkClients), or the server has no secret and lets in loopback peers only");
    } else if (state == ClientState::Ready) {
        // A lost connection opens a new wait window from now, so each loss has waitMs to come
        // back.
        m_waitUntil = HPNow() + m_settings.waitMs / MsPerDay;
        m_everReady = true;
        retryOrEnd("the connection to the server was lost", LinkEnd::Lost);
    }
}

void TournamentLink::retryOrEnd(const std::string& why, LinkEnd end)
{
    // Retries every RetryEveryMs until the window closes; the "trying again" line is logged once
    // per series.
    if (HPNow() < m_waitUntil) {
        if (!m_retrying)
            log("Link: " + why + "; trying again");
        m_retrying = true;
        m_retry.start(RetryEveryMs);
        return;
    }
    endClient(end, why);
}

void TournamentLink::endClient(LinkEnd end, const std::string& why)
{
    if (m_clientEnded)
        return;
    m_clientEnded = true;
    m_retry.stop();
    m_heartbeat.stop();
    m_clientState = ClientState::Idle;
    log("Link: " + why);
    m_client.abort();
    m_observers.Notify([&](LinkObserver& o) { o.onClientEnded(end, why); });
}

void TournamentLink::onServerData()
{
    m_clientBuffer += m_client.readAll().toStdString();
    // A frame may end the client; the loop stops then, and when no channel exists.
    while (!m_clientEnded && m_channel) {
        Frame frame;
        std::string problem;
        const FrameChannel::Result result = m_channel->Open(m_clientBuffer, frame, problem);
        if (result == FrameChannel::Result::Incomplete)
            return;
        if (result == FrameChannel::Result::Unproved && frame.kind == FrameKind::Refusal) {
            // A refusal is shown even when it cannot be proved: it ends the link either way. One
            // that fails this client's secret was sealed with another.
            endClient(LinkEnd::Refused,
                "refused by the server: " + CleanName(frame.payload)
                    + " (unproved: its MAC fails this client's secret, so the two secrets differ)");
            return;
        }
        if (result != FrameChannel::Result::Complete) {
            endClient(LinkEnd::Refused, "the server's message fails its check: " + problem);
            return;
        }
        takeServerFrame(frame);
    }
}

void TournamentLink::takeServerFrame(const Frame& frame)
{
    switch (frame.kind) {
    case FrameKind::Challenge: {
        const std::string serverNonce = frame.payload.substr(0, NonceSize);
        // The challenge must come in its state, be exactly a nonce and a MAC, and carry the proof
        // this client computes from the secret and both nonces.
        if (m_clientState != ClientState::Challenge || frame.payload.size() != NonceSize + MacSize
            || !SameBytes(frame.payload.substr(NonceSize), ServerProof(m_settings.secret, m_clientNonce, serverNonce))) {
            endClient(LinkEnd::Refused, "the server does not prove the secret: the two secrets differ");
            return;
        }
        // Both sides now seal under the session; the agreement is the first frame sealed so.
        m_channel->StartSession(m_clientNonce, serverNonce);
        m_clientState = ClientState::Agreement;
        sendToServer(FrameKind::Agreement,
            EncodeAgreement(AgreementOf(m_tournament.Settings(), m_tournament.Settings().brains)));
        return;
    }
    case FrameKind::Welcome:
        m_clientState = ClientState::Ready;
        m_wasWelcomed = true;
        log("Link: the server proved the secret and agrees on the tournament");
        // A match that went on while the server was away is told alive again.
        if (m_tournament.MatchInProgress())
            m_heartbeat.start(m_settings.heartbeatMs);
        // Its next work ready when its current one ends, this client never waits for a deal.
        m_ahead = !m_settings.wholeMatchesOnly && frame.payload == AheadOffer;
        if (m_ahead)
            sendToServer(FrameKind::Ahead, {});
        // Reports kept from before a lost connection are sent again now.
        sendPendingReports();
        return;
    case FrameKind::Refusal:
        endClient(LinkEnd::Refused, "refused by the server: " + CleanName(frame.payload));
        return;
    case FrameKind::End:
        m_pendingReports.clear();
        m_queued.clear();
        endClient(LinkEnd::Finished, "the server has no pair left");
        return;
    case FrameKind::CallOff:
        if (m_clientState == ClientState::Ready) {
            callOffWork(frame.payload);
            return;
        }
        break;
    case FrameKind::Deal:
        if (m_clientState == ClientState::Ready) {
            // A server that deals one piece at a time deals the next once it has the report.
            if (!m_ahead)
                m_pendingReports.clear();
            ReceivePair(frame.payload);
            return;
        }
        break;
    case FrameKind::Settled:
        if (m_clientState == ClientState::Ready && m_ahead) {
            const auto work = ParseWorkMessage(frame.payload);
            // A settled work's report is removed and so never sent again.
            std::erase_if(m_pendingReports, [&](const PendingReport& report) { return work == report.work; });
            return;
        }
        break;
    default:
        break;
    }
    // Any message in the wrong state, or of an unknown kind, ends the client as refused.
    endClient(LinkEnd::Refused, StrFormat("an unexpected message of kind %d from the server", int(frame.kind)));
}

std::optional<LinkWork> TournamentLink::clientWork() const
{
    if (!realPair(m_tournament.firstBrainIndex, m_tournament.secondBrainIndex))
        return std::nullopt;
    return LinkWork { m_tournament.firstBrainIndex, m_tournament.secondBrainIndex,
        m_tournament.GamePairInProgress().value_or(LinkWork::WholeMatch) };
}

void TournamentLink::callOffWork(const std::string& text)
{
    const auto work = ParseWorkMessage(text);
    if (!work)
        return;
    if (work->Whole())
        log("Link: pair " + text + " is settled by the result of the client that held it before; its match is left");
    else
        log("Link: game pair " + text + " is settled by another's result, or its match is decided; its games are left");
    // The work leaves the queue and the pending reports either way; its match is abandoned only
    // when it is the one in play.
    std::erase(m_queued, *work);
    std::erase_if(m_pendingReports, [&](const PendingReport& report) { return report.work == *work; });
    if (clientWork() != work || !m_tournament.MatchInProgress())
        return;
    m_heartbeat.stop();
    m_tournament.AbandonMatch();
    playQueuedSoon();
}

void TournamentLink::sendToServer(FrameKind kind, const std::string& payload)
{
    // Nothing is sent before the channel exists or while disconnected.
    if (!m_channel || m_client.state() != QAbstractSocket::ConnectedState)
        return;
    const std::string bytes = m_channel->Seal(kind, payload);
    m_client.write(bytes.data(), qint64(bytes.size()));
    m_client.flush();
}

void TournamentLink::ReceivePair(const std::string& text)
{
    log("Rcv " + text);
    const auto work = ParseWorkMessage(text);
    if (!work)
        return;
    // The server's end names a pair that no roster has.
    if (!realPair(work->first, work->second)) {
        endClient(LinkEnd::Finished, "the server's pairs are used up");
        return;
    }
    m_queued.push_back(*work);
    playQueued();
}

void TournamentLink::playQueued()
{
    // One piece at a time: the next waits until the match in progress ends.
    if (m_queued.empty() || m_tournament.MatchInProgress())
        return;
    const LinkWork work = m_queued.front();
    m_queued.pop_front();
    const bool started = work.Whole() ? m_tournament.PlayPair(work.first, work.second)
                                      : m_tournament.PlayGamePair(work.first, work.second, work.gamePair);
    // Heartbeats only while connected and ready; otherwise the Welcome starts them.
    if (started && m_clientState == ClientState::Ready)
        m_heartbeat.start(m_settings.heartbeatMs);
}

void TournamentLink::playQueuedSoon()
{
    // Deferred to the event loop, so the tournament finishes its current call before the next
    // piece starts.
    if (!m_queued.empty())
        QTimer::singleShot(0, this, [this] { playQueued(); });
}

void TournamentLink::SendPairResult()
{
    reportWork(LinkWork::WholeMatch);
}

void TournamentLink::SendGamePairResult(int gamePair)
{
    reportWork(gamePair);
}

void TournamentLink::reportWork(int gamePair)
{
    const int p = m_tournament.firstBrainIndex;
    const int q = m_tournament.secondBrainIndex;
    if (!realPair(p, q))
        return;
    m_heartbeat.stop();
    MatchReport report;
    report.result.firstBrainIndex = p;
    report.result.secondBrainIndex = q;
    report.result.first = StatsOf(*m_tournament.Roster[p]);
    report.result.second = StatsOf(*m_tournament.Roster[q]);
    log(PairResultLine("Snd", p, report.result.first));
    log(PairResultLine("Snd", q, report.result.second));
    const bool whole = gamePair == LinkWork::WholeMatch;
    const int firstGame = whole ? 1 : FirstGameOf(gamePair);
    // The match's record files, from firstGame on.
    report.files = CollectMatchFiles(m_tournament.GetTournamentDir(), p, q, m_tournament.Roster[p]->Name,
        m_tournament.Roster[q]->Name, report.result.first.GamesCount, firstGame);
    const LinkWork work { p, q, gamePair };
    // The payload is encoded once and kept, so a report sent again after a reconnection is the
    // same bytes.
    PendingReport pending { work, whole ? FrameKind::Report : FrameKind::GamePairReport,
        whole ? EncodeMatchReport(report) : EncodeGamePairReport(gamePair, report),
        reportFigures(work, firstGame, report.result.first.GamesCount) };
    // Not ready: the report waits for the Welcome's sendPendingReports.
    if (m_clientState == ClientState::Ready)
        sendReport(pending);
    // Dealt one piece at a time, a client has one report to keep: its last.
    if (!m_ahead)
        m_pendingReports.clear();
    m_pendingReports.push_back(std::move(pending));
    // The work dealt ahead starts while the server takes this report.
    playQueuedSoon();
}

void TournamentLink::sendPendingReports()
{
    if (m_clientState != ClientState::Ready)
        return;
    for (const PendingReport& report : m_pendingReports)
        sendReport(report);
}

void TournamentLink::sendReport(const PendingReport& report)
{
    // The figures go first, as a heartbeat, so that the server holds them when the report comes
    // (takeFigures, takeReportFigures).
    if (!report.figures.empty())
        sendToServer(FrameKind::Heartbeat, report.figures);
    sendToServer(report.kind, report.payload);
}

std::string TournamentLink::reportFigures(const LinkWork& work, int firstGame, int games) const
{
    // Figures measured for other work give none.
    if (m_figures.work != work)
        return {};
    WorkFigures figures { work, {} };
    // Only this piece's games, firstGame to firstGame + games − 1.
    for (int game = firstGame; game < firstGame + games; ++game)
        if (const auto found = m_figures.games.find(game); found != m_figures.games.end())
            figures.games.insert(*found);
    // A client started again within its work measured none of the games before.
    return figures.games.empty() ? std::string() : EncodeWorkFigures(figures);
}

} // namespace korvane
