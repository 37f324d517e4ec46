// The link's frames, its agreement and the server's book of pairs, as pure units: what passes
// a MAC and what does not, what two organisers must hold alike, and what the state file keeps
// of the pairs out.

#include "net/game_figures.h"
#include "net/link_agreement.h"
#include "net/link_crypto.h"
#include "net/link_frames.h"
#include "net/link_settings.h"
#include "net/match_report.h"
#include "net/pair_ledger.h"
#include "net/record_check.h"
#include "net/reported_games.h"
#include "core/evaluator.h"
#include "platform/ini_file.h"

#include "support/test_support.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <set>

namespace korvane::test {
namespace {

// A client's and a server's channel with a session between them.
struct Session {
    explicit Session(const std::string& clientSecret = "s3cret", const std::string& serverSecret = "s3cret")
        : client(false, clientSecret)
        , server(true, serverSecret)
    {
    }
    void Start()
    {
        client.StartSession("cccccccccccccccc", "ssssssssssssssss");
        server.StartSession("cccccccccccccccc", "ssssssssssssssss");
    }
    FrameChannel client;
    FrameChannel server;
};

FrameChannel::Result OpenOne(FrameChannel& channel, std::string bytes, Frame& frame, std::string& problem)
{
    return channel.Open(bytes, frame, problem);
}

TEST(LinkFramesTest, FramesPassInOrderAndWhatIsChangedReplayedOrSealedWithAnotherSecretFails)
{
    Session s;
    Frame frame;
    std::string problem;
    std::string stream = s.client.Seal(FrameKind::Hello, "nonce and name");
    s.client.StartSession("cccccccccccccccc", "ssssssssssssssss");
    const std::string report = s.client.Seal(FrameKind::Report, "the match");
    stream += report;
    // Bytes arrive in pieces: nothing is taken before a frame is whole.
    std::string buffer = stream.substr(0, 7);
    EXPECT_EQ(s.server.Open(buffer, frame, problem), FrameChannel::Result::Incomplete);
    buffer = stream;
    ASSERT_EQ(s.server.Open(buffer, frame, problem), FrameChannel::Result::Complete) << problem;
    EXPECT_EQ(frame.kind, FrameKind::Hello);
    s.server.StartSession("cccccccccccccccc", "ssssssssssssssss");
    ASSERT_EQ(s.server.Open(buffer, frame, problem), FrameChannel::Result::Complete) << problem;
    EXPECT_EQ(frame.payload, "the match");
    EXPECT_TRUE(buffer.empty());
    // The same frame again: its sequence number is spent.
    EXPECT_EQ(OpenOne(s.server, report, frame, problem), FrameChannel::Result::Unproved);
    EXPECT_NE(problem.find("MAC"), std::string::npos);

    Session changed;
    changed.Start();
    std::string bytes = changed.client.Seal(FrameKind::Report, "4 games won");
    bytes[FrameHeaderSize] = '5';
    EXPECT_EQ(OpenOne(changed.server, bytes, frame, problem), FrameChannel::Result::Unproved);

    Session strangers("guess", "s3cret");
    EXPECT_EQ(OpenOne(strangers.server, strangers.client.Seal(FrameKind::Hello, "x"), frame, problem),
        FrameChannel::Result::Unproved);
    EXPECT_EQ(frame.payload, "x");

    // A frame of another session does not pass in this one.
    Session other;
    other.client.StartSession("dddddddddddddddd", "ssssssssssssssss");
    Session here;
    here.Start();
    EXPECT_EQ(OpenOne(here.server, other.client.Seal(FrameKind::Report, "x"), frame, problem),
        FrameChannel::Result::Unproved);
}

TEST(LinkFramesTest, AFrameOverTheSizeLimitOrOfAnUnknownKindIsRefusedFromItsHeader)
{
    FrameChannel server(true, "");
    Frame frame;
    std::string problem;
    std::string huge("\xff\xff\xff\x7f\x07", 5);
    EXPECT_EQ(server.Open(huge, frame, problem), FrameChannel::Result::Bad);
    EXPECT_NE(problem.find("over the limit"), std::string::npos);
    std::string unknown("\x00\x00\x00\x00\x63", 5);
    EXPECT_EQ(server.Open(unknown, frame, problem), FrameChannel::Result::Bad);
}

TEST(LinkAgreementTest, EachDifferenceIsNamedWithBothValues)
{
    TournamentSettings server;
    server.gamesPerPair = 4;
    TournamentSettings client = server;
    client.gamesPerPair = 2;
    client.game.memoryLimitOn = true;
    client.game.memoryLimitMB = 350;
    const LinkAgreement ours = AgreementOf(server, { "instant", "lf", "crlf" });
    const LinkAgreement theirs
        = DecodeAgreement(EncodeAgreement(AgreementOf(client, { "instant", "crlf", "lf" })));
    EXPECT_TRUE(AgreementDifferences(ours, DecodeAgreement(EncodeAgreement(ours))).empty());
    // The rules come first, named as a continue names them; the client's value first.
    const std::vector<std::string> expected { "memory limit 350 MB, server off", "games per pair 2, server 4",
        "brain 2 crlf no file, server lf no file", "brain 3 lf no file, server crlf no file" };
    EXPECT_EQ(AgreementDifferences(ours, theirs), expected);
    // A client with a field or a rule the server does not know, or without one it knows.
    LinkAgreement extra = ours;
    extra.push_back({ "board", "board", "15" });
    EXPECT_EQ(AgreementDifferences(ours, extra), std::vector<std::string> { "board 15, server none" });
    EXPECT_EQ(AgreementDifferences(extra, ours), std::vector<std::string> { "board none, server 15" });
    LinkAgreement newer = ours;
    newer.push_back({ "rule.Swap", "rule.Swap", "on" });
    EXPECT_EQ(AgreementDifferences(ours, newer), std::vector<std::string> { "rule Swap on, server none" });
    // The brain authors' rules are rules of the agreement too: a line written only when the
    // rule is on is compared with the rule off, once.
    TournamentSettings author = server;
    author.gauntlet = true;
    author.sprtOn = true;
    author.sprt.elo1 = 10;
    author.game.drawAfterStones = 60;
    author.game.reuseBrains = true;
    const std::vector<std::string> authorDifferences { "gauntlet on, server off",
        "sequential test elo0=0 elo1=10 alpha=0.05 beta=0.05, server off", "draw after 60 stones, server off",
        "brains kept between games on, server off" };
    EXPECT_EQ(AgreementDifferences(ours, AgreementOf(author, { "instant", "lf", "crlf" })), authorDifferences);
    LinkAgreement unreadable = ours;
    for (AgreementField& field : unreadable)
        if (field.key == "rule.Games")
            field.value = "many";
    ASSERT_EQ(AgreementDifferences(ours, unreadable).size(), 1u);
    EXPECT_NE(AgreementDifferences(ours, unreadable)[0].find("Games=many"), std::string::npos);
}

TEST(LinkAgreementTest, TheLeagueAndTheOpeningsFileWithItsOrderSeedAndSymmetryMustAgree)
{
    TempDir dir;
    std::ofstream(dir.file("openings.txt")) << "[9,9] [10,10]\n\n[5,5] [6,5] [7,7]\n";
    // The same openings with other line ends and a blank line less: the same file.
    std::ofstream(dir.file("copy.txt")) << "[9,9] [10,10]\r\n[5,5] [6,5] [7,7]\r\n";
    std::ofstream(dir.file("other.txt")) << "[9,9] [10,10]\n[5,5] [6,5] [8,8]\n";
    TournamentSettings server;
    server.openingsFile = { dir.file("openings.txt"), true, 42, false };
    const std::vector<std::string> brains { "instant", "lf" };
    const LinkAgreement ours = AgreementOf(server, brains);
    struct Case {
        const char* name;
        std::function<void(TournamentSettings&)> change;
        std::vector<std::string> differences;
    };
    const std::vector<Case> cases {
        { "a copy of the file", [&](TournamentSettings& s) { s.openingsFile.path = dir.file("copy.txt"); }, {} },
        { "other openings", [&](TournamentSettings& s) { s.openingsFile.path = dir.file("other.txt"); },
            { "openings file 2 openings #" } },
        { "no openings file", [](TournamentSettings& s) { s.openingsFile = {}; },
            { "openings off, server from the file", "openings file none, server 2 openings #",
                "openings order none, server random", "openings symmetry none, server off",
                "openings seed none, server 42" } },
        { "in file order", [](TournamentSettings& s) { s.openingsFile.random = false; },
            { "openings order sequential, server random", "openings seed none, server 42" } },
        { "another seed", [](TournamentSettings& s) { s.openingsFile.seed = 7; },
            { "openings seed 7, server 42" } },
        { "symmetries", [](TournamentSettings& s) { s.openingsFile.symmetry = true; },
            { "openings symmetry on, server off" } },
        { "board size", [](TournamentSettings& s) { s.game.league.boardSize = 15; },
            { "board size 15, server 20" } },
        { "rule", [](TournamentSettings& s) { s.game.league.rule = GameRule::Renju; },
            { "rule renju, server freestyle" } },
    };
    for (const Case& c : cases) {
        TournamentSettings client = server;
        c.change(client);
        const std::vector<std::string> found
            = AgreementDifferences(ours, DecodeAgreement(EncodeAgreement(AgreementOf(client, brains))));
        ASSERT_EQ(found.size(), c.differences.size()) << c.name << ": " << testing::PrintToString(found);
        for (std::size_t k = 0; k < found.size(); ++k)
            EXPECT_EQ(found[k].rfind(c.differences[k], 0), 0u) << c.name << ": " << found[k];
    }
    // A client with an openings file against a server without: named by the server's labels.
    TournamentSettings plain;
    const std::vector<std::string> found
        = AgreementDifferences(AgreementOf(plain, brains), DecodeAgreement(EncodeAgreement(ours)));
    EXPECT_NE(std::find(found.begin(), found.end(), "openings order random, server none"), found.end())
        << testing::PrintToString(found);
}

TEST(LinkSettingsTest, ASecretFileMustBeTheUsersOwnKeptFromOthersNotEmptyAndLongEnough)
{
    using std::filesystem::perms;
    struct Case {
        const char* name;
        const char* contents; // nullptr: no file
        perms mode;
        const char* problem; // nullptr: the secret is taken
    };
    const Case cases[] = {
        { "missing", nullptr, perms::owner_read, "cannot be opened" },
        { "readable by others", "0123456789abcdef0123", perms::owner_read | perms::others_read, "chmod 600" },
        { "readable by the group", "0123456789abcdef0123", perms::owner_read | perms::group_read, "chmod 600" },
        { "empty", "\n", perms::owner_read | perms::owner_write, "is empty" },
        { "short", "letmein\n", perms::owner_read, "at least 16" },
        { "sound", "0123456789abcdef0123\r\n", perms::owner_read | perms::owner_write, nullptr },
    };
    for (const Case& c : cases) {
        TempDir home;
        std::ofstream(home.file("Brondel.cfg")) << "[General]\nLinkSecret=link.secret\n";
        if (c.contents) {
            std::ofstream(home.file("link.secret")) << c.contents;
            std::filesystem::permissions(home.file("link.secret"), c.mode);
        }
        std::string error;
        const LinkSettings settings = LoadLinkSettings(home.path(), {}, error);
        if (!c.problem) {
            EXPECT_EQ(error, "") << c.name;
            EXPECT_EQ(settings.secret, "0123456789abcdef0123") << c.name;
            continue;
        }
        EXPECT_NE(error.find(c.problem), std::string::npos) << c.name << ": " << error;
        EXPECT_NE(error.find("LinkSecret in Brondel.cfg"), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(settings.secret, "") << c.name;
        if (c.contents && *c.contents > ' ') {
            EXPECT_EQ(error.find(c.contents), std::string::npos) << c.name << ": the secret is in the message";
        }
    }
}

TEST(PairLedgerTest, ThePairsOutAreSavedAndAfterALoadDealtAgainWithTheirHolderTakenOnce)
{
    PairLedger ledger;
    ledger.Reset(4);
    ledger.Deal({ 0, 1 }, PairLedger::OwnHolder, "server");
    ledger.Deal(*ledger.NextFree(), 7, "pc-a:/t");
    ledger.Deal(*ledger.NextFree(), 8, "pc-b:/t");
    ASSERT_TRUE(ledger.TakeReport({ 0, 2 }, 7));
    EXPECT_FALSE(ledger.TakeReport({ 0, 2 }, 7));
    EXPECT_FALSE(ledger.TakeReport({ 0, 3 }, 7));
    IniFile state("unused");
    ledger.Save(state);
    EXPECT_EQ(state.ReadString("Link", "Done", ""), "0,2");
    EXPECT_EQ(state.ReadString("Link", "Out0_3", ""), "pc-b:/t");
    EXPECT_FALSE(state.ValueExists("Link", "Out0_1"));

    PairLedger loaded;
    ASSERT_TRUE(loaded.Load(state, 4));
    EXPECT_TRUE(loaded.IsDone({ 0, 2 }));
    // The pair out comes after the free ones; the old holder's late result is taken once, and
    // only from it, whenever it comes: its deadline went with the server.
    EXPECT_EQ(loaded.LateResultProblem({ 0, 3 }, "pc-a:/t", 0), "not out with this client");
    EXPECT_EQ(loaded.NextFree(), PairLedger::Work(0, 1));
    for (PairLedger::Work pair : { PairLedger::Work(0, 1), { 1, 2 }, { 1, 3 }, { 2, 3 } })
        loaded.Deal(pair, 10, "pc-d:/t");
    EXPECT_EQ(loaded.NextFree(), PairLedger::Work(0, 3));
    loaded.Deal({ 0, 3 }, 9, "pc-c:/t");
    EXPECT_EQ(loaded.LateResultProblem({ 0, 3 }, "pc-b:/t", 1e9), "");
    loaded.MarkDone({ 0, 3 });
    EXPECT_EQ(loaded.LateResultProblem({ 0, 3 }, "pc-b:/t", 0), "merged already");
    EXPECT_FALSE(loaded.TakeReport({ 0, 3 }, 9));
    EXPECT_FALSE(loaded.AllDone());

    // A former holder back with its match still going takes its pair back, while nobody else
    // has it; its report then counts as any holder's.
    PairLedger back;
    ASSERT_TRUE(back.Load(state, 4));
    EXPECT_FALSE(back.TakeBack({ 0, 3 }, 5, "pc-a:/t"));
    EXPECT_FALSE(back.TakeBack({ 0, 2 }, 5, "pc-a:/t"));
    EXPECT_TRUE(back.TakeBack({ 0, 3 }, 5, "pc-b:/t"));
    EXPECT_FALSE(back.TakeBack({ 0, 3 }, 6, "pc-b:/t"));
    EXPECT_NE(back.NextFree(), PairLedger::Work(0, 3));
    EXPECT_EQ(back.LateResultProblem({ 0, 3 }, "pc-b:/t", 0), "not out with this client");
    EXPECT_TRUE(back.TakeReport({ 0, 3 }, 5));
    PairLedger taken;
    ASSERT_TRUE(taken.Load(state, 4));
    taken.Deal({ 0, 3 }, 9, "pc-c:/t");
    EXPECT_FALSE(taken.TakeBack({ 0, 3 }, 5, "pc-b:/t"));
    IniFile none("unused");
    EXPECT_FALSE(loaded.Load(none, 4));
}

TEST(PairLedgerTest, ADroppedHoldersPairIsDealtAgainBeforeTheFreeOnesAndAPairTheServerTookIsNotTakenFromAFormerHolder)
{
    PairLedger ledger;
    ledger.Reset(3);
    ledger.Deal({ 0, 1 }, 3, "a");
    ledger.Deal({ 0, 2 }, 4, "b");
    ledger.Release(4);
    EXPECT_EQ(ledger.NextFree(), PairLedger::Work(0, 2));
    EXPECT_TRUE(ledger.OutWithOthers());

    IniFile state("unused");
    ledger.Save(state);
    PairLedger loaded;
    loaded.Load(state, 3);
    loaded.Deal({ 0, 1 }, PairLedger::OwnHolder, "server");
    EXPECT_EQ(loaded.LateResultProblem({ 0, 1 }, "a", 0), "played by the server itself");
}

TEST(PairLedgerTest, ACutOffHoldersPairIsDealtAfterTheFreeOnesAndItsResultTakenUntilItsDeadline)
{
    PairLedger ledger;
    ledger.Reset(4);
    ledger.Deal({ 0, 1 }, 3, "a", 10.0);
    ledger.Deal({ 0, 2 }, 4, "b", 10.0);
    ledger.Release(3, true);
    ledger.Release(4, false);
    EXPECT_TRUE(ledger.OutWithOthers());
    // The dropped holder's pair first, then the free ones, the cut-off holder's last.
    std::vector<PairLedger::Work> order;
    while (const auto pair = ledger.NextFree()) {
        order.push_back(*pair);
        ledger.Deal(*pair, 5, "c");
    }
    const std::vector<PairLedger::Work> expected { { 0, 2 }, { 0, 3 }, { 1, 2 }, { 1, 3 }, { 2, 3 }, { 0, 1 } };
    EXPECT_EQ(order, expected);
    // Dealt again, its late result is still taken before its deadline, and only from it.
    EXPECT_EQ(ledger.HolderOf({ 0, 1 }), 5);
    EXPECT_EQ(ledger.LateResultProblem({ 0, 1 }, "a", 9.0), "");
    EXPECT_EQ(ledger.LateResultProblem({ 0, 1 }, "a", 10.5), "past its deadline");
    EXPECT_EQ(ledger.LateResultProblem({ 0, 2 }, "b", 9.0), "not out with this client");
    EXPECT_FALSE(ledger.TakeBack({ 0, 1 }, 6, "a"));

    // Back before it was dealt again, it takes its pair back with its deadline.
    PairLedger back;
    back.Reset(3);
    back.Deal({ 0, 1 }, 3, "a", 10.0);
    back.Release(3, true);
    EXPECT_FALSE(back.TakeBack({ 0, 1 }, 6, "b"));
    EXPECT_TRUE(back.TakeBack({ 0, 1 }, 6, "a"));
    EXPECT_TRUE(back.Holds({ 0, 1 }, 6));
    EXPECT_EQ(back.DueOf({ 0, 1 }), 10.0);
}

// Whole matches and game pairs done, a closed match and work out, as the words of the state file
// that a later load reads back the same.
TEST(PairLedgerTest, TheWorkDoneClosedAndOutIsSavedAsWordsALoadReadsBackTheSame)
{
    PairLedger ledger;
    ledger.Reset(12, false, 120);
    for (PairLedger::Work work : { PairLedger::Work(0, 1), { 2, 11, 0 }, { 2, 11, 107 } })
        ledger.MarkDone(work);
    ledger.CloseMatch({ 3, 4 });
    ledger.Deal({ 2, 11, 5 }, 7, "pc-a:/t");
    IniFile state("unused");
    ledger.Save(state);
    EXPECT_EQ(state.ReadString("Link", "Done", ""), "0,1 2,11,0 2,11,107");
    EXPECT_EQ(state.ReadString("Link", "Closed", ""), "3,4");
    EXPECT_EQ(state.ReadString("Link", "Out2_11_5", ""), "pc-a:/t");

    PairLedger loaded;
    ASSERT_TRUE(loaded.Load(state, 12, false, 120));
    EXPECT_TRUE(loaded.IsDone({ 2, 11, 107 }));
    IniFile again("unused");
    loaded.Save(again);
    for (const char* key : { "Done", "Closed", "Out2_11_5" })
        EXPECT_EQ(again.ReadString("Link", key, ""), state.ReadString("Link", key, "")) << key;
}

// Three brains, matches of two game pairs: (0, 1) complete, (0, 2) half in with its other game
// pair out, (1, 2) not begun.
PairLedger HalfPlayedLedger()
{
    PairLedger ledger;
    ledger.Reset(3, false, 2);
    for (PairLedger::Work work : { PairLedger::Work(0, 1, 0), { 0, 1, 1 }, { 0, 2, 0 } })
        ledger.MarkDone(work);
    ledger.Deal({ 0, 2, 1 }, 7, "pc-a:/t");
    return ledger;
}

TEST(PairLedgerTest, AnotherGamesCountDealsTheGamePairsItAddsAndLeavesThoseBeyondIt)
{
    // More games: the complete match stays as it was played, the others get their new game pairs.
    PairLedger more = HalfPlayedLedger();
    EXPECT_TRUE(more.Resize(4).empty());
    EXPECT_TRUE(more.MatchDone({ 0, 1 }));
    EXPECT_EQ(more.LateResultProblem({ 0, 1, 2 }, "pc-a:/t", 0), "of a match decided already");
    std::set<PairLedger::Work> dealt;
    while (const auto work = more.NextFree(true)) {
        dealt.insert(*work);
        more.Deal(*work, 8, "pc-b:/t");
    }
    const std::set<PairLedger::Work> added { { 0, 2, 2 }, { 0, 2, 3 }, { 1, 2, 0 }, { 1, 2, 1 }, { 1, 2, 2 }, { 1, 2, 3 } };
    EXPECT_EQ(dealt, added);
    EXPECT_TRUE(more.Holds({ 0, 2, 1 }, 7));
    IniFile state("unused");
    more.Save(state);
    PairLedger loaded;
    ASSERT_TRUE(loaded.Load(state, 3, false, 4));
    EXPECT_TRUE(loaded.MatchDone({ 0, 1 }));
    EXPECT_FALSE(loaded.MatchDone({ 0, 2 }));

    // Fewer: the half played match is complete with its first game pair, the one out beyond is
    // no longer out, and nothing beyond is dealt.
    PairLedger fewer = HalfPlayedLedger();
    const std::vector<PairLedger::Pair> completed { { 0, 2 } };
    EXPECT_EQ(fewer.Resize(1), completed);
    EXPECT_FALSE(fewer.HoldsAny(7));
    EXPECT_EQ(fewer.NextFree(true), PairLedger::Work(1, 2, 0));
    fewer.Deal({ 1, 2, 0 }, 8, "pc-b:/t");
    EXPECT_EQ(fewer.NextFree(true), std::nullopt);
    EXPECT_TRUE(fewer.TakeReport({ 1, 2, 0 }, 8));
    EXPECT_TRUE(fewer.AllDone());
    EXPECT_TRUE(HalfPlayedLedger().Resize(2).empty()) << "the same count changes nothing";
}

TEST(MatchReportTest, OnlyTheRecordsOfTheMatchUnderTheirOwnNamesPass)
{
    MatchReport report;
    report.result.firstBrainIndex = 0;
    report.result.secondBrainIndex = 2;
    report.result.first.GamesCount = report.result.second.GamesCount = 2;
    const std::vector<std::string> names = MatchRecordNames(0, 2, "pbrain-a", "pbrain-b", 2);
    ASSERT_EQ(names.size(), 2u);
    for (const std::string& name : names)
        report.files.emplace_back(name, "pbrain-a\r\npbrain-b\r\n7,7 12\r\n");
    report.files.emplace_back(names[1] + ".log", "dialogue");
    std::string problem;
    const auto decoded = DecodeMatchReport(EncodeMatchReport(report), problem);
    ASSERT_TRUE(decoded) << problem;
    EXPECT_EQ(decoded->files, report.files);
    EXPECT_EQ(MatchFilesProblem(*decoded, "pbrain-a", "pbrain-b"), "");

    auto with = [&](auto change) {
        MatchReport changed = report;
        change(changed);
        return MatchFilesProblem(changed, "pbrain-a", "pbrain-b");
    };
    EXPECT_NE(with([](MatchReport& r) { r.files[0].first = "../../.bashrc"; }), "");
    EXPECT_NE(with([](MatchReport& r) { r.files.erase(r.files.begin()); }), "");
    EXPECT_NE(with([](MatchReport& r) { r.files[0].second = "pbrain-x\r\npbrain-b\r\n"; }), "");
    EXPECT_NE(with([](MatchReport& r) { r.files.push_back(r.files[0]); }), "");
    EXPECT_FALSE(DecodeMatchReport(EncodeMatchReport(report).substr(0, 150), problem));
    EXPECT_FALSE(DecodeMatchReport(EncodeMatchReport(report) + "x", problem));
}

// A record of brains "a" and "b" with these stones, black first.
std::string RecordOf(const std::vector<std::string>& moves)
{
    std::string bytes = "pbrain-a\r\npbrain-b\r\n";
    for (const std::string& move : moves)
        bytes += move + ",15\r\n";
    return bytes;
}

// Black's five along the first row, white's four below it: nine stones.
const std::vector<std::string> BlackFive { "0,0", "0,1", "1,0", "1,1", "2,0", "2,1", "3,0", "3,1", "4,0" };

TEST(MatchReportTest, ARecordReplaysByTheTournamentsBoardAndRuleOrSaysWhyNot)
{
    BuildPatternTables();
    const GameJudging freestyle;
    const GameJudging standard { League { 20, GameRule::Standard }, false };
    const GameJudging renju { League { 15, GameRule::Renju }, false };
    const GameJudging drawAfterTen { League {}, false, 10 };
    // Black's four along the first row, white's below it, then two stones elsewhere: ten, no five.
    const std::vector<std::string> tenStones { "0,0", "0,1", "1,0", "1,1", "2,0", "2,1", "3,0", "3,1", "9,9", "9,10" };
    // Black's stones at 0, 1, 2, 4, 5 of the first row, then 3: six in a row.
    const std::vector<std::string> six { "0,0", "0,5", "1,0", "1,5", "2,0", "2,5", "4,0", "3,5", "5,0", "5,5", "3,0" };
    // Black's open threes across and down, made at once by the last stone.
    const std::vector<std::string> doubleThree { "5,7", "0,0", "6,7", "0,2", "7,5", "0,4", "7,6", "0,6", "7,7" };
    const std::vector<std::string> whiteDoubleThree { "14,14", "5,7", "0,0", "6,7", "0,2", "7,5", "0,4", "7,6", "0,6", "7,7" };
    struct Case {
        const char* name;
        GameJudging judging;
        int startingSide;
        std::vector<std::string> moves;
        int winner;
        bool fault;
        const char* problem; // nullptr: the record replays
    };
    auto cut = [](std::vector<std::string> moves, std::size_t n) {
        moves.resize(n);
        return moves;
    };
    auto plus = [](std::vector<std::string> moves, const std::string& move) {
        moves.push_back(move);
        return moves;
    };
    const Case cases[] = {
        { "a five of side 1", freestyle, 1, BlackFive, 1, false, nullptr },
        { "a five of side 2, which started", freestyle, 2, BlackFive, 2, false, nullptr },
        { "cut short: the side to move lost by a fault", freestyle, 1, cut(BlackFive, 4), 2, true, nullptr },
        { "no moves at all", freestyle, 2, {}, 1, true, nullptr },
        { "a taken point", freestyle, 1, { "0,0", "0,0" }, 0, false, "move 2: [0,0] is on a taken point" },
        { "off the board", freestyle, 1, { "0,0", "20,3" }, 0, false, "move 2: [20,3] is off the board" },
        { "off a smaller board", renju, 1, { "15,0" }, 0, false, "move 1: [15,0] is off the board" },
        { "a stone after the five", freestyle, 1, plus(BlackFive, "9,9"), 0, false,
            "move 10 comes after the end of the game" },
        { "a line that is no move", freestyle, 1, { "0,0", "pass" }, 0, false, "line 4 'pass,15' is no move" },
        { "six in a row wins freestyle", freestyle, 1, six, 1, false, nullptr },
        { "six in a row is no five of the standard rule", standard, 1, six, 1, true, nullptr },
        { "a double three of black under renju", renju, 1, doubleThree, 0, false, "forbidden for black (double three)" },
        { "the same stones of white under renju", renju, 1, whiteDoubleThree, 2, true, nullptr },
        { "drawn by stones", drawAfterTen, 1, tenStones, 0, false, nullptr },
        { "ten stones without a draw by stones: cut short", freestyle, 1, tenStones, 2, true, nullptr },
        { "a stone after the draw by stones", drawAfterTen, 1, plus(tenStones, "15,15"), 0, false,
            "move 11 comes after the end of the game" },
    };
    for (const Case& c : cases) {
        std::string problem;
        const auto game = ReplayRecordBytes(RecordOf(c.moves), c.judging, c.startingSide, problem);
        if (c.problem) {
            EXPECT_FALSE(game) << c.name;
            EXPECT_NE(problem.find(c.problem), std::string::npos) << c.name << ": " << problem;
            continue;
        }
        ASSERT_TRUE(game) << c.name << ": " << problem;
        EXPECT_EQ(game->winner, c.winner) << c.name;
        EXPECT_EQ(game->fault, c.fault) << c.name;
        EXPECT_EQ(game->moves, int(c.moves.size())) << c.name;
    }
}

TEST(MatchReportTest, TheRecordsOfAMatchMustAddUpToItsResult)
{
    BuildPatternTables();
    // Game 1: side 1 starts and makes five; game 2: side 2 starts and side 1 errs at its fourth
    // stone, so side 2 wins as the starting side.
    MatchReport report;
    report.result.firstBrainIndex = 0;
    report.result.secondBrainIndex = 2;
    const std::vector<std::string> names = MatchRecordNames(0, 2, "pbrain-a", "pbrain-b", 2);
    report.files = { { names[0], RecordOf(BlackFive) }, { names[1], RecordOf(std::vector(BlackFive.begin(), BlackFive.begin() + 7)) } };
    PlayerStats& first = report.result.first;
    PlayerStats& second = report.result.second;
    first.GamesCount = second.GamesCount = 2;
    first.WinStartSum = 1;
    first.LoseSum = 1;
    first.ErrCount = 1;
    first.MovesCount = 5 + 3;
    second.WinStartSum = 1;
    second.LoseSum = 1;
    second.MovesCount = 4 + 4;
    EXPECT_EQ(MatchRecordsProblem(report, "pbrain-a", "pbrain-b", {}), "");
    // A time-out counts as the fault it is.
    std::swap(first.ErrCount, first.TOCOunt);
    EXPECT_EQ(MatchRecordsProblem(report, "pbrain-a", "pbrain-b", {}), "");

    auto with = [&](auto change) {
        MatchReport changed = report;
        change(changed);
        return MatchRecordsProblem(changed, "pbrain-a", "pbrain-b", {});
    };
    EXPECT_EQ(with([](MatchReport& r) { r.result.first.MovesCount = 9; }),
        "the records show brain 0 won 1+0, lost 1, 8 moves, 1 faults; the result says won 1+0, lost 1, 9 moves, "
        "1 faults");
    EXPECT_EQ(with([](MatchReport& r) { r.result.second.TOCOunt = 1; }).rfind("the records show brain 2 ", 0), 0u);
    EXPECT_EQ(with([](MatchReport& r) { r.files[1].second += "9,9,1\r\n"; }).rfind("the records show brain 0 ", 0), 0u);
    EXPECT_EQ(with([](MatchReport& r) { r.files[0].second += "9,9,1\r\n"; }),
        "the record '" + names[0] + "' does not replay: move 10 comes after the end of the game");
    // On a 15 x 15 board by renju the same stones are the same games.
    EXPECT_EQ(MatchRecordsProblem(report, "pbrain-a", "pbrain-b", { League { 15, GameRule::Renju }, false }), "");
    // Each record begins with the opening its game was given.
    const MatchOpenings openings { { { 0, 0 }, { 0, 1 } }, { { 0, 0 }, { 0, 1 }, { 1, 0 } } };
    EXPECT_EQ(MatchRecordsProblem(report, "pbrain-a", "pbrain-b", {}, openings), "");
    const MatchOpenings others { { { 0, 0 }, { 0, 1 } }, { { 0, 0 }, { 5, 5 } } };
    EXPECT_EQ(MatchRecordsProblem(report, "pbrain-a", "pbrain-b", {}, others),
        "the record '" + names[1] + "': it does not begin with its opening: stone 2 of the opening is [5,5]");
}

// What results.csv lists of a client's game pair 1 (games 3 and 4): game 3 side 1 starts and
// makes five; in game 4 side 2 starts and side 1 lost at its fourth stone, by a fault its counts
// and its dialogue tell.
TEST(MatchReportTest, AReportsGamesAreReadBackFromTheirRecordsCountsAndDialogues)
{
    BuildPatternTables();
    MatchReport report;
    report.result.firstBrainIndex = 0;
    report.result.secondBrainIndex = 2;
    const std::vector<std::string> names = MatchRecordNames(0, 2, "pbrain-a", "pbrain-b", 2, 3);
    const std::string reason = "no answer within 2000 ms (move limit 1000 ms + tolerance 1000 ms)";
    report.files = { { names[0], RecordOf(BlackFive) },
        { names[1], RecordOf(std::vector(BlackFive.begin(), BlackFive.begin() + 7)) },
        { names[1] + DialogueSuffix, "       3 ms  [2] pbrain-b > BEGIN\n    2012 ms  [1] pbrain-a = lost: " + reason + "\n" } };
    PlayerStats& first = report.result.first;
    first.GamesCount = report.result.second.GamesCount = 2;
    first.TOCOunt = 1;

    const std::vector<ReportedGame> games = ReportedGames(report, "pbrain-a", "pbrain-b", {}, 3);
    ASSERT_EQ(games.size(), 2u);
    const GameOutcome& five = games[0].outcome;
    EXPECT_EQ(games[0].game, 3);
    EXPECT_EQ(five.kind, GameOutcome::Kind::Five);
    EXPECT_EQ(five.winner, 1);
    EXPECT_EQ(five.moves, 9);
    EXPECT_EQ(five.lossReason, "");
    // Every recorded stone took 15 ms: five of side 1, four of side 2.
    EXPECT_NEAR(five.sides[1].thinkTime * 86400000.0, 75, 1e-6);
    EXPECT_NEAR(five.sides[2].thinkTime * 86400000.0, 60, 1e-6);
    EXPECT_EQ(games[0].stones.size(), 9u);

    const GameOutcome& fault = games[1].outcome;
    EXPECT_EQ(games[1].game, 4);
    EXPECT_EQ(fault.kind, GameOutcome::Kind::Timeout);
    EXPECT_EQ(fault.winner, 2);
    EXPECT_EQ(fault.mover, 1);
    EXPECT_EQ(fault.moves, 7);
    EXPECT_EQ(fault.lossReason, reason);
    // The counts say an error when the brain had no time-out, whatever the reason's words.
    std::swap(first.TOCOunt, first.ErrCount);
    EXPECT_EQ(ReportedGames(report, "pbrain-a", "pbrain-b", {}, 3)[1].outcome.kind, GameOutcome::Kind::Error);
    // A result without records (the old protocol's) has no games to list.
    report.files.clear();
    EXPECT_TRUE(ReportedGames(report, "pbrain-a", "pbrain-b", {}, 3).empty());
}

// The figures a client measured replace the times its records give, and bring the peak memory,
// of the games they name; the others keep their records' times without memory.
TEST(MatchReportTest, AClientsFiguresGiveTheTimesAndPeakMemoryOfTheGamesTheyName)
{
    std::vector<ReportedGame> games(2);
    games[0].game = 3;
    games[1].game = 4;
    games[0].outcome.sides[1].thinkTime = games[1].outcome.sides[1].thinkTime = 75 / 86400000.0;
    // Game 4's side 1 timed out on its last move: 2012 ms its record cannot show.
    GameFigures figures;
    figures.thinkMs[1] = 2012 + 75;
    figures.thinkMs[2] = 60;
    figures.peakMemoryKB[1] = 3520;
    figures.peakMemoryKB[2] = 4096;
    ApplyFigures(games, { { 4, figures } });
    EXPECT_EQ(FiguresOf(games[1].outcome), figures);
    EXPECT_EQ(WholeMs(games[1].outcome.totalThinkTime), 2012 + 75 + 60);
    EXPECT_EQ(WholeMs(games[0].outcome.sides[1].thinkTime), 75);
    EXPECT_EQ(games[0].outcome.sides[1].peakMemoryKB, 0u);
}

TEST(MatchReportTest, FiguresPassTheWireWholeAndAnythingElseIsRefusedWithItsLine)
{
    WorkFigures figures { { 0, 2, 1 }, {} };
    figures.games[3].thinkMs[1] = 4294967296LL * 3;
    figures.games[3].peakMemoryKB[2] = 4294967295u;
    figures.games[4].thinkMs[2] = 17;
    const std::string text = EncodeWorkFigures(figures);
    EXPECT_EQ(text, "figures 0,2,1\n3 12884901888 0 0 4294967295\n4 0 17 0 0\n");
    std::string problem;
    EXPECT_EQ(DecodeWorkFigures(text, problem), figures);
    EXPECT_EQ(DecodeWorkFigures("figures 0,2\n", problem), (WorkFigures { { 0, 2 }, {} }));
    const struct {
        const char* text;
        const char* problem;
    } bad[] = {
        { "", "no figures line" },
        { "figures 0,2", "no figures line" },
        { "figures x\n", "no figures line" },
        { "numbers 0,2\n3 1 1 1 1\n", "no figures line" },
        { "figures 0,2\n3 1 1 1\n", "figures line 2 is no" },
        { "figures 0,2\n3 1 1 1 1", "figures line 2 is no" },
        { "figures 0,2\n3 1 1 1 1\n0 1 1 1 1\n", "figures line 3 is no" },
        { "figures 0,2\n3 1 1 1 1\n3 2 2 2 2\n", "figures line 3 is no" },
        { "figures 0,2\n3 -1 1 1 1\n", "figures line 2 is no" },
        { "figures 0,2\n3 1 1 4294967296 1\n", "figures line 2 is no" },
        { "figures 0,2\n3 1  1 1 1\n", "figures line 2 is no" },
        { "figures 0,2\n3 1 1 1 1x\n", "figures line 2 is no" },
    };
    for (const auto& c : bad) {
        problem.clear();
        EXPECT_FALSE(DecodeWorkFigures(c.text, problem)) << c.text;
        EXPECT_NE(problem.find(c.problem), std::string::npos) << c.text << ": " << problem;
    }
}

TEST(LinkCryptoTest, TheMacIsHmacSha256)
{
    // RFC 4231, test case 2.
    EXPECT_EQ(HexText(Hmac("Jefe", "what do ya want for nothing?")),
        "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
}

} // namespace
} // namespace korvane::test
