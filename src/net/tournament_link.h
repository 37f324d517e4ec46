#pragma once

// The tournament link: one round robin played by several organisers. The server listens,
// plays pairs itself, deals the free pairs to its clients and merges the match each client
// reports into its own tables, state file and folder. Before a pair is dealt the two ends
// prove that they know the shared secret and that they play the same tournament; every message
// after that carries a keyed MAC. A client plays the pairs it is dealt and reports each, with
// its records. The link works on the tournament model and reports its log lines to its
// observers; it knows no control. Main thread only.

#include "core/observer_list.h"
#include "net/game_figures.h"
#include "net/link_agreement.h"
#include "net/link_frames.h"
#include "net/link_settings.h"
#include "net/match_report.h"
#include "net/pair_ledger.h"
#include "net/pair_result.h"
#include "net/record_check.h"
#include "tournament/pair_dealer.h"
#include "tournament/tournament.h"

#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korvane {

// How a client's link ended.
enum class LinkEnd {
    Finished, // the server has no pair left
    Refused, // refused, not allowed, or the server failed its proof
    Unreachable, // no connection could be made
    Lost, // the connection was lost and not made again within the wait
};

class LinkObserver {
public:
    virtual ~LinkObserver() = default;
    // A line of the link's log.
    virtual void onLinkLine(const std::string&) { }
    // A line for the error file as well: a refused peer, a dropped record, a pair dealt again.
    virtual void onLinkFault(const std::string&) { }
    // Client: the link has ended, and why.
    virtual void onClientEnded(LinkEnd, const std::string&) { }
};

class TournamentLink : public QObject, private TournamentObserver, private PairDealer {
public:
    explicit TournamentLink(Tournament& tournament);
    ~TournamentLink() override;
    TournamentLink(const TournamentLink&) = delete;
    TournamentLink& operator=(const TournamentLink&) = delete;

    void AddObserver(LinkObserver* observer) { m_observers.Add(observer); }
    void RemoveObserver(LinkObserver* observer) { m_observers.Remove(observer); }

    // Closes both ends (dropping every connection) and takes the settings for the next start.
    void SetupSockets(const LinkSettings& settings);
    const LinkSettings& Settings() const { return m_settings; }
    // Server: listens and deals the tournament's pairs; false (and a log line) when the port
    // cannot be had or the settings do not allow it.
    bool Listen();
    // The port the server listens on (the one chosen when the settings asked for any).
    int ListeningPort() const;
    // Client: connects to the server (again and again while the settings' wait lasts).
    void Connect();
    // Client: a pair message as received (or typed into the simulate box).
    void ReceivePair(const std::string& text);
    // Client: the current pair's result and records, sent to the server.
    void SendPairResult();
    // Client: the result and records of game pair k of the current pair.
    void SendGamePairResult(int gamePair);
    // Server: clients connected now.
    int ClientCount() const { return int(m_peers.size()); }
    // Server: pairs are out with clients or waiting to be dealt again; client: connected.
    bool Busy() const;

private:
    enum class PeerState { Greeting, Hello, Agreement, Ready, Legacy };
    struct Peer {
        int id = 0;
        QPointer<QTcpSocket> socket;
        std::string address;
        std::string name;
        std::string buffer;
        PeerState state = PeerState::Greeting;
        std::unique_ptr<FrameChannel> channel;
        std::string clientNonce;
        // The pair's deadline, the heartbeat's and the greeting's.
        std::unique_ptr<QTimer> deadline;
        std::unique_ptr<QTimer> heartbeat;
        std::unique_ptr<QTimer> greeting;
        bool waiting = false;
        // It was told that every pair is done.
        bool ended = false;
        // It reports work of before first; the work it named.
        bool busy = false;
        std::optional<LinkWork> busyWork;
        // It plays game pairs of a match as well as whole matches.
        bool gamePairs = false;
        // It holds one more piece of work, dealt ahead of the one it plays, and is told when
        // each report is settled.
        bool ahead = false;
        // The figures it sent for its next report.
        std::optional<WorkFigures> figures;
    };
    enum class ClientState { Idle, Connecting, Challenge, Agreement, Ready };

