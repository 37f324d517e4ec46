/*
 * Checks the order of play a CupTest tournament follows: the pairs of a round robin, which side
 * starts each game, and how pairs are dealt to clients. It also checks how the typed brain list
 * becomes the roster, and how a finished match is credited from a hand-written state file or after
 * a save and load. Games are played by the test brains through the fixture, which records each
 * game, stone and event in plays and recorder for the checks.
 */
#include "core/text_util.h"
#include "cup_fixture.h"
#include "platform/ini_file.h"
#include "platform/text_file.h"

#include <algorithm>
#include <tuple>

namespace korvane::test {
namespace {

using ScheduleTest = CupTest;

// n copies of one command, so brains are told apart only by their place in the roster.
std::vector<std::string> Instants(int n)
{
    return std::vector<std::string>(n, "pbrain-test-instant");
}

TEST_F(ScheduleTest, RoundRobinsPlayEveryPairInOrderWithAlternatingStarts)
{
    // Pairs for 2, 3 and 5 brains are 1, 3 and 10, so 3, 6 and 40 games are played.
    for (auto [n, games] : { std::pair { 2, 3 }, { 3, 2 }, { 5, 4 } }) {
        SCOPED_TRACE(n);
        plays.games.clear();
        ASSERT_TRUE(PlayTournament(Instants(n), games, 60000));
        const int matches = n * (n - 1) / 2;
        ASSERT_EQ(int(plays.games.size()), matches * games);
        std::vector<std::pair<int, int>> pairs;
        for (const PlayedGame& game : plays.games) {
            // Games of one match come one after another, so each change of pair marks a new match
            // in the order played.
            if (pairs.empty() || pairs.back() != std::pair { game.first, game.second })
                pairs.emplace_back(game.first, game.second);
            // Game k of a match (k games finished before it) is started by side 1 when k is even.
            EXPECT_EQ(game.StartingSide(), game.gameInMatch % 2 == 0 ? 1 : 2)
                << "game " << game.gameInMatch;
        }
        // Every pair i < j, in lexicographic order.
        std::vector<std::pair<int, int>> expected;
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j)
                expected.emplace_back(i, j);
        EXPECT_EQ(pairs, expected);
        EXPECT_EQ(plays.lastTotal, games * matches);
        EXPECT_EQ(plays.lastPlayed, games * matches);
        int gamesCounted = 0;
        for (const auto& record : tournament->Roster) {
            // Each brain's n - 1 matches are counted once among WinStart, Lose and Tie.
            EXPECT_EQ(record->WinStart + record->Lose + record->Tie, n - 1) << record->Name;
            gamesCounted += record->GamesCount;
        }
        // Every game is counted for both of its players.
        EXPECT_EQ(gamesCounted, 2 * games * matches);
        EXPECT_TRUE(recorder.tournamentFinished);
        // rfind from position 0 is a starts-with check on the last line of the log.
        EXPECT_EQ(TournamentFileLines("Brondel.err").back().rfind("KONEC TURNAJE ", 0), 0u);
    }
}

TEST_F(ScheduleTest, AMatchAfterAFinishedTournamentPlaysAllItsGames)
{
    // A one-game tournament between two brains, whose tables are kept for the comparison below.
    ASSERT_TRUE(PlayTournament(Instants(2), 1));
    const TableCells cross = tournament->CrossTableCells();
    plays.games.clear();
    TournamentSettings settings = QuickSettings(Instants(2), 3);
    tournament->SetSettings(settings);
    // Three games between two named brains, outside the roster.
    tournament->StartMatch("pbrain-test-instant", "pbrain-test-random");
    ASSERT_TRUE(WaitUntil([&] { return recorder.matchEnded; }, 30000)) << "the match stopped after its first game";
    EXPECT_EQ(plays.games.size(), 3u);
    EXPECT_EQ(tournament->CrossTableCells(), cross) << "a match outside the tournament leaves its tables alone";
}

TEST_F(ScheduleTest, DealNextPairHandsOutThePairsAfterTheOnePlayed)
{
    for (const char* name : { "a", "b", "c", "d" })
        tournament->Roster.push_back(std::make_unique<TournamentPlayer>(name));
    // A server deals while it plays (0, 1) itself: that pair counts as dealt.
    std::vector<std::pair<int, int>> dealt;
    // The cursor starts at (0, 1), so the first pair dealt is the one after it. Each call moves
    // the second index on, and when it passes the last brain the first index steps up and the
    // second follows it. After (2, 3) the next pair is (3, 4), whose second index lies past the
    // four-brain roster.
    for (int i = 0; i < 6; ++i) {
        tournament->DealNextPair();
        dealt.emplace_back(tournament->dealFirstIndex, tournament->dealSecondIndex);
    }
    EXPECT_EQ(dealt,
        (std::vector<std::pair<int, int>> {
            { 0, 2 }, { 0, 3 }, { 1, 2 }, { 1, 3 }, { 2, 3 }, { 3, 4 } }))
        << "past the last pair the first index runs off the roster";

    // A pair played beyond the cursor moves the cursor past it.
    tournament->firstBrainIndex = 1;
    // This brain is playing (1, 2) while the cursor still stands at (0, 2), which comes before it.
    tournament->secondBrainIndex = 2;
    tournament->dealFirstIndex = 0;
    tournament->dealSecondIndex = 2;
    tournament->DealNextPair();
    // The next pair dealt is the one after (1, 2), not the one after (0, 2).
    EXPECT_EQ(std::pair(tournament->dealFirstIndex, tournament->dealSecondIndex), std::pair(1, 3));
}

TEST_F(ScheduleTest, BlankLinesAreDroppedButThreeSpacesAreABrain)
{
    // The empty line and the lines of one and two spaces are dropped. The line of three spaces is
    // kept as a brain.
    tournament->SetSettings(
        QuickSettings({ "pbrain-test-instant", "", " ", "  ", "   ", "pbrain-test-instant" }, 1));
    tournament->StartTournament();
    ASSERT_EQ(tournament->Roster.size(), 3u);
    EXPECT_EQ(tournament->Roster[1]->Name, "   ");
    EXPECT_EQ(plays.roster,
        (std::vector<std::string> { "pbrain-test-instant", "   ", "pbrain-test-instant" }));
    EXPECT_EQ(tournament->Settings().brains, plays.roster);
    const TableCells cross = tournament->CrossTableCells();
    ASSERT_EQ(cross.size(), 4u);
    // Ten rows: the header, three brains and six summary rows.
    EXPECT_EQ(cross[0].size(), 10u);
    ASSERT_TRUE(WaitForEnd());
    // The space brain plays two matches of one game each and fails both by error.
    EXPECT_EQ(tournament->Roster[1]->ErrCount, 2) << "a brain that cannot start loses its games";
}

TEST_F(ScheduleTest, RandomOrderShufflesTheListBeforeBlankLinesGo)
{
    std::vector<std::string> brains;
    for (int i = 0; i < 8; ++i)
        brains.push_back("pbrain-test-instant " + std::to_string(i));
    std::vector<std::string> typed = brains;
    // A blank line and a one-space line are both dropped, so the roster still has eight brains.
    typed.insert(typed.begin() + 3, "");
    typed.push_back(" ");
    TournamentSettings s = QuickSettings(typed, 1);
    s.randomOrder = true;
    // A client: the roster is built, nothing is played.
    s.server = false;
    tournament->SetSettings(s);
    // Seeding the game's random generator fixes the shuffle for this test.
    game->Random().seed(7);
    tournament->StartTournament();

    std::vector<std::string> shuffled = plays.roster;
    EXPECT_NE(shuffled, brains);
    ASSERT_EQ(tournament->Roster.size(), brains.size());
    for (std::size_t i = 0; i < shuffled.size(); ++i)
        EXPECT_EQ(tournament->Roster[i]->Name, shuffled[i]);
    // Sorted back, the roster holds exactly the eight typed brains.
    std::sort(shuffled.begin(), shuffled.end());
    EXPECT_EQ(shuffled, brains);
}

// A match is credited on its game wins alone. The state below is what a crash leaves right
// after the last game of a match ended: Continue credits the match, unless the file says it
// was credited already.
TEST_F(ScheduleTest, MatchCreditCountsGameWinsOnlyAndOnlyOnce)
{
    struct Case {
        const char* name;
        int w1P1, w1P2, w2P1, w2P2;
        bool credited;
        int firstWinStart, firstLose, firstTie, secondWinStart, secondLose, secondTie;
    };
    for (const Case& c : {
             // The first brain's wins are 1P1Win + 1P2Win and the second's are 2P1Win + 2P2Win.
             // Here that is 1 + 1 = 2 against 0 + 1 = 1, and the other 7 of the 10 games were
             // drawn, so only the first brain's WinStart and the second's Lose rise.
             Case { "2 : 1 with 7 drawn games", 1, 1, 0, 1, false, 1, 0, 0, 0, 1, 0 },
             Case { "1 : 2", 0, 1, 2, 0, false, 0, 1, 0, 1, 0, 0 },
             Case { "0 : 0, all drawn", 0, 0, 0, 0, false, 0, 0, 1, 0, 0, 1 },
             Case { "credited before the crash", 1, 1, 0, 1, true, 0, 0, 0, 0, 0, 0 },
         }) {
        SCOPED_TRACE(c.name);
        RestartOrganiser();
        plays.gameStarts = 0;
        EnsureDirectory(home.file("Test"));
        // The state of a two-brain cup whose only match has finished all 10 games.
        WriteTextLines(StatePath(),
            { "[General]", "PCnt=2", "GCnt=10", "GamesPlayed=10", "GameFinished=1",
                "TournamentFinished=0", "P1_idx=0", "P2_idx=1",
                StrFormat("MatchCredited=%d", c.credited ? 1 : 0), StrFormat("1P1Win=%d", c.w1P1),
                StrFormat("1P2Win=%d", c.w1P2), StrFormat("2P1Win=%d", c.w2P1),
                StrFormat("2P2Win=%d", c.w2P2), "[Hráč 1]", "Name=pbrain-test-instant", "[Hráč 2]",
                "Name=pbrain-test-lf" });
        ASSERT_TRUE(tournament->LoadTournament());
        tournament->ContinueTournament();
        // Two brains make one pair, so once the match is credited the tournament ends.
        ASSERT_TRUE(WaitForEnd(5000)) << "two brains: one match, then the end";
        const TournamentPlayer& first = *tournament->Roster[0];
        const TournamentPlayer& second = *tournament->Roster[1];
        EXPECT_EQ(std::tuple(first.WinStart, first.Lose, first.Tie),
            std::tuple(c.firstWinStart, c.firstLose, c.firstTie));
        EXPECT_EQ(std::tuple(second.WinStart, second.Lose, second.Tie),
            std::tuple(c.secondWinStart, c.secondLose, c.secondTie));
        EXPECT_EQ(plays.gameStarts, 0) << "no game is left to play";
        IniFile saved(StatePath());
        ASSERT_TRUE(saved.Load());
        // The end is saved to the state file.
        EXPECT_TRUE(saved.ReadBool("General", "TournamentFinished", false));
    }
}

TEST_F(ScheduleTest, MatchCreditSurvivesASaveAndLoad)
{
    // The state saved right after the first match was credited, as a crash would leave it.
    std::string saved;
    // Only the first match's state is kept, because later matches find saved already filled.
    plays.matchFinished = [&] {
        if (saved.empty())
            saved = ReadBytes(StatePath());
    };
    ASSERT_TRUE(PlayToEnd(CupSettings()));
    const std::vector<std::string> standing = Standing();
    ASSERT_FALSE(saved.empty());
    WriteFileAtomically(StatePath(), saved);
    IniFile state(StatePath());
    ASSERT_TRUE(state.Load());
    EXPECT_TRUE(state.ReadBool("General", "MatchCredited", false));
    // The credit is already in the saved counters: the first brain has one win and the second one
    // loss.
    EXPECT_EQ(state.ReadInteger("Hráč 1", "WinStart", -1), 1);
    EXPECT_EQ(state.ReadInteger("Hráč 2", "Lose", -1), 1);

    RestartOrganiser();
    tournament->SetSettings(CupSettings());
    ASSERT_TRUE(tournament->LoadTournament());
    EXPECT_TRUE(tournament->MatchCredited);
    tournament->ContinueTournament();
    ASSERT_TRUE(WaitForEnd());
    // Nine games before the restart, then the two remaining matches of three games each.
    EXPECT_EQ(plays.games.size(), 9u + 6u) << "the two matches left";
    EXPECT_EQ(Standing(), standing) << "the first match is credited once";
}

TEST_F(ScheduleTest, GamesCountChangedDuringAMatchAppliesAtOnce)
{
    // After the first game of the first match the count drops from 5 to 2.
    plays.gameFinished = [&](int played) {
        if (played != 1)
            return;
        TournamentSettings s = tournament->Settings();
        s.gamesPerPair = 2;
        tournament->SetSettings(s);
    };
    ASSERT_TRUE(PlayTournament(Instants(3), 5));
    // The first match stops at two games and the later matches play two each.
    EXPECT_EQ(plays.games.size(), 6u) << "3 matches of 2 games";
    EXPECT_EQ(plays.lastTotal, 6);
    EXPECT_EQ(plays.lastPlayed, 6);
}

} // namespace
} // namespace korvane::test
