#include "net/tournament_link.h"

#include "core/text_util.h"

#include <QHostAddress>
#include <algorithm>
#include <climits>
#include <cmath>

namespace korvane {

namespace {

// The dotted address of a peer, also when a dual-stack socket sees it as an IPv6-mapped one.
std::string PeerAddressText(const QTcpSocket& socket)
{
    const QHostAddress address = socket.peerAddress();
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    return (isV4 ? QHostAddress(v4) : address).toString().toStdString();
}

bool Finite(double value)
{
    return std::isfinite(value) && value >= 0;
}

// Why one brain's counters cannot be those of one match of at most games games.
std::string StatsProblem(const TPlayerStats& s, int games)
{
    const std::int32_t counters[] = { s.WinStartSum, s.WinNotStartSum, s.LoseSum, s.MovesCount,
        s.ErrCount, s.TOCOunt, s.GamesCount };
    if (std::any_of(std::begin(counters), std::end(counters), [](std::int32_t c) { return c < 0; }))
        return "a negative count";
    if (s.GamesCount > games)
        return StrFormat("%d games in a match of %d", s.GamesCount, games);
    if (std::int64_t(s.WinStartSum) + s.WinNotStartSum + s.LoseSum > s.GamesCount)
        return "more games won and lost than played";
    if (std::int64_t(s.ErrCount) + s.TOCOunt > s.LoseSum)
        return "more errors and time-outs than games lost";
    if (std::int64_t(s.MovesCount) > std::int64_t(s.GamesCount) * 400)
        return "more moves than the games can hold";
    if (!Finite(s.ThinkTime) || !Finite(s.MaxThink) || s.MaxThink > s.ThinkTime)
        return "impossible think times";
    return {};
}

} // namespace

TournamentLink::TournamentLink(Tournament& tournament)
    : m_tournament(tournament)
{
    m_tournament.AddObserver(this);
    connect(&m_server, &QTcpServer::newConnection, this, [this] { onNewConnection(); });
    connect(&m_client, &QTcpSocket::readyRead, this, [this] { onServerData(); });
    connect(&m_client, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
        if (m_connecting)
            log("Link: " + m_client.errorString().toStdString());
    });
    connect(&m_client, &QTcpSocket::stateChanged, this, [this](QAbstractSocket::SocketState state) {
        if (state != QAbstractSocket::UnconnectedState || !m_connecting)
            return;
        m_connecting = false;
        m_observers.Notify([](LinkObserver& o) { o.onServerLost(); });
    });
}

TournamentLink::~TournamentLink()
{
    m_tournament.RemoveObserver(this);
    m_tournament.SetPairDealer(nullptr);
    m_connecting = false;
    closeAll();
}

void TournamentLink::log(const std::string& line)
{
    m_observers.Notify([&](LinkObserver& o) { o.onLinkLine(line); });
}

void TournamentLink::SetupSockets(const LinkSettings& settings)
{
    m_connecting = false;
    closeAll();
    m_settings = settings;
}

void TournamentLink::closeAll()
{
    m_server.close();
    m_serving = false;
    m_tournament.SetPairDealer(nullptr);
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
    m_client.abort();
}

bool TournamentLink::Listen()
{
    QHostAddress address(QHostAddress::Any);
    if (!m_settings.listenAddress.empty()
        && !address.setAddress(QString::fromStdString(m_settings.listenAddress))) {
        log("Link: cannot listen on '" + m_settings.listenAddress + "': not an address");
        return false;
    }
    if (m_settings.port < 0 || m_settings.port > 65535
        || !m_server.listen(address, quint16(m_settings.port))) {
        log(StrFormat("Link: cannot listen on port %d: %s", m_settings.port,
            m_server.errorString().toStdString().c_str()));
        return false;
    }
    m_serving = true;
    m_tournament.SetPairDealer(this);
    return true;
}

int TournamentLink::ListeningPort() const
{
    return m_server.isListening() ? m_server.serverPort() : 0;
}

bool TournamentLink::Busy() const
{
    if (m_serving)
        return m_ledger.Unsettled();
    return m_client.state() == QAbstractSocket::ConnectedState;
}

