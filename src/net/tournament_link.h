#pragma once

// The tournament link: one round robin played by several organisers. The server listens, plays
// pairs itself, deals the free pairs to its clients ("%d,%d") and merges the 136-byte result
// each client sends after its match into its own tables and state file. A client plays the pairs
// it is dealt and reports each. The link works on the tournament model and reports its log
// lines to its observers; it knows no control. Main thread only.

#include "core/observer_list.h"
#include "net/link_settings.h"
#include "net/pair_ledger.h"
#include "net/pair_result.h"
#include "tournament/pair_dealer.h"
#include "tournament/tournament.h"

#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <map>
#include <memory>
#include <string>

namespace korvane {

class LinkObserver {
public:
    virtual ~LinkObserver() = default;
    // A line of the link's log.
    virtual void onLinkLine(const std::string&) { }
    // Client: the server dealt a pair outside the roster, so its pairs are used up.
    virtual void onPairsUsedUp() { }
    // Client: the connection to the server is gone (or could not be made).
    virtual void onServerLost() { }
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
    // cannot be had.
    bool Listen();
    // The port the server listens on (the one chosen when the settings asked for any).
    int ListeningPort() const;
    // Client: connects to the server, which deals a pair on the connection.
    void Connect();
    // Client: a pair message as received (or typed into the simulate box).
    void ReceivePair(const std::string& text);
    // Client: the current pair's two records, sent to the server.
    void SendPairResult();
    // Server: clients connected now.
    int ClientCount() const { return int(m_peers.size()); }
    // Server: pairs are out with clients or waiting to be dealt again; client: connected.
    bool Busy() const;

private:
    struct Peer {
        int id = 0;
        QPointer<QTcpSocket> socket;
        std::string address;
        std::string buffer;
        std::unique_ptr<QTimer> silence;
    };

    void log(const std::string& line);
    void closeAll();
    void onNewConnection();
    void accept(QTcpSocket* socket);
    bool allowed(const std::string& address) const;
    void dealTo(Peer& peer);
    void onPeerData(int id);
    void takeRecord(Peer& peer, const std::string& bytes);
    // Empty when the record may be merged from that peer; else why not.
    std::string recordProblem(const TPairResult& result, int peerId) const;
    void dropPeer(int id, const std::string& why);
    void onPeerGone(int id);
    void onServerData();
    bool realPair(int p, int q) const;

    // TournamentObserver
    void onTablesReset() override;
    void onMatchFinished(int first, int second) override;
    // PairDealer
    std::optional<std::pair<int, int>> NextOwnPair() override;
    bool AllPairsDone() const override;

    Tournament& m_tournament;
    LinkSettings m_settings;
    ObserverList<LinkObserver> m_observers;
    QTcpServer m_server; // ServerSocket1
    QTcpSocket m_client; // ClientSocket1
    bool m_serving = false;
    bool m_connecting = false;
    std::map<int, Peer> m_peers;
    int m_nextPeerId = 1;
    PairLedger m_ledger;
};

} // namespace korvane
