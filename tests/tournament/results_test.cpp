/*
 * Checks the text of each results cell, the order of the ranking and the tables the tournament
 * model builds, first from hand-filled players and then from a cup played to its end. The
 * formatting functions are called directly with counters set on a TournamentPlayer. The model
 * tests fill the roster, or run a tournament through the fixture, and compare whole table columns.
 * Times are kept as fractions of a day, so the tests build them from the two constants below.
 */
#include "cup_fixture.h"
#include "platform/text_file.h"
#include "tournament/results_text.h"

#include <algorithm>
#include <regex>

namespace korvane::test {
namespace {

// One hour as a fraction of a day, the unit the think times are stored in.
constexpr double Hour = 1.0 / 24;
// One second is 1/86400 of a day.
constexpr double Second = 1.0 / 86400;

// Sets only the starter wins, the win sum, the lose sum and the move count. Every other counter
// keeps the value the constructor gives, so the points come from the starter wins alone.
TournamentPlayer Brain(const std::string& name, int wins, int winSums, int loseSum, int moves)
{
    TournamentPlayer p(name);
    p.WinStart = wins;
    p.WinStartSum = winSums;
    p.LoseSum = loseSum;
    p.MovesCount = moves;
    return p;
}

TEST(ResultsText, CrossCellsShowBothScoresAndTheMatchPoints)
{
    // Each cell reads own wins, the other's wins, then match points: 3 for more wins, 0 for fewer,
    // 1 for equal. Each number is padded to two digits, and 12 stays as it is.
    struct Case {
        int mine, theirs;
        const char* text;
    };
    for (const Case& c : { Case { 2, 1, "02 01 03" }, Case { 1, 2, "01 02 00" },
             Case { 0, 0, "00 00 01" }, Case { 12, 3, "12 03 03" } })
        EXPECT_EQ(CrossCellText(c.mine, c.theirs), c.text) << c.mine << ":" << c.theirs;
    // Starter wins, then wins as second, then draws: 1, 2, 3 gives "01+02 03".
    EXPECT_EQ(StartSideCellText(1, 2, 3), "01+02 03");
    // The total comes first and the two parts follow in brackets: 2 and 1 give "3(2+1)".
    EXPECT_EQ(ScorePanelText(2, 1), "3(2+1)");
}

TEST(ResultsText, SummaryCellsOfOneBrain)
{
    TournamentPlayer p("x");
    p.WinStart = 2;
    p.WinNotStart = 1;
    p.Tie = 1;
    p.WinStartSum = 7;
    p.WinNotStartSum = 4;
    p.LoseSum = 3;
    p.ErrCount = 2;
    p.TOCOunt = 1;
    // Three points per win and one per tie: 3 * (2 + 1) + 1 = 10.
    EXPECT_EQ(GetPoints(p), 10);
    // Both win sums added (7 + 4 = 11), then the lose sum, then the points.
    EXPECT_EQ(GetSumStr(p), "11 03 10");
    // Errors, then timeouts.
    EXPECT_EQ(ErrorsCellText(p), "02 01");
    // The win sum is right-aligned in three characters and the lose sum in four.
    EXPECT_EQ(RankingScoreText(p), " 11   3");
}

TEST(ResultsText, MovesCellAveragesToOneDecimalHalfToEven)
{
    struct Case {
        int moves, games;
        const char* text;
    };
    // With no games only the move count shows, right-aligned in four characters. Otherwise the
    // average follows. 123/4 = 30.75 becomes 30.8 and 121/4 = 30.25 becomes 30.2: both halves go
    // to the even digit. 40/4 shows as 10 with no decimal, and a count wider than four characters
    // widens the cell.
    for (const Case& c :
        { Case { 123, 0, " 123" }, Case { 123, 4, " 123/30.8" }, Case { 121, 4, " 121/30.2" },
            Case { 40, 4, "  40/10" }, Case { 12345, 1, "12345/12345" } }) {
        TournamentPlayer p("x");
        p.MovesCount = c.moves;
        p.GamesCount = c.games;
        EXPECT_EQ(MovesCellText(p), c.text) << c.moves << "/" << c.games;
    }
}

TEST(ResultsText, ThinkTimeTextsShowOnlyTheTimeOfDay)
{
    struct Case {
        double think, max;
        int moves;
        const char* sum;
        const char* avg;
        const char* maxText;
    };
    // 1 h 2 min 3.456 s, that is 3723.456 s.
    const double mixed = Hour + 2 * 60 * Second + 3.456 * Second;
    for (const Case& c : {
             // The sum drops whole days, so 25 h shows as 01:00:00.0. The tenths are cut, not
             // rounded: 3.456 s shows .4. The average keeps only the seconds within the minute,
             // with six decimals, so 3723.456 s per move shows " 03.456000". The maximum shows
             // minutes without wrapping at 60: 62 min 3.456 s is "62:03.456". In the cases with no
             // moves and a zero maximum, average and maximum are empty.
             Case { 0, 0, 0, "00:00:00.0", "", "" },
             Case { 25 * Hour, 0, 0, "01:00:00.0", "", "" },
             Case { mixed, mixed, 1, "01:02:03.4", " 03.456000", "62:03.456" },
             Case { 10 * Second, 2.5 * Second, 4, "00:00:10.0", " 02.500000", "00:02.500" },
             Case { 61.5 * Second, 0.001 * Second, 1, "00:01:01.5", " 01.500000", "00:00.001" },
         }) {
        TournamentPlayer p("x");
        p.ThinkTime = c.think;
        p.MaxThink = c.max;
        p.MovesCount = c.moves;
        EXPECT_EQ(GetThinkTimeStr(p), c.sum) << c.think;
        EXPECT_EQ(GetAvgThinkTimeStr(p), c.avg) << c.think;
        EXPECT_EQ(GetMaxThinkTimeStr(p), c.maxText) << c.max;
    }
}

TEST(ResultsText, RankingHintWithEveryRatioForm)
{
    TournamentPlayer none("none");
    // No wins and no losses give no ratio.
    EXPECT_EQ(WinLoseRatioText(none), "Undefined");
    TournamentPlayer unbeaten = Brain("unbeaten", 1, 3, 0, 10);
    // A win sum with a zero lose sum.
    EXPECT_EQ(WinLoseRatioText(unbeaten), "+Infinity");
    TournamentPlayer p = Brain("pbrain-x", 2, 3, 2, 57);
    p.WinNotStartSum = 2;
    p.Tie = 1;
    p.ThinkTime = 90 * Second;
    p.MaxThink = 4 * Second;
    // Both win sums over the lose sum: (3 + 2) / 2 = 2.5.
    EXPECT_EQ(WinLoseRatioText(p), "2.5");
    // Fields are separated by \r. The number after Rank is the points, 3 * 2 + 1 = 7. Win/Lose/Tie
    // shows the two win sums, the lose sum and the tie count. The average think time is 90 s / 57
    // moves = 1.578947 s.
    EXPECT_EQ(RankingHintText(p),
        "AI pbrain-x\rRank 7\rWin/Lose/Tie (3+2)/2/1\rAvg 2.5\rMoves 57\r"
        "time sum/avg/max 00:01:30.0/ 01.578947/00:04.000");
    p.WinStartSum = 20;
    p.LoseSum = 3;
    // (20 + 2) / 3 = 7.333... is cut to two significant digits.
    EXPECT_EQ(WinLoseRatioText(p), "7.3") << "two significant digits";
}

TEST(ResultsText, RankingOrdersByPointsThenBalanceThenMoves)
{
    // Nine points from three narrow wins beat six points from two big wins and a loss.
    TournamentPlayer narrow = Brain("narrow", 3, 3, 0, 500);
    // 2 wins give 6 points, below narrow's 9, despite the far larger win sum.
    TournamentPlayer big = Brain("big", 2, 20, 1, 100);
    // Equal points: the better balance first, then the fewer moves.
    TournamentPlayer balanced = Brain("balanced", 1, 6, 1, 300);
    // Same 3 points as balanced, with a win sum of 4 against 6 at the same lose sum of 1.
    TournamentPlayer slow = Brain("slow", 1, 4, 1, 300);
    // Ties slow on points and balance, and wins on 200 moves against 300.
    TournamentPlayer quick = Brain("quick", 1, 4, 1, 200);
    // A negative result puts the first argument higher in the ranking.
    EXPECT_LT(CompareResults(narrow, big), 0);
    EXPECT_GT(CompareResults(big, narrow), 0);
    EXPECT_EQ(CompareResults(slow, slow), 0);

    // std::sort is not stable, which does not matter here because no two of these five are equal
    // in all three keys.
    std::vector<const TournamentPlayer*> list { &slow, &big, &quick, &narrow, &balanced };
    std::sort(
        list.begin(), list.end(), [](auto* p, auto* q) { return CompareResults(*p, *q) < 0; });
    std::vector<std::string> names;
    for (auto* p : list)
        names.push_back(p->Name);
    EXPECT_EQ(names, (std::vector<std::string> { "narrow", "big", "balanced", "quick", "slow" }));
}

// The model's ranking table takes the same order; brains equal in all three keep their order in
// the roster, so the table does not shuffle them from one refresh to the next.
TEST_F(ModelTest, RankingTableOrdersTheRosterAndKeepsEqualBrainsInRosterOrder)
{
    // twin-b and twin-a are equal in every key, and twin-b comes first in the roster.
    for (const TournamentPlayer& p :
        { Brain("slow", 1, 4, 1, 300), Brain("twin-b", 0, 2, 2, 50), Brain("big", 2, 20, 1, 100),
            Brain("quick", 1, 4, 1, 200), Brain("twin-a", 0, 2, 2, 50),
            Brain("narrow", 3, 3, 0, 500), Brain("balanced", 1, 6, 1, 300) })
        tournament->Roster.push_back(std::make_unique<TournamentPlayer>(p));
    // Each inner vector is one column, with its header first and one row per ranked brain below
    // it.
    const TableCells cells = tournament->RankingTableCells();
    ASSERT_EQ(cells.size(), 5u);
    EXPECT_EQ(cells[0], (std::vector<std::string> { "", "1", "2", "3", "4", "5", "6", "7" }));
    EXPECT_EQ(cells[1],
        (std::vector<std::string> {
            "AI", "narrow", "big", "balanced", "quick", "slow", "twin-b", "twin-a" }));
    EXPECT_EQ(cells[2], (std::vector<std::string> { "Body", "9", "6", "3", "3", "3", "0", "0" }));
    EXPECT_EQ(cells[3][0], "Skóre");
    // narrow's win sum 3 and lose sum 0 in the ranking score layout.
    EXPECT_EQ(cells[3][1], "  3   0");
    EXPECT_EQ(cells[4],
        (std::vector<std::string> { "Tahy", "500", "100", "300", "200", "300", "50", "50" }));
    ASSERT_EQ(tournament->Ranking().size(), 7u);
    // The ranking holds pointers into the roster, and narrow is roster entry 5.
    EXPECT_EQ(tournament->Ranking().front(), tournament->Roster[5].get());
}

// Seven brains on a client, which builds the roster and the tables but plays nothing itself.
TEST_F(ModelTest, TablesAreSizedAndLabelledForTheRoster)
{
    // Seven brains and four games per pair.
    TournamentSettings s = QuickSettings({ "a", "b", "c", "d", "e", "f", "g" }, 4);
    s.server = false;
    tournament->SetSettings(s);
    tournament->StartTournament();

    const TableCells cross = tournament->CrossTableCells();
    // One label column plus seven brain columns. Each has 14 rows: the header, seven brains and
    // the six summary rows.
    ASSERT_EQ(cross.size(), 8u);
    for (const auto& column : cross)
        ASSERT_EQ(column.size(), 14u);
    EXPECT_EQ(cross[0],
        (std::vector<std::string> { "", "a", "b", "c", "d", "e", "f", "g", "Sum", "Errors+TO",
            "Tahy", "time", "time/move", "time-max" }));
    EXPECT_EQ(cross[7][0], "g");
    EXPECT_EQ(cross[3],
        (std::vector<std::string> { "c", "", "", "", "", "", "", "", "", "", "", "", "", "" }))
        << "no match played, no summary shown";
    const TableCells sides = tournament->StartSideTableCells();
    ASSERT_EQ(sides.size(), 8u);
    // A header, seven brains and three trailing rows that this table leaves empty.
    EXPECT_EQ(sides[0].size(), 11u);
    EXPECT_EQ(sides[0][7], "g");
    EXPECT_EQ(sides[3][0], "c");
    // 7 * 6 / 2 = 21 pairs of four games each.
    EXPECT_EQ(tournament->TotalGames(), 21 * 4);
    EXPECT_EQ(tournament->GamesDone(), 0);
    EXPECT_EQ(recorder.outcomes.size(), 0u);
    EXPECT_EQ(ProcessesIn(home.path()), 0) << "a client starts no brain until it is dealt a pair";
}

using ResultsTablesTest = CupTest;

TEST_F(ResultsTablesTest, FinishedCupShowsEveryMatchFromBothSides)
{
    // Three brains and three games per pair, so nine games in all and six for each brain.
    ASSERT_TRUE(PlayToEnd(CupSettings()));
    const TableCells cross = tournament->CrossTableCells();
    // The label column plus one column per brain. Each column has 10 rows: the header, three
    // brains and six summary rows.
    ASSERT_EQ(cross.size(), 4u);
    // A brain's column reads its matches down: its wins, the other's wins, its match points.
    const std::vector<std::vector<std::string>> head {
        { "", Alfa, Beta, Gama, "Sum", "Errors+TO", "Tahy" },
        { Alfa, "", "02 01 03", "03 00 03", "05 01 06", "00 00", "  19/3.2" },
        { Beta, "01 02 00", "", "03 00 03", "04 02 03", "00 00", "  18/3" },
        { Gama, "00 03 00", "00 03 00", "", "00 06 00", "06 00", "   6/1" },
    };
    // Think times differ from run to run, so only their shape is checked: the sum, the average per
    // move and the longest move.
    const std::regex time(R"(\d\d:\d\d:\d\d\.\d)");
    const std::regex perMove(R"( \d\d\.\d{6})");
    const std::regex longest(R"(\d\d:\d\d\.\d{3})");
    // Alfa's moves cell is 19 moves over 6 games = 3.1666..., shown as 3.2, while Beta's 18/6 = 3
    // shows no decimal. Gama's six errors match its six lost games.
    for (int col = 0; col < 4; ++col) {
        ASSERT_EQ(cross[col].size(), 10u);
        EXPECT_EQ(std::vector<std::string>(cross[col].begin(), cross[col].begin() + 7), head[col])
            << col;
        // The label column has words, not times, below row 7, so it is checked after the loop.
        if (col == 0)
            continue;
        EXPECT_TRUE(std::regex_match(cross[col][7], time)) << cross[col][7];
        EXPECT_TRUE(std::regex_match(cross[col][8], perMove)) << cross[col][8];
        EXPECT_TRUE(std::regex_match(cross[col][9], longest)) << cross[col][9];
    }
    EXPECT_EQ(std::vector<std::string>(cross[0].begin() + 7, cross[0].end()),
        (std::vector<std::string> { "time", "time/move", "time-max" }));

    // In the row of a brain and the column of its opponent: its wins as starter, as second,
    // and the drawn games.
    EXPECT_EQ(tournament->StartSideTableCells(),
        (TableCells {
            { "", Alfa, Beta, Gama, "", "", "" },
            { Alfa, "", "01+00 00", "00+00 00", "", "", "" },
            { Beta, "02+00 00", "", "00+00 00", "", "", "" },
            { Gama, "02+01 00", "02+01 00", "", "", "", "" },
        }));

    // Alfa won both its matches and Beta won one, which gives 6, 3 and 0 points.
    EXPECT_EQ(tournament->RankingTableCells(),
        (TableCells {
            { "", "1", "2", "3" },
            { "AI", Alfa, Beta, Gama },
            { "Body", "6", "3", "0" },
            { "Skóre", "  5   1", "  4   2", "  0   6" },
            { "Tahy", "19", "18", "6" },
        }));
    // Three pairs of three games each.
    EXPECT_EQ(plays.lastPlayed, 9);
    EXPECT_EQ(plays.lastTotal, 9);
    EXPECT_EQ(tournament->TotalGames(), 9);
}

} // namespace
} // namespace korvane::test