bool TournamentLink::realPair(int p, int q) const
{
    return p >= 0 && p < q && q < int(m_tournament.Roster.size());
}

// ---- server ----

bool TournamentLink::allowed(const std::string& address) const
{
    const auto& list = m_settings.allowedClients;
    return list.empty() || std::find(list.begin(), list.end(), address) != list.end();
}

void TournamentLink::onNewConnection()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection())
        accept(socket);
}

void TournamentLink::accept(QTcpSocket* socket)
{
    const std::string address = PeerAddressText(*socket);
    if (!allowed(address)) {
        log("Refused " + address);
        socket->abort();
        socket->deleteLater();
        return;
    }
    // The peer's host name is not looked up: a reverse lookup would hold up the games.
    log("Acp " + address);
    const int id = m_nextPeerId++;
    Peer& peer = m_peers[id];
    peer.id = id;
    peer.socket = socket;
    peer.address = address;
    peer.silence = std::make_unique<QTimer>();
    peer.silence->setSingleShot(true);
    connect(peer.silence.get(), &QTimer::timeout, this,
        [this, id] { dropPeer(id, "silent for longer than a match can last"); });
    connect(socket, &QTcpSocket::readyRead, this, [this, id] { onPeerData(id); });
    connect(socket, &QTcpSocket::disconnected, this, [this, id] { onPeerGone(id); });
    dealTo(peer);
}

void TournamentLink::dealTo(Peer& peer)
{
    std::optional<PairLedger::Pair> pair = m_ledger.TakeReturned();
    while (pair && !realPair(pair->first, pair->second))
        pair = m_ledger.TakeReturned();
    if (!pair) {
        m_tournament.DealNextPair();
        pair = PairLedger::Pair(m_tournament.DealP1_idx, m_tournament.DealP2_idx);
    }
    if (realPair(pair->first, pair->second)) {
        m_ledger.Deal(*pair, peer.id);
        const long long limit = m_settings.silenceLimitMs > 0
            ? m_settings.silenceLimitMs
            : LongestMatchMs(m_tournament.Settings());
        peer.silence->start(int(std::min<long long>(limit, INT_MAX)));
    }
    const std::string message = PairMessage(pair->first, pair->second);
    peer.socket->write(message.data(), qint64(message.size()));
    // Sent now: the organiser may stop serving events right after the last deal.
    peer.socket->flush();
}

void TournamentLink::onPeerData(int id)
{
    const auto at = m_peers.find(id);
    if (at == m_peers.end() || !at->second.socket)
        return;
    Peer& peer = at->second;
    peer.buffer += peer.socket->readAll().toStdString();
    // A client sends one record and waits for its next pair: more bytes are no record.
    if (peer.buffer.size() > PairResultSize) {
        dropPeer(id,
            StrFormat(
                "%zu bytes where one record of %zu was due", peer.buffer.size(), PairResultSize));
        return;
    }
    if (peer.buffer.size() < PairResultSize)
        return;
    const std::string record = std::move(peer.buffer);
    peer.buffer.clear();
    takeRecord(peer, record);
}

std::string TournamentLink::recordProblem(const TPairResult& r, int peerId) const
{
    if (!realPair(r.P1_idx, r.P2_idx))
        return StrFormat("pair %d,%d is no pair of the %zu brains", r.P1_idx, r.P2_idx,
            m_tournament.Roster.size());
    if (!m_ledger.Holds({ r.P1_idx, r.P2_idx }, peerId))
        return StrFormat("pair %d,%d is not out with this client", r.P1_idx, r.P2_idx);
    const int games = m_tournament.Settings().gamesPerPair;
    for (const TPlayerStats* stats : { &r.first, &r.second })
        if (std::string problem = StatsProblem(*stats, games); !problem.empty())
            return problem;
    if (r.first.GamesCount != r.second.GamesCount
        || r.first.WinStartSum + r.first.WinNotStartSum != r.second.LoseSum
        || r.second.WinStartSum + r.second.WinNotStartSum != r.first.LoseSum)
        return "the two brains' counts disagree";
    return {};
}

