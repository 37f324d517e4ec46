#include "platform/clock.h"
#include "support/controller_fixture.h"
#include "tournament/results_text.h"

#include <algorithm>

namespace korvane::test {
namespace {

constexpr double Hour = 1.0 / 24;
constexpr double Second = 1.0 / 86400;

TTournamentPlayer Brain(const std::string& name, int wins, int winSums, int loseSum, int moves)
{
    TTournamentPlayer p(name);
    p.WinStart = wins;
    p.WinStartSum = winSums;
    p.LoseSum = loseSum;
    p.MovesCount = moves;
    return p;
}

TEST(ResultsText, CrossCellsShowBothScoresAndTheMatchPoints)
{
    struct Case {
        int mine, theirs;
        const char* text;
    };
    for (const Case& c : { Case { 2, 1, "02 01 03" }, Case { 1, 2, "01 02 00" },
             Case { 0, 0, "00 00 01" }, Case { 12, 3, "12 03 03" } })
        EXPECT_EQ(CrossCellText(c.mine, c.theirs), c.text) << c.mine << ":" << c.theirs;
    EXPECT_EQ(StartSideCellText(1, 2, 3), "01+02 03");
    EXPECT_EQ(ScorePanelText(2, 1), "3(2+1)");
}

TEST(ResultsText, SummaryCellsOfOneBrain)
{
    TTournamentPlayer p("x");
    p.WinStart = 2;
    p.WinNotStart = 1;
    p.Tie = 1;
    p.WinStartSum = 7;
    p.WinNotStartSum = 4;
    p.LoseSum = 3;
    p.ErrCount = 2;
    p.TOCOunt = 1;
    EXPECT_EQ(GetPoints(p), 10);
    EXPECT_EQ(GetSumStr(p), "11 03 10");
    EXPECT_EQ(ErrorsCellText(p), "02 01");
    EXPECT_EQ(RankingScoreText(p), " 11   3");
}

TEST(ResultsText, MovesCellAveragesToOneDecimalHalfToEven)
{
    struct Case {
        int moves, games;
        const char* text;
    };
    for (const Case& c :
        { Case { 123, 0, " 123" }, Case { 123, 4, " 123/30.8" }, Case { 121, 4, " 121/30.2" },
            Case { 40, 4, "  40/10" }, Case { 12345, 1, "12345/12345" } }) {
        TTournamentPlayer p("x");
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
    const double mixed = Hour + 2 * 60 * Second + 3.456 * Second;
    for (const Case& c : {
             Case { 0, 0, 0, "00:00:00.0", "", "" },
             Case { 25 * Hour, 0, 0, "01:00:00.0", "", "" },
             Case { mixed, mixed, 1, "01:02:03.4", " 03.456000", "62:03.456" },
             Case { 10 * Second, 2.5 * Second, 4, "00:00:10.0", " 02.500000", "00:02.500" },
             Case { 61.5 * Second, 0.001 * Second, 1, "00:01:01.5", " 01.500000", "00:00.001" },
         }) {
        TTournamentPlayer p("x");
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
    TTournamentPlayer none("none");
    EXPECT_EQ(WinLoseRatioText(none), "Undefined");
    TTournamentPlayer unbeaten = Brain("unbeaten", 1, 3, 0, 10);
    EXPECT_EQ(WinLoseRatioText(unbeaten), "+Infinity");
    TTournamentPlayer p = Brain("pbrain-x", 2, 3, 2, 57);
    p.WinNotStartSum = 2;
    p.Tie = 1;
    p.ThinkTime = 90 * Second;
    p.MaxThink = 4 * Second;
    EXPECT_EQ(WinLoseRatioText(p), "2.5");
    EXPECT_EQ(RankingHintText(p),
        "AI pbrain-x\rRank 7\rWin/Lose/Tie (3+2)/2/1\rAvg 2.5\rMoves 57\r"
        "time sum/avg/max 00:01:30.0/ 01.578947/00:04.000");
    p.WinStartSum = 20;
    p.LoseSum = 3;
    EXPECT_EQ(WinLoseRatioText(p), "7.3") << "two significant digits";
}

TEST(ResultsText, RankingOrdersByPointsThenBalanceThenMoves)
{
    // Nine points from three narrow wins beat six points from two big wins and a loss.
    TTournamentPlayer narrow = Brain("narrow", 3, 3, 0, 500);
    TTournamentPlayer big = Brain("big", 2, 20, 1, 100);
    // Equal points: the better balance first, then the fewer moves.
    TTournamentPlayer balanced = Brain("balanced", 1, 6, 1, 300);
    TTournamentPlayer slow = Brain("slow", 1, 4, 1, 300);
    TTournamentPlayer quick = Brain("quick", 1, 4, 1, 200);
    EXPECT_LT(CompareResults(narrow, big), 0);
    EXPECT_GT(CompareResults(big, narrow), 0);
    EXPECT_EQ(CompareResults(slow, slow), 0);

    std::vector<const TTournamentPlayer*> list { &slow, &big, &quick, &narrow, &balanced };
    std::sort(
        list.begin(), list.end(), [](auto* p, auto* q) { return CompareResults(*p, *q) < 0; });
    std::vector<std::string> names;
    for (auto* p : list)
        names.push_back(p->Name);
    EXPECT_EQ(names, (std::vector<std::string> { "narrow", "big", "balanced", "quick", "slow" }));
}

TEST(ResultsText, CrossTableColoursByRow)
{
    using namespace gridcolors;
    const int rows = 10; // three brains: rows 4 .. 9 are the summary rows
    struct Case {
        int col, row;
        CellColors colors;
    };
    for (const Case& c : {
             Case { 0, 0, { White, Navy, true } },
             Case { 2, 2, { White, Navy, true } },
             Case { 2, 0, { White, Navy, false } },
             Case { 0, 3, { White, Navy, false } },
             Case { 1, 2, { Navy, Silver, false } },
             Case { 1, 3, { Navy, White, false } },
             Case { 2, 4, { White, Red, false } },
             Case { 0, 4, { White, Red, false } },
             Case { 3, 5, { Silver, Black, false } },
             Case { 1, 6, { White, Gray, false } },
             Case { 0, 6, { White, Gray, false } },
             Case { 2, 7, { Silver, Black, false } },
             Case { 2, 9, { Silver, Black, false } },
         })
        EXPECT_EQ(ResultsCellColors(c.col, c.row, rows), c.colors) << c.col << "," << c.row;
}

TEST(ResultsText, RankingRowsTurnFromRedToYellow)
{
    using namespace gridcolors;
    EXPECT_EQ(RankingCellColors(0, 8), (CellColors { White, Black, false }));
    EXPECT_EQ(RankingCellColors(1, 8), (CellColors { White, MakeRgb(255, 31, 0), false }));
    EXPECT_EQ(RankingCellColors(2, 8), (CellColors { Black, MakeRgb(255, 63, 0), false }));
    EXPECT_EQ(RankingCellColors(7, 8), (CellColors { Black, MakeRgb(255, 223, 0), false }));
    // Long lists keep white text for the first third.
    EXPECT_EQ(RankingCellColors(9, 30).text, White);
    EXPECT_EQ(RankingCellColors(10, 30).text, Black);
}

class ResultsTablesTest : public ControllerTest {
protected:
    void Brains(const std::vector<std::string>& names)
    {
        form->controls.mmTournament.setLines(names);
        form->Roster.clear();
        for (const std::string& name : names)
            form->Roster.push_back(std::make_unique<TTournamentPlayer>(name));
        form->TournamentMode = true;
        form->SetupResultTables();
    }

    void Pair(int p, int q)
    {
        form->P1_idx = p;
        form->P2_idx = q;
        form->TournamentPlayers[1] = form->Roster[p].get();
        form->TournamentPlayers[2] = form->Roster[q].get();
    }

    std::vector<std::string> Column(const StringGrid& grid, int col)
    {
        std::vector<std::string> cells;
        for (int row = 0; row < grid.rowCount(); ++row)
            cells.push_back(grid.cell(col, row));
        return cells;
    }
};

TEST_F(ResultsTablesTest, SetupSizesAndLabelsTheTablesForSevenBrains)
{
    form->controls.seGamesCount.setValue(4);
    form->controls.sgResults.setCell(0, 0, "old");
    Brains({ "a", "b", "c", "d", "e", "f", "g" });
    auto& c = form->controls;
    EXPECT_EQ(c.sgResults.colCount(), 8);
    EXPECT_EQ(c.sgResults.rowCount(), 14);
    EXPECT_EQ(c.sgResTmp.colCount(), 8);
    EXPECT_EQ(c.sgResTmp.rowCount(), 11);
    EXPECT_EQ(c.gPlayed.maxValue(), 21 * 4);
    EXPECT_EQ(c.gPlayed.position(), 0);
    EXPECT_EQ(Column(c.sgResults, 0),
        (std::vector<std::string> { "", "a", "b", "c", "d", "e", "f", "g", "Sum", "Errors+TO",
            "Tahy", "time", "time/move", "time-max" }));
    EXPECT_EQ(c.sgResults.cell(7, 0), "g");
    EXPECT_EQ(c.sgResTmp.cell(0, 7), "g");
    EXPECT_EQ(c.sgResTmp.cell(3, 0), "c");
}

TEST_F(ResultsTablesTest, GameResultFillsPairCellsPanelsSummaryAndRanking)
{
    Brains({ "first", "second", "third" });
    Pair(0, 2);
    auto& s1 = form->PlayerSlots[1];
    auto& s2 = form->PlayerSlots[2];
    s1.P1Win = 1;
    s1.P2Win = 1;
    s2.P1Win = 1;
    form->GamesPlayed = 4;
    TTournamentPlayer& third = *form->Roster[2];
    third.WinStart = 1;
    third.WinStartSum = 5;
    third.LoseSum = 2;
    third.MovesCount = 123;
    third.GamesCount = 4;
    form->Roster[0]->WinStartSum = 1;
    form->ShowGameResult();

    auto& c = form->controls;
    EXPECT_EQ(c.pa1sec.caption(), "2(1+1)");
    EXPECT_EQ(c.pa2Sec.caption(), "1(1+0)");
    EXPECT_EQ(c.sgResults.cell(1, 3), "02 01 03") << "first's column, third's row";
    EXPECT_EQ(c.sgResults.cell(3, 1), "01 02 00");
    EXPECT_EQ(c.sgResTmp.cell(3, 1), "01+01 01") << "first's row, third's column";
    EXPECT_EQ(c.sgResTmp.cell(1, 3), "01+00 01");
    EXPECT_EQ(Column(c.sgResults, 3),
        (std::vector<std::string> { "third", "01 02 00", "", "", "05 02 03", "00 00", " 123/30.8",
            "00:00:00.0", " 00.000000", "00:00.000" }));
    EXPECT_EQ(c.sgResults.cell(2, 4), "") << "brains outside the pair are left alone";

    auto& rank = c.StringGrid1;
    ASSERT_EQ(rank.rowCount(), 4);
    EXPECT_EQ(rank.colWidths, (std::vector<int> { 20, 58, 35, 50, 45 }));
    const std::vector<std::vector<std::string>> expected { { "", "AI", "Body", "Skóre", "Tahy" },
        { "1", "third", "3", "  5   2", "123" }, { "2", "first", "0", "  1   0", "0" },
        { "3", "second", "0", "  0   0", "0" } };
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 5; ++col)
            EXPECT_EQ(rank.cell(col, row), expected[row][col]) << col << "," << row;
}

TEST_F(ResultsTablesTest, OutsideATournamentOnlyThePanelsChange)
{
    Brains({ "a", "b" });
    form->TournamentMode = false;
    Pair(0, 1);
    form->PlayerSlots[2].P2Win = 3;
    form->ShowGameResult();
    EXPECT_EQ(form->controls.pa2Sec.caption(), "3(0+3)");
    EXPECT_EQ(form->controls.sgResults.cell(1, 2), "");
    EXPECT_EQ(form->controls.sgResults.cell(2, 3), "");
}

TEST_F(ResultsTablesTest, CompleteResultRecomputesEverySummaryColumn)
{
    Brains({ "a", "b", "c" });
    form->Roster[1]->ErrCount = 4;
    form->Roster[2]->TOCOunt = 2;
    form->ShowCompleteGameResult();
    auto& grid = form->controls.sgResults;
    EXPECT_EQ(grid.cell(1, 5), "00 00");
    EXPECT_EQ(grid.cell(2, 5), "04 00");
    EXPECT_EQ(grid.cell(3, 5), "00 02");
    EXPECT_EQ(form->P1_idx, 1);
    EXPECT_EQ(form->P2_idx, 2);
    EXPECT_EQ(form->RankingList.size(), 3u);
}

TEST_F(ResultsTablesTest, SelectingARankingRowShowsItsHint)
{
    Brains({ "a", "b" });
    auto& c = form->controls;
    form->Frame_Results1StringGrid1SelectCell(1);
    EXPECT_EQ(c.laHintRes.caption(), "") << "no ranking yet";

    form->Roster[1]->WinStart = 1;
    form->Roster[1]->WinStartSum = 1;
    form->CreateResults();
    form->Frame_Results1StringGrid1SelectCell(1);
    const std::string hint = RankingHintText(*form->Roster[1]);
    EXPECT_EQ(c.laHintRes.caption(), hint);
    EXPECT_EQ(c.StringGrid1.hint(), hint);
    EXPECT_NE(hint.find("AI b\r"), std::string::npos);

    form->Frame_Results1StringGrid1SelectCell(0);
    form->Frame_Results1StringGrid1SelectCell(3);
    EXPECT_EQ(c.laHintRes.caption(), hint)
        << "the header row and rows past the list change nothing";
}

} // namespace
} // namespace korvane::test