    void log(const std::string& line);
    void fault(const std::string& line);
    void closeAll();
    // Server.
    void onNewConnection();
    void accept(QTcpSocket* socket);
    std::string admissionProblem(const std::string& address) const;
    void onGreetingTimeout(int id);
    void onPeerData(int id);
    bool takeGreeting(Peer& peer);
    void takeFrame(Peer& peer, const Frame& frame);
    void takeHello(Peer& peer, const std::string& payload);
    void takeAgreement(Peer& peer, const std::string& payload);
    void takeLegacyBytes(Peer& peer);
    // A heartbeat's payload: the figures of the report that follows it.
    void takeFigures(Peer& peer, const std::string& payload);
    void send(Peer& peer, FrameKind kind, const std::string& payload);
    void refuse(int id, const std::string& why);
    void dealTo(Peer& peer);
    // The pieces of work a peer may hold at once: the one it plays and, ahead, the next.
    int capacityOf(const Peer& peer) const { return peer.ahead ? 2 : 1; }
    // The peer's deadline and heartbeat run while it holds work, and stop when it holds none.
    void armTimers(Peer& peer);
    // A peer dealt ahead is told that the report of the work is taken or dropped.
    void sendSettled(Peer& peer, const LinkWork& work);
    // The next free work put out with the peer in the book (not yet saved); nothing when none
    // is free or the peer takes none now.
    std::optional<PairLedger::Work> bookNextWork(Peer& peer);
    // Work booked and saved goes to its peer.
    void sendWork(Peer& peer, const PairLedger::Work& work);
    void dealWaiting();
    // How long a client may hold a pair.
    int pairDeadlineMs() const;
    void sendEnd(Peer& peer);
    void takeReport(Peer& peer, MatchReport report, int gamePair = LinkWork::WholeMatch);
    // Takes a report whose work the ledger lets in: merged (its games listed with the figures
    // the peer sent for them), and the holders told.
    void mergeReport(Peer& peer, const PairLedger::Work& work, MatchReport& report, bool held,
        const std::map<int, GameFigures>& figures);
    // The figures the peer sent just before its report of the work; none when it sent none
    // (an organiser of an older version) or sent them for other work.
    std::map<int, GameFigures> takeReportFigures(Peer& peer, const PairLedger::Work& work);
    // Empty when the record's counts can be those of the work's games; else why not.
    std::string countsProblem(const PairResult& result, const PairLedger::Work& work) const;
    // The games of the work: a whole match's or a game pair's.
    int gamesOf(const PairLedger::Work& work) const;
    // Empty when the report's records are those of its games and replay to its result; else why not.
    std::string recordsProblem(const MatchReport& report, int firstGame) const;
    // How the tournament's games are judged: its board, rule, ties and draws by stones.
    GameJudging judging() const;
    // The games of a report whose records passed, for results.csv.
    std::vector<ReportedGame> reportedGames(
        const MatchReport& report, int firstGame, const std::map<int, GameFigures>& figures) const;
    // The opening of each of the games of the match of p, q from firstGame on under the
    // tournament's openings file.
    MatchOpenings matchOpenings(int p, int q, int firstGame, int games) const;
    // The work's holder is told that its games are called off: another's result came first, or
    // the match is decided.
    void callOff(int holder, PairLedger::Work work, const char* why);
    void dropPeer(int id, const std::string& why);
    // cutOff: the connection ended without a fault of the peer's that the server saw.
    void onPeerGone(int id, bool cutOff);
    bool realPair(int p, int q) const;
    Peer* findPeer(int id);
    // Client.
    void onClientConnected();
    void onClientDisconnected();
    void onServerData();
    void takeServerFrame(const Frame& frame);
    void sendToServer(FrameKind kind, const std::string& payload);
    void sendPendingReports();
    // The next work dealt starts once no match is in progress.
    void playQueued();
    // Played next, once the event loop is back: the tournament finishes its work's end first.
    void playQueuedSoon();
    // The result and records of the current pair's whole match or of its game pair, kept until
    // sent.
    void reportWork(int gamePair);
    // The server took the work's result from another, or decided its match: its games, if they
    // go on, are left.
    void callOffWork(const std::string& text);
    // The work this client plays now (or has played and reports).
    std::optional<LinkWork> clientWork() const;
    // The figures of the client's games of the work, for its report.
    std::string reportFigures(const LinkWork& work, int firstGame, int games) const;
    void endClient(LinkEnd end, const std::string& why);
    void retryOrEnd(const std::string& why, LinkEnd end);

    // TournamentObserver
    void onTablesReset() override;
    void onGameFinished(const GameOutcome& outcome, int played, int total) override;
    void onRulesLoaded(const TournamentRules& rules) override;
    void onMatchFinished(int first, int second) override;
    void onGamePairFinished(int first, int second, int gamePair) override;
    void onTournamentFinished() override;
    // PairDealer
    std::optional<LinkWork> NextOwnWork() override;
    bool OwnGamePairDone(const LinkWork& work) override;
    void CloseMatch(int first, int second) override;
    std::vector<std::pair<int, int>> ChangeGamesCount(int gamesPerMatch) override;
    bool AllPairsDone() const override;
    void SaveDeals(IniFile& state) const override;
    void LoadDeals(const IniFile& state) override;
    // A new book for the roster, the games count and the kind of the tournament.
    void resetLedger();

    Tournament& m_tournament;
    LinkSettings m_settings;
    ObserverList<LinkObserver> m_observers;
    QTcpServer m_server; // ServerSocket1
    QTcpSocket m_client; // ClientSocket1
    bool m_serving = false;
    std::map<int, Peer> m_peers;
    int m_nextPeerId = 1;
    PairLedger m_ledger;
    // Client.
    ClientState m_clientState = ClientState::Idle;
    std::unique_ptr<FrameChannel> m_channel;
    std::string m_clientNonce;
    std::string m_clientBuffer;
    bool m_clientEnded = false;
    bool m_wasWelcomed = false;
    // The connection is being tried again; its reason was logged once.
    bool m_retrying = false;
    // Client: the server was reached once: a later failure to connect is a lost server.
    bool m_everReady = false;
    double m_waitUntil = 0;
    QTimer m_retry;
    QTimer m_heartbeat;
    // Reports sent and kept for a connection made again: until the server deals again or
    // ends, or, when it deals ahead, until it says that the report is settled.
    struct PendingReport {
        LinkWork work;
        FrameKind kind = FrameKind::Report;
        std::string payload;
        // The heartbeat sent just before it: the figures of its games.
        std::string figures;
    };
    std::vector<PendingReport> m_pendingReports;
    // A report goes after the heartbeat with its figures.
    void sendReport(const PendingReport& report);
    // The server deals this client work ahead, which waits here until its turn.
    bool m_ahead = false;
    std::deque<LinkWork> m_queued;
    // What this client measured of the games of the work it plays, for its report.
    WorkFigures m_figures;
};

} // namespace korvane