void TournamentLink::takeRecord(Peer& peer, const std::string& bytes)
{
    TPairResult result = DecodePairResult(bytes);
    log(PairResultLine("Rcv", result.P1_idx, result.first));
    log(PairResultLine("Rcv", result.P2_idx, result.second));
    if (std::string problem = recordProblem(result, peer.id); !problem.empty()) {
        dropPeer(peer.id, "record dropped: " + problem);
        return;
    }
    m_ledger.TakeReport({ result.P1_idx, result.P2_idx }, peer.id);
    peer.silence->stop();
    SettleMatch(result);
    try {
        m_tournament.MergePairResult(
            result.P1_idx, result.P2_idx, PlayerOf(result.first), PlayerOf(result.second));
    } catch (const std::exception&) {
        // A failure to save is the tournament's to report; the client still gets its next pair.
    }
    dealTo(peer);
    m_tournament.ResumeDealtPairs();
}

void TournamentLink::dropPeer(int id, const std::string& why)
{
    const auto at = m_peers.find(id);
    if (at == m_peers.end())
        return;
    log("Drop " + at->second.address + ": " + why);
    QPointer<QTcpSocket> socket = at->second.socket;
    if (socket)
        socket->abort();
    onPeerGone(id);
}

void TournamentLink::onPeerGone(int id)
{
    const auto at = m_peers.find(id);
    if (at == m_peers.end())
        return;
    Peer peer = std::move(at->second);
    m_peers.erase(at);
    if (!peer.buffer.empty())
        log(StrFormat("Drop %s: %zu bytes of an unfinished record", peer.address.c_str(),
            peer.buffer.size()));
    if (m_ledger.HoldsAny(id))
        log("Lost " + peer.address + ": its pair is dealt again");
    m_ledger.Release(id);
    if (peer.socket) {
        peer.socket->disconnect(this);
        peer.socket->deleteLater();
    }
    m_tournament.ResumeDealtPairs();
}

std::optional<std::pair<int, int>> TournamentLink::NextOwnPair()
{
    while (auto pair = m_ledger.TakeReturned())
        if (realPair(pair->first, pair->second))
            return pair;
    m_tournament.DealNextPair();
    if (realPair(m_tournament.DealP1_idx, m_tournament.DealP2_idx))
        return std::make_pair(int(m_tournament.DealP1_idx), int(m_tournament.DealP2_idx));
    return std::nullopt;
}

bool TournamentLink::AllPairsDone() const
{
    return !m_ledger.Unsettled();
}

void TournamentLink::onTablesReset()
{
    if (m_serving)
        m_ledger.Clear();
}

// ---- client ----

void TournamentLink::Connect()
{
    m_connecting = true;
    m_client.connectToHost(
        QString::fromStdString(m_settings.serverAddress), quint16(m_settings.port));
}

void TournamentLink::onServerData()
{
    // A pair message ends at the end of what has arrived.
    const std::string text = m_client.readAll().toStdString();
    if (!text.empty())
        ReceivePair(text);
}

void TournamentLink::ReceivePair(const std::string& text)
{
    log("Rcv " + text);
    const auto pair = ParsePairMessage(text);
    if (!pair)
        return;
    if (!realPair(pair->first, pair->second)) {
        m_observers.Notify([](LinkObserver& o) { o.onPairsUsedUp(); });
        return;
    }
    m_tournament.PlayPair(pair->first, pair->second);
}

void TournamentLink::onMatchFinished(int, int)
{
    if (!m_tournament.Settings().server && !m_serving)
        SendPairResult();
}

void TournamentLink::SendPairResult()
{
    const int p = m_tournament.P1_idx;
    const int q = m_tournament.P2_idx;
    if (!realPair(p, q))
        return;
    TPairResult result;
    result.P1_idx = p;
    result.P2_idx = q;
    result.first = StatsOf(*m_tournament.Roster[p]);
    result.second = StatsOf(*m_tournament.Roster[q]);
    log(PairResultLine("Snd", p, result.first));
    log(PairResultLine("Snd", q, result.second));
    const std::string bytes = EncodePairResult(result);
    if (m_client.state() == QAbstractSocket::ConnectedState) {
        m_client.write(bytes.data(), qint64(bytes.size()));
        m_client.flush();
    }
}

} // namespace korvane
