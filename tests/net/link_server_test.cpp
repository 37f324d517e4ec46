// The server's end of the tournament link in this process, with raw sockets for clients that
// speak the bare pairs and records of organisers without the greeting (let in by the
// compatibility switch): what it deals, what it merges and what it refuses.

#include "core/text_util.h"
#include "game/game_types.h"
#include "net/link_crypto.h"
#include "net/tournament_link.h"
#include "platform/codepage.h"
#include "support/model_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

namespace korvane::test {
namespace {

struct LinkLines : LinkObserver {
    void onLinkLine(const std::string& line) override { lines.push_back(line); }
    void onClientEnded(LinkEnd, const std::string&) override { ++ended; }
    int Count(const std::string& prefix) const
    {
        return int(std::count_if(lines.begin(), lines.end(),
            [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
    }
    std::vector<std::string> lines;
    int ended = 0;
};

// A client that says exactly the bytes a test gives it.
class RawClient {
public:
    bool Connect(int port)
    {
        m_socket.connectToHost("127.0.0.1", quint16(port));
        return WaitUntil(
            [&] { return m_socket.state() == QAbstractSocket::ConnectedState; }, 10000);
    }
    // The next pair message dealt, or "" when none came in time.
    std::string ReadPair(int timeoutMs = 10000)
    {
        WaitUntil([&] { return m_socket.bytesAvailable() > 0; }, timeoutMs);
        return m_socket.readAll().toStdString();
    }
    void Send(const std::string& bytes)
    {
        m_socket.write(bytes.data(), qint64(bytes.size()));
        m_socket.flush();
    }
    bool WaitClosed()
    {
        return WaitUntil(
            [&] { return m_socket.state() == QAbstractSocket::UnconnectedState; }, 10000);
    }
    void Close() { m_socket.abort(); }
    QTcpSocket& socket() { return m_socket; }

private:
    QTcpSocket m_socket;
};

// One match of two games, one won by each brain as the starting side.
PairResult SplitMatch(int p, int q)
{
    PairResult r;
    r.firstBrainIndex = p;
    r.secondBrainIndex = q;
    r.first.WinStartSum = 1;
    r.first.LoseSum = 1;
    r.first.GamesCount = 2;
    r.first.MovesCount = 10;
    r.first.ThinkTime = 0.00002;
    r.first.MaxThink = 0.00001;
    r.second = r.first;
    r.second.MovesCount = 9;
    // What the sender thinks of the match is no business of the server's.
    r.first.WinStart = 7;
    r.second.Tie = 5;
    return r;
}

class LinkServerTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        link = std::make_unique<TournamentLink>(*tournament);
        link->AddObserver(&log);
    }
    void TearDown() override
    {
        link.reset();
        ModelTest::TearDown();
    }

    static std::vector<std::string> Brains(int n)
    {
        std::vector<std::string> names;
        for (int i = 0; i < n; ++i)
            names.push_back(Plan(StrFormat("%d,0;%d,1", i, i)));
        return names;
    }

    // A roster of n brains whose pairs this organiser deals but does not play itself.
    void DealOnly(int n, LinkSettings settings = {})
    {
        TournamentSettings s = QuickSettings(Brains(n), 2);
        s.server = false;
        tournament->SetSettings(s);
        tournament->StartTournament();
        Listen(settings);
    }
    void Listen(LinkSettings settings = {})
    {
        settings.port = 0;
        settings.listenAddress = "127.0.0.1";
        settings.legacyPeers = true;
        settings.greetingWaitMs = 50;
        link->SetupSockets(settings);
        ASSERT_TRUE(link->Listen());
        port = link->ListeningPort();
    }
    // Counters and cells that a merge would change.
    std::vector<std::string> Standing() const
    {
        std::vector<std::string> lines;
        for (const auto& column : tournament->CrossTableCells())
            for (const std::string& cell : column)
                lines.push_back(cell);
        for (const auto& p : tournament->Roster)
            lines.push_back(StrFormat("%d %d %d %d %d %d %d %d %d", p->WinStart, p->WinStartSum,
                p->WinNotStartSum, p->Lose, p->LoseSum, p->Tie, p->MovesCount, p->GamesCount,
                int(p->MaxThink * 1e9)));
        return lines;
    }

    std::unique_ptr<TournamentLink> link;
    LinkLines log;
    int port = 0;
};

// A client that speaks the greeting with a secret of its choice; every byte it sends is kept,
// for a replay.
class SealedClient {
public:
    explicit SealedClient(const std::string& secret)
        : m_channel(false, secret)
    {
    }
    bool Connect(int port) { return m_raw.Connect(port); }
    // The greeting, the challenge answered, the agreement sent: the first frame after it. A
    // client with a match of before names its pair ("B0,1;").
    std::optional<Frame> Greet(const Tournament& tournament, const std::string& name = "tester", const std::string& mark = "F")
    {
        const std::string nonce = RandomNonce();
        Send(std::string(LinkGreeting) + m_channel.Seal(FrameKind::Hello, nonce + mark + name));
        const auto challenge = Read();
        if (!challenge || challenge->kind != FrameKind::Challenge)
            return challenge;
        m_channel.StartSession(nonce, challenge->payload.substr(0, NonceSize));
        const TournamentSettings& s = tournament.Settings();
        Send(m_channel.Seal(FrameKind::Agreement, EncodeAgreement(AgreementOf(s, s.brains))));
        return Read();
    }
    std::optional<Frame> Read()
    {
        Frame frame;
        std::string problem;
        const bool whole = WaitUntil(
            [&] {
                m_buffer += m_raw.socket().readAll().toStdString();
                return m_channel.Open(m_buffer, frame, problem) != FrameChannel::Result::Incomplete;
            },
            10000);
        return whole && problem.empty() ? std::optional<Frame>(frame) : std::nullopt;
    }
    std::string Seal(FrameKind kind, const std::string& payload) { return m_channel.Seal(kind, payload); }
    void Send(const std::string& bytes)
    {
        m_sent += bytes;
        m_raw.Send(bytes);
    }
    const std::string& Sent() const { return m_sent; }
    RawClient& raw() { return m_raw; }

private:
    RawClient m_raw;
    FrameChannel m_channel;
    std::string m_buffer;
    std::string m_sent;
};

// Black's five along the first row, white's four below it.
const std::vector<std::string> BlackFive { "0,0,1", "0,1,1", "1,0,1", "1,1,1", "2,0,1", "2,1,1", "3,0,1", "3,1,1", "4,0,1" };

// A report of the match of brains p < q as a client sends it: each brain wins the game it
// starts with a five in nine stones, and the two records show it.
MatchReport MatchOf(const Tournament& tournament, int p, int q, int firstGame = 1)
{
    MatchReport report;
    report.result = SplitMatch(p, q);
    report.result.first.MovesCount = 9;
    const std::string& first = tournament.Roster[p]->Name;
    const std::string& second = tournament.Roster[q]->Name;
    std::string record = Utf8ToCp1250(Utf8Prefix(first, MaxSlotNameLength)) + "\r\n"
        + Utf8ToCp1250(Utf8Prefix(second, MaxSlotNameLength)) + "\r\n";
    for (const std::string& move : BlackFive)
        record += move + "\r\n";
    for (const std::string& name : MatchRecordNames(p, q, first, second, 2, firstGame))
        report.files.emplace_back(name, record);
    return report;
}

// The same two games as game pair k of the match, as a client of game pairs reports them.
std::string GamePairReportOf(const Tournament& tournament, int p, int q, int k)
{
    return EncodeGamePairReport(k, MatchOf(tournament, p, q, 2 * k + 1));
}

std::string ReportOf(const Tournament& tournament, int p, int q)
{
    return EncodeMatchReport(MatchOf(tournament, p, q));
}

TEST_F(LinkServerTest, ForgedChangedAndReplayedMessagesAreRefusedAndLeaveTheResultsAsTheyWere)
{
    LinkSettings settings;
    settings.secret = "the organisers' shared secret";
    DealOnly(4, settings);
    SealedClient honest(settings.secret);
    ASSERT_TRUE(honest.Connect(port));
    const auto welcome = honest.Greet(*tournament);
    ASSERT_TRUE(welcome && welcome->kind == FrameKind::Welcome);
    const auto deal = honest.Read();
    ASSERT_TRUE(deal && deal->kind == FrameKind::Deal);
    ASSERT_EQ(deal->payload, "0,1");
    const std::vector<std::string> before = Standing();
    const std::string report = honest.Seal(FrameKind::Report, ReportOf(*tournament, 0, 1));
    honest.Send(report);
    const auto next = honest.Read();
    ASSERT_TRUE(next && next->kind == FrameKind::Deal);
    const std::vector<std::string> merged = Standing();
    ASSERT_NE(merged, before);
    EXPECT_TRUE(ReadBytes(home.file("Test/" + MatchRecordNames(0, 1, tournament->Roster[0]->Name,
                                                  tournament->Roster[1]->Name, 2)[1]))
                    .size()
        > 0);

    // The same report again on its connection: its sequence number is spent.
    honest.Send(report);
    EXPECT_TRUE(honest.raw().WaitClosed());
    EXPECT_EQ(Standing(), merged);
    EXPECT_EQ(log.Count("Drop 127.0.0.1: a message whose MAC fails"), 1);

    // The whole conversation replayed on a new connection: the challenge is new.
    RawClient replay;
    ASSERT_TRUE(replay.Connect(port));
    replay.Send(honest.Sent());
    EXPECT_TRUE(replay.WaitClosed());
    EXPECT_EQ(log.Count("Refused 127.0.0.1: a message whose MAC fails"), 1);

    // A stranger with another secret is refused at its hello.
    SealedClient stranger("a guess at the organisers' secret");
    ASSERT_TRUE(stranger.Connect(port));
    EXPECT_FALSE(stranger.Greet(*tournament));
    EXPECT_TRUE(stranger.raw().WaitClosed());
    EXPECT_EQ(log.Count("Refused 127.0.0.1: the two secrets differ"), 1);

    // A report changed on its way, on a connection that proved the secret.
    SealedClient changed(settings.secret);
    ASSERT_TRUE(changed.Connect(port));
    const auto welcomed = changed.Greet(*tournament);
    ASSERT_TRUE(welcomed && welcomed->kind == FrameKind::Welcome);
    const auto dealt = changed.Read();
    ASSERT_TRUE(dealt && dealt->kind == FrameKind::Deal);
    const auto pair = ParsePairMessage(dealt->payload);
    ASSERT_TRUE(pair);
    std::string bytes = changed.Seal(FrameKind::Report, ReportOf(*tournament, pair->first, pair->second));
    // The first brain's games won as the starting side.
    bytes[FrameHeaderSize + 12] ^= 1;
    changed.Send(bytes);
    EXPECT_TRUE(changed.raw().WaitClosed());
    EXPECT_EQ(Standing(), merged);
    EXPECT_EQ(log.Count("Drop 127.0.0.1: a message whose MAC fails"), 2);
}

TEST_F(LinkServerTest, AReportWhoseRecordsDoNotReplayToItsResultIsDroppedWholeAndItsPairDealtAgain)
{
    LinkSettings settings;
    settings.secret = "the organisers' shared secret";
    DealOnly(3, settings);
    const std::vector<std::string> before = Standing();
    auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    struct Case {
        const char* name;
        std::function<void(MatchReport&)> change;
        std::string why;
    };
    const std::vector<Case> cases {
        { "more moves than the records hold", [](MatchReport& r) { r.result.first.MovesCount = 10; },
            "the records show brain 0 won 1+0, lost 1, 9 moves, 0 faults; the result says won 1+0, lost 1, 10 moves, "
            "0 faults" },
        { "a stone on a taken point",
            [&](MatchReport& r) { r.files[1].second = replaced(r.files[1].second, "0,1,1", "0,0,1"); },
            "does not replay: move 2: [0,0] is on a taken point" },
        { "a stone after the five", [](MatchReport& r) { r.files[0].second += "9,9,1\r\n"; },
            "does not replay: move 10 comes after the end of the game" },
        // Without its five the second game is lost by its starter's fault, which the result denies.
        { "a fault the result does not tell",
            [&](MatchReport& r) { r.files[1].second = replaced(r.files[1].second, "4,0,1\r\n", ""); },
            "the records show brain 0 won 1+1, lost 0, 9 moves, 0 faults; the result says won 1+0, lost 1" },
    };
    for (const Case& c : cases) {
        SealedClient client(settings.secret);
        ASSERT_TRUE(client.Connect(port)) << c.name;
        const auto welcome = client.Greet(*tournament);
        ASSERT_TRUE(welcome && welcome->kind == FrameKind::Welcome) << c.name;
        const auto deal = client.Read();
        // A dropped report's pair is dealt again to the next client.
        ASSERT_TRUE(deal && deal->payload == "0,1") << c.name;
        MatchReport report = MatchOf(*tournament, 0, 1);
        c.change(report);
        client.Send(client.Seal(FrameKind::Report, EncodeMatchReport(report)));
        EXPECT_TRUE(client.raw().WaitClosed()) << c.name;
        EXPECT_TRUE(WaitUntil([&] { return link->ClientCount() == 0; }, 10000)) << c.name;
        EXPECT_EQ(Standing(), before) << c.name;
        EXPECT_EQ(log.Count("Drop 127.0.0.1: record dropped: "), 1 + int(&c - &cases[0])) << c.name;
        EXPECT_NE(std::find_if(log.lines.begin(), log.lines.end(),
                      [&](const std::string& line) { return line.find(c.why) != std::string::npos; }),
            log.lines.end())
            << c.name;
    }
    EXPECT_FALSE(std::filesystem::exists(home.file("Test/" + MatchOf(*tournament, 0, 1).files[0].first)));
    EXPECT_NE(ReadBytes(home.file("Test/Brondel.err")).find("record dropped: the records show brain 0"),
        std::string::npos);
    // The faithful report of the pair is merged once, its records written.
    SealedClient honest(settings.secret);
    ASSERT_TRUE(honest.Connect(port));
    ASSERT_TRUE(honest.Greet(*tournament));
    ASSERT_EQ(honest.Read()->payload, "0,1");
    honest.Send(honest.Seal(FrameKind::Report, ReportOf(*tournament, 0, 1)));
    const auto next = honest.Read();
    ASSERT_TRUE(next && next->kind == FrameKind::Deal);
    EXPECT_EQ(next->payload, "0,2");
    EXPECT_NE(Standing(), before);
    EXPECT_EQ(ReadBytes(home.file("Test/" + MatchOf(*tournament, 0, 1).files[1].first)),
        MatchOf(*tournament, 0, 1).files[1].second);
}

// A sealed client greeted and welcomed under its name.
std::unique_ptr<SealedClient> Welcomed(const Tournament& tournament, int port, const std::string& secret,
    const std::string& name, const std::string& mark = "F")
{
    auto client = std::make_unique<SealedClient>(secret);
    if (!client->Connect(port))
        return nullptr;
    const auto welcome = client->Greet(tournament, name, mark);
    return welcome && welcome->kind == FrameKind::Welcome ? std::move(client) : nullptr;
}

std::string NextDeal(SealedClient& client)
{
    const auto frame = client.Read();
    return frame && frame->kind == FrameKind::Deal ? frame->payload : std::string("no deal");
}

// The client "pc-a" is dealt the first pair, and its connection ends without a word.
testing::AssertionResult FirstPairCutOff(const Tournament& tournament, const TournamentLink& link, int port,
    const std::string& secret)
{
    auto a = Welcomed(tournament, port, secret, "pc-a");
    if (!a || NextDeal(*a) != "0,1")
        return testing::AssertionFailure() << "pc-a was not dealt 0,1";
    a->raw().Close();
    if (!WaitUntil([&] { return link.ClientCount() == 0; }, 10000))
        return testing::AssertionFailure() << "the server did not see pc-a go";
    return testing::AssertionSuccess();
}

TEST_F(LinkServerTest, AClientCutOffAndBackBeforeItsPairIsDealtAgainKeepsItWhileOthersAreDealtFreePairs)
{
    LinkSettings settings;
    settings.secret = "the organisers' shared secret";
    DealOnly(3, settings);
    ASSERT_TRUE(FirstPairCutOff(*tournament, *link, port, settings.secret));
    EXPECT_EQ(log.Count("Lost 127.0.0.1: its pair is dealt again (its result is taken should it come back"), 1);
    // Its pair waits for it while others are free.
    auto c = Welcomed(*tournament, port, settings.secret, "pc-c");
    ASSERT_TRUE(c);
    EXPECT_EQ(NextDeal(*c), "0,2");
    auto back = Welcomed(*tournament, port, settings.secret, "pc-a", "B0,1;");
    ASSERT_TRUE(back);
    EXPECT_EQ(log.Count("Back 127.0.0.1 0,1: the pair it held stays with it"), 1);
    back->Send(back->Seal(FrameKind::Report, ReportOf(*tournament, 0, 1)));
    EXPECT_EQ(NextDeal(*back), "1,2");
    EXPECT_EQ(tournament->Roster[0]->GamesCount, 2);
    EXPECT_EQ(tournament->CrossTableCells()[2][1], "01 01 01");
}

TEST_F(LinkServerTest, ACutOffClientsLateResultSettlesItsPairAndTheMatchOfItsNewHolderIsCalledOff)
{
    LinkSettings settings;
    settings.secret = "the organisers' shared secret";
    DealOnly(2, settings);
    ASSERT_TRUE(FirstPairCutOff(*tournament, *link, port, settings.secret));
    // No other pair is free: it is dealt again.
    auto b = Welcomed(*tournament, port, settings.secret, "pc-b");
    ASSERT_TRUE(b);
    ASSERT_EQ(NextDeal(*b), "0,1");
    auto late = Welcomed(*tournament, port, settings.secret, "pc-a", "B0,1;");
    ASSERT_TRUE(late);
    EXPECT_EQ(log.Count("Back "), 0);
    late->Send(late->Seal(FrameKind::Report, ReportOf(*tournament, 0, 1)));
    const auto end = late->Read();
    EXPECT_TRUE(end && end->kind == FrameKind::End);
    EXPECT_EQ(log.Count("Rcv 127.0.0.1: pair 0,1 it held before it was cut off, taken once"), 1);
    const auto calledOff = b->Read();
    ASSERT_TRUE(calledOff && calledOff->kind == FrameKind::CallOff);
    EXPECT_EQ(calledOff->payload, "0,1");
    const auto bEnd = b->Read();
    EXPECT_TRUE(bEnd && bEnd->kind == FrameKind::End);
    const std::vector<std::string> merged = Standing();
    EXPECT_EQ(tournament->Roster[0]->GamesCount, 2);
    // The new holder's result, sent before it heard, counts for nothing.
    b->Send(b->Seal(FrameKind::Report, ReportOf(*tournament, 0, 1)));
    EXPECT_TRUE(WaitUntil([&] { return log.Count("Drop 127.0.0.1: record dropped: pair 0,1 is merged already") == 1; }, 10000));
    EXPECT_EQ(Standing(), merged);
}

// A match split into game pairs: a cut-off client's game pair is dealt again once no other is
// free, its late result is taken once, the new holder's games are called off and its report of
// them counts for nothing; the match is credited once its last game pair is in.
TEST_F(LinkServerTest, AGamePairsLateResultAfterItWasDealtAgainIsTakenOnceAndTheMatchCreditedWithItsLast)
{
    LinkSettings settings;
    settings.secret = "the organisers' shared secret";
    TournamentSettings s = QuickSettings(Brains(2), 4);
    s.server = false;
    tournament->SetSettings(s);
    tournament->StartTournament();
    Listen(settings);
    auto a = Welcomed(*tournament, port, settings.secret, "pc-a", "f");
    ASSERT_TRUE(a);
    ASSERT_EQ(NextDeal(*a), "0,1,0");
    a->raw().Close();
    ASSERT_TRUE(WaitUntil([&] { return link->ClientCount() == 0; }, 10000));
    // A client of whole matches is dealt none of a split match.
    auto whole = Welcomed(*tournament, port, settings.secret, "pc-w");
    ASSERT_TRUE(whole);
    EXPECT_TRUE(WaitUntil([&] { return log.Count("Wait 127.0.0.1") == 1; }, 10000));
    auto b = Welcomed(*tournament, port, settings.secret, "pc-b", "f");
    ASSERT_TRUE(b);
    ASSERT_EQ(NextDeal(*b), "0,1,1");
    auto c = Welcomed(*tournament, port, settings.secret, "pc-c", "f");
    ASSERT_TRUE(c);
    ASSERT_EQ(NextDeal(*c), "0,1,0");
    auto late = Welcomed(*tournament, port, settings.secret, "pc-a", "b0,1,0;");
    ASSERT_TRUE(late);
    late->Send(late->Seal(FrameKind::GamePairReport, GamePairReportOf(*tournament, 0, 1, 0)));
    EXPECT_TRUE(WaitUntil(
        [&] { return log.Count("Rcv 127.0.0.1: game pair 0,1,0 it held before it was cut off, taken once") == 1; },
        10000));
    const auto calledOff = c->Read();
    ASSERT_TRUE(calledOff && calledOff->kind == FrameKind::CallOff);
    EXPECT_EQ(calledOff->payload, "0,1,0");
    EXPECT_EQ(tournament->Roster[0]->GamesCount, 2);
    EXPECT_EQ(tournament->CrossTableCells()[2][1], "01 01 01");
    EXPECT_EQ(tournament->Roster[0]->Tie, 0) << "no match credited before its last game pair";
    const std::vector<std::string> merged = Standing();
    c->Send(c->Seal(FrameKind::GamePairReport, GamePairReportOf(*tournament, 0, 1, 0)));
    EXPECT_TRUE(WaitUntil(
        [&] { return log.Count("Drop 127.0.0.1: record dropped: game pair 0,1,0 is merged already") == 1; }, 10000));
    EXPECT_EQ(Standing(), merged);
    // Records of other games than the game pair's are no report of it.
    b->Send(b->Seal(FrameKind::GamePairReport, EncodeGamePairReport(1, MatchOf(*tournament, 0, 1))));
    EXPECT_TRUE(WaitUntil([&] { return log.Count("Drop 127.0.0.1: record dropped: a file") == 1; }, 10000));
    // Dropped, its game pair goes to the client that waits.
    ASSERT_EQ(NextDeal(*c), "0,1,1");
    c->Send(c->Seal(FrameKind::GamePairReport, GamePairReportOf(*tournament, 0, 1, 1)));
    const auto end = c->Read();
    EXPECT_TRUE(end && end->kind == FrameKind::End);
    EXPECT_EQ(tournament->Roster[0]->GamesCount, 4);
    EXPECT_EQ(tournament->CrossTableCells()[2][1], "02 02 01");
    EXPECT_EQ(tournament->Roster[0]->Tie, 1);
    EXPECT_TRUE(std::filesystem::exists(home.file("Test/" + MatchOf(*tournament, 0, 1, 3).files[1].first)));
}

// A client's report lists its games in results.csv with the figures (times, peak memory) it sent
// just before it; a report without them, as an organiser of an older version sends it, or after
// figures that are unreadable or of other work, lists its games as their records show them: the
// recorded move times (1 ms a stone here) and no peak memory.
TEST_F(LinkServerTest, AReportsGamesAreListedWithTheFiguresSentBeforeItOrElseAsTheirRecordsShowThem)
{
    // The server's own match lasts long enough for the client's four.
    ScopedEnv slowMoves("KORVANE_TEST_PLAN_DELAY_MS", "20");
    LinkSettings settings;
    settings.secret = "the organisers' shared secret";
    tournament->SetSettings(QuickSettings(Brains(4), 2));
    Listen(settings);
    tournament->StartTournament();
    auto client = Welcomed(*tournament, port, settings.secret, "pc-a");
    ASSERT_TRUE(client);
    const auto figuresOf = [](const std::string& work) {
        return "figures " + work + "\n1 1200 30 2048 4096\n2 0 2500 100 200\n";
    };
    const std::string fromRecords[] = { "5,4,0,0", "4,5,0,0" };
    const struct {
        const char* name;
        std::function<std::string(const std::string&)> figures; // of the dealt pair; "": none sent
        std::vector<std::string> listed; // the last four fields of games 1 and 2
        const char* fault;
    } cases[] = {
        { "its figures", figuresOf, { "1200,30,2048,4096", "0,2500,100,200" }, nullptr },
        { "an older organiser's report", [](const std::string&) { return std::string(); },
            { fromRecords[0], fromRecords[1] }, nullptr },
        { "figures of other work", [&](const std::string&) { return figuresOf("2,3,0"); },
            { fromRecords[0], fromRecords[1] }, "Figures 127.0.0.1: sent for 2,3,0 before the report of " },
        { "unreadable figures", [](const std::string& work) { return "figures " + work + "\n1 1200\n"; },
            { fromRecords[0], fromRecords[1] }, "Figures 127.0.0.1: figures line 2 is no " },
    };
    std::vector<std::pair<std::string, std::vector<std::string>>> expected;
    for (const auto& c : cases) {
        const std::string work = NextDeal(*client);
        const auto pair = ParsePairMessage(work);
        ASSERT_TRUE(pair) << c.name << ": " << work;
        if (const std::string figures = c.figures(work); !figures.empty())
            client->Send(client->Seal(FrameKind::Heartbeat, figures));
        client->Send(client->Seal(FrameKind::Report, ReportOf(*tournament, pair->first, pair->second)));
        expected.push_back({ StrFormat("%d-%d,", pair->first + 1, pair->second + 1), c.listed });
        if (c.fault) {
            EXPECT_TRUE(WaitUntil([&] { return log.Count(c.fault) == 1; }, 10000)) << c.name;
        }
    }
    // The line of game g of a pair "p-q,", once listed.
    const auto listedLine = [&](const std::string& pair, int game) {
        for (const std::string& line : TournamentFileLines("results.csv"))
            if (line.rfind(pair + std::to_string(game) + ",", 0) == 0)
                return line;
        return std::string();
    };
    ASSERT_TRUE(WaitUntil([&] { return !listedLine(expected.back().first, 2).empty(); }, 10000));
    for (std::size_t k = 0; k < expected.size(); ++k)
        for (int game = 1; game <= 2; ++game) {
            const std::string line = listedLine(expected[k].first, game);
            EXPECT_TRUE(line.ends_with("," + expected[k].second[game - 1])) << cases[k].name << ": '" << line << "'";
        }
    tournament->Stop();
}

TEST_F(LinkServerTest, TheLateResultOfAClientDroppedPastItsDeadlineIsDroppedAndTheNewHoldersCounts)
{
    LinkSettings settings;
    settings.secret = "the organisers' shared secret";
    // Long enough for the new holder to report while the late one is heard.
    settings.silenceLimitMs = 1500;
    DealOnly(2, settings);
    auto a = Welcomed(*tournament, port, settings.secret, "pc-a");
    ASSERT_TRUE(a);
    ASSERT_EQ(NextDeal(*a), "0,1");
    EXPECT_TRUE(a->raw().WaitClosed());
    EXPECT_EQ(log.Count("Drop 127.0.0.1: silent past its pair's deadline"), 1);
    auto b = Welcomed(*tournament, port, settings.secret, "pc-b");
    ASSERT_TRUE(b);
    ASSERT_EQ(NextDeal(*b), "0,1");
    const std::vector<std::string> before = Standing();
    auto late = Welcomed(*tournament, port, settings.secret, "pc-a", "B0,1;");
    ASSERT_TRUE(late);
    late->Send(late->Seal(FrameKind::Report, ReportOf(*tournament, 0, 1)));
    EXPECT_TRUE(WaitUntil(
        [&] { return log.Count("Drop 127.0.0.1: record dropped: pair 0,1 is not out with this client") == 1; }, 10000));
    EXPECT_EQ(Standing(), before);
    b->Send(b->Seal(FrameKind::Report, ReportOf(*tournament, 0, 1)));
    const auto end = b->Read();
    EXPECT_TRUE(end && end->kind == FrameKind::End);
    EXPECT_EQ(tournament->Roster[0]->GamesCount, 2);
}

TEST_F(LinkServerTest, AClientArrivingWhileThePairIsOutWaitsAndBothAreDealtTheEnd)
{
    DealOnly(2);
    RawClient client, late;
    ASSERT_TRUE(client.Connect(port));
    EXPECT_EQ(client.ReadPair(), "0,1");
    EXPECT_EQ(log.Count("Acp 127.0.0.1"), 1);
    ASSERT_TRUE(late.Connect(port));
    // The pair may still come back: the late client is kept, not sent away.
    EXPECT_EQ(late.ReadPair(1000), "");
    EXPECT_EQ(log.Count("Wait 127.0.0.1"), 1);
    PairResult r = SplitMatch(0, 1);
    client.Send(EncodePairResult(r));
    EXPECT_EQ(client.ReadPair(), "2,3");
    EXPECT_EQ(late.ReadPair(), "2,3");
}

TEST_F(LinkServerTest, AWholeReportOfTheDealtPairIsSettledMergedAndAnsweredWithTheNextPair)
{
    DealOnly(4);
    RawClient a, b;
    ASSERT_TRUE(a.Connect(port));
    EXPECT_EQ(a.ReadPair(), "0,1");
    ASSERT_TRUE(b.Connect(port));
    EXPECT_EQ(b.ReadPair(), "0,2");
    a.Send(EncodePairResult(SplitMatch(0, 1)));
    EXPECT_EQ(a.ReadPair(), "0,3");
    // Equal LoseSum: a tie to both, whatever the sender counted as match results.
    const TournamentPlayer& first = *tournament->Roster[0];
    const TournamentPlayer& second = *tournament->Roster[1];
    EXPECT_EQ(std::make_tuple(first.WinStart, first.Lose, first.Tie), std::make_tuple(0, 0, 1));
    EXPECT_EQ(std::make_tuple(second.WinStart, second.Lose, second.Tie), std::make_tuple(0, 0, 1));
    EXPECT_EQ(first.MovesCount, 10);
    EXPECT_EQ(second.MovesCount, 9);
    const TableCells cross = tournament->CrossTableCells();
    EXPECT_EQ(cross[2][1], "01 01 01");
    EXPECT_EQ(cross[1][2], "01 01 01");
    EXPECT_EQ(tournament->StartSideTableCells()[2][1], "01+00 00");
    EXPECT_EQ(log.Count("Rcv  0  1+ 0: 1  10(1.728)"), 1);
    EXPECT_EQ(log.Count("Rcv  1  1+ 0: 1   9(1.728)"), 1);
    // A second match's longest think is a maximum, not a sum.
    PairResult next = SplitMatch(0, 3);
    next.first.MaxThink = 0.000004;
    a.Send(EncodePairResult(next));
    EXPECT_EQ(a.ReadPair(), "1,2");
    EXPECT_DOUBLE_EQ(first.MaxThink, 0.00001);
    EXPECT_DOUBLE_EQ(first.ThinkTime, 0.00004);
    EXPECT_EQ(first.Tie, 2);
    // The merged pairs are saved with their cells.
    const std::string state = ReadBytes(home.file("Test/Brondel.trn"));
    EXPECT_NE(state.find("Cell1=01 01 01"), std::string::npos);
}

TEST_F(LinkServerTest, MalformedInputIsLoggedDroppedAndChangesNothing)
{
    DealOnly(4);
    const std::vector<std::string> before = Standing();
    const std::string whole = EncodePairResult(SplitMatch(0, 1));
    auto with = [](PairResult r, auto change) {
        change(r);
        return EncodePairResult(r);
    };
    const std::vector<std::pair<const char*, std::string>> cases {
        { "no bytes", "" },
        { "135 bytes", whole.substr(0, 135) },
        { "137 bytes", whole + "x" },
        { "indices out of range",
            with(SplitMatch(0, 1), [](PairResult& r) { r.firstBrainIndex = 5, r.secondBrainIndex = 6; }) },
        { "a pair not dealt to it", EncodePairResult(SplitMatch(1, 3)) },
        { "more games than a match has",
            with(SplitMatch(0, 1),
                [](PairResult& r) { r.first.GamesCount = r.second.GamesCount = 3; }) },
        { "fewer games than a match has",
            with(SplitMatch(0, 1),
                [](PairResult& r) { r.first.GamesCount = r.second.GamesCount = 1; }) },
        { "a negative count",
            with(SplitMatch(0, 1), [](PairResult& r) { r.first.MovesCount = -1; }) },
        { "counts that disagree",
            with(SplitMatch(0, 1), [](PairResult& r) { r.second.LoseSum = 0; }) },
    };
    for (const auto& [name, bytes] : cases) {
        RawClient client;
        ASSERT_TRUE(client.Connect(port)) << name;
        // Every dropped client's pair is dealt again to the next one.
        EXPECT_EQ(client.ReadPair(), "0,1") << name;
        client.Send(bytes);
        if (bytes.empty() || bytes.size() == 135)
            client.Close();
        EXPECT_TRUE(client.WaitClosed()) << name;
        EXPECT_TRUE(WaitUntil([&] { return link->ClientCount() == 0; }, 10000)) << name;
        EXPECT_EQ(Standing(), before) << name;
    }
    EXPECT_GE(log.Count("Drop 127.0.0.1"), 6);
    EXPECT_EQ(log.Count("Drop 127.0.0.1: 135 bytes of an unfinished record"), 1);
    EXPECT_EQ(log.Count("Lost 127.0.0.1"), int(cases.size()));
}

TEST_F(LinkServerTest, ASecondReportOfThePairIsDroppedAndClosesTheConnection)
{
    DealOnly(4);
    RawClient client;
    ASSERT_TRUE(client.Connect(port));
    ASSERT_EQ(client.ReadPair(), "0,1");
    const std::string record = EncodePairResult(SplitMatch(0, 1));
    client.Send(record);
    ASSERT_EQ(client.ReadPair(), "0,2");
    const std::vector<std::string> merged = Standing();
    client.Send(record);
    EXPECT_TRUE(client.WaitClosed());
    EXPECT_EQ(Standing(), merged);
    EXPECT_EQ(log.Count("Drop 127.0.0.1: record dropped: pair 0,1 is merged already"), 1);
}

TEST_F(LinkServerTest, ARecordSentByteByByteIsTakenOnceWhole)
{
    DealOnly(3);
    RawClient client;
    ASSERT_TRUE(client.Connect(port));
    ASSERT_EQ(client.ReadPair(), "0,1");
    const std::vector<std::string> before = Standing();
    const std::string record = EncodePairResult(SplitMatch(0, 1));
    for (std::size_t i = 0; i + 1 < record.size(); ++i) {
        client.Send(record.substr(i, 1));
        PumpEvents(25);
    }
    EXPECT_EQ(Standing(), before);
    EXPECT_EQ(client.socket().bytesAvailable(), 0);
    client.Send(record.substr(record.size() - 1));
    EXPECT_EQ(client.ReadPair(), "0,2");
    EXPECT_NE(Standing(), before);
    EXPECT_EQ(log.Count("Rcv  0"), 1);
}

TEST_F(LinkServerTest, TenThousandConnectionsOpenedAndDroppedChangeNothing)
{
    DealOnly(4);
    const std::vector<std::string> before = Standing();
    int accepted = 0;
    struct AcceptCounter : LinkObserver {
        int& count;
        explicit AcceptCounter(int& c)
            : count(c)
        {
        }
        void onLinkLine(const std::string& line) override { count += line.rfind("Acp ", 0) == 0; }
    } counter(accepted);
    link->AddObserver(&counter);
    // The events are taken as fast as they come: a wait that naps between looks would take minutes.
    auto Spin = [](const std::function<bool()>& done) {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        return done();
    };
    // Fewer at once than the listen backlog holds, or the kernel drops their SYNs for a second.
    constexpr int Batch = 25;
    for (int round = 0; round < 10000 / Batch; ++round) {
        std::vector<std::unique_ptr<QTcpSocket>> sockets;
        for (int i = 0; i < Batch; ++i) {
            sockets.push_back(std::make_unique<QTcpSocket>());
            sockets.back()->connectToHost("127.0.0.1", quint16(port));
        }
        ASSERT_TRUE(Spin([&] { return accepted == (round + 1) * Batch; })) << round;
        sockets.clear();
    }
    EXPECT_TRUE(Spin([&] { return link->ClientCount() == 0; }));
    link->RemoveObserver(&counter);
    EXPECT_EQ(Standing(), before);
    // The pairs those connections held are all dealt again.
    RawClient client;
    ASSERT_TRUE(client.Connect(port));
    const auto pair = ParsePairMessage(client.ReadPair());
    ASSERT_TRUE(pair);
    EXPECT_LT(pair->second, 4);
}

TEST_F(LinkServerTest, AClientSilentForLongerThanAMatchLosesItsPair)
{
    LinkSettings settings;
    settings.silenceLimitMs = 300;
    DealOnly(3, settings);
    RawClient quiet;
    ASSERT_TRUE(quiet.Connect(port));
    ASSERT_EQ(quiet.ReadPair(), "0,1");
    EXPECT_TRUE(quiet.WaitClosed());
    EXPECT_EQ(log.Count("Drop 127.0.0.1: silent past its pair's deadline"), 1);
    RawClient next;
    ASSERT_TRUE(next.Connect(port));
    EXPECT_EQ(next.ReadPair(), "0,1");
}

TEST_F(LinkServerTest, OnlyListedClientsAreLetIn)
{
    LinkSettings settings;
    settings.allowedClients = { "10.1.2.3" };
    DealOnly(3, settings);
    RawClient client;
    client.socket().connectToHost("127.0.0.1", quint16(port));
    EXPECT_TRUE(client.WaitClosed());
    EXPECT_EQ(log.Count("Refused 127.0.0.1"), 1);
    EXPECT_EQ(log.Count("Acp "), 0);
}

TEST_F(LinkServerTest, ServerPlaysItsOwnPairsDealsTheOthersAndEndsWhenTheLastReportIsIn)
{
    // The server's own games last long enough for the client to come in during its first one.
    ScopedEnv slowMoves("KORVANE_TEST_PLAN_DELAY_MS", "5");
    TournamentSettings s = QuickSettings(Brains(4), 1);
    tournament->SetSettings(s);
    Listen();
    tournament->StartTournament();
    RawClient client;
    ASSERT_TRUE(client.Connect(port));
    ASSERT_EQ(client.ReadPair(), "0,2");
    // The server deals itself the pair after the client's.
    ASSERT_TRUE(
        WaitUntil([&] { return tournament->secondBrainIndex == 3 || tournament->WaitingForPair(); }, 30000));
    EXPECT_EQ(std::make_pair(tournament->firstBrainIndex, tournament->secondBrainIndex), std::make_pair(0, 3));
    PairResult r = SplitMatch(0, 2);
    r.first = r.second = PlayerStats {};
    r.first.GamesCount = r.second.GamesCount = 1;
    client.Send(EncodePairResult(r));
    ASSERT_EQ(client.ReadPair(), "1,2");
    // The server plays (1,3) and (2,3), then waits for the client's (1,2).
    ASSERT_TRUE(WaitUntil([&] { return tournament->WaitingForPair(); }, 30000));
    EXPECT_FALSE(tournament->TournamentFinished);
    r.firstBrainIndex = 1;
    client.Send(EncodePairResult(r));
    // The server took (3,4) for itself when its own pairs ran out.
    EXPECT_EQ(client.ReadPair(), "4,5");
    EXPECT_TRUE(WaitUntil([&] { return tournament->TournamentFinished; }, 10000));
    EXPECT_EQ(tournament->CrossTableCells()[3][2], "00 00 01");
    EXPECT_EQ(tournament->GamesDone(), tournament->TotalGames());
}

TEST_F(LinkServerTest, AClientIgnoresMalformedAndOutOfRangePairs)
{
    TournamentSettings s = QuickSettings(Brains(2), 1);
    s.server = false;
    tournament->SetSettings(s);
    tournament->StartTournament();
    LinkSettings client;
    client.server = false;
    link->SetupSockets(client);
    for (const char* text : { "1", "1,", "1,x", "x,1", "", "1,2", "0,0", "1,0" })
        link->ReceivePair(text);
    PumpEvents(50);
    EXPECT_FALSE(tournament->MatchInProgress());
    EXPECT_EQ(recorder.stones.size(), 0u);
    EXPECT_EQ(log.Count("Rcv "), 8);
    EXPECT_EQ(log.lines[2], "Rcv 1,x");
    // The end of the pairs ends the client's link once.
    EXPECT_EQ(log.ended, 1);
    // A real pair is played, and its result is reported as the two "Snd" lines.
    link->ReceivePair("0,1");
    EXPECT_TRUE(WaitUntil([&] { return log.Count("Snd ") == 2; }, 30000));
    EXPECT_EQ(log.lines[log.lines.size() - 2].rfind("Snd  0 ", 0), 0u);
    EXPECT_EQ(log.lines.back().rfind("Snd  1 ", 0), 0u);
}

} // namespace
} // namespace korvane::test
