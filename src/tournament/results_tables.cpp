/*
 * Fills the result tables of the tournament window from the roster's player records.
 * SetupResultTables sizes and labels the cross table and the start-side table for the roster.
 * ShowGameResult writes one pair's cells from the two player slots' win counts, fills its two
 * brains' summary columns, and rebuilds the ranking with CreateResults. ShowCompleteGameResult
 * runs ShowGameResult for every pair, setting P1_idx, P2_idx and TournamentPlayers for each. The
 * showing methods catch their errors and report them as messages.
 */
#include "controller/controller.h"
#include "core/text_util.h"
#include "tournament/results_text.h"

#include <algorithm>
#include <array>

namespace korvane {

namespace {

constexpr int CrossColumnWidth = 80;
constexpr int CrossRowHeight = 16;
constexpr int RankingRowHeight = 16;
constexpr std::array<int, 5> RankingColumnWidths { 20, 58, 35, 50, 45 };
constexpr std::array<const char*, 5> RankingHeaders { "", "AI", "Body", "Skóre", "Tahy" };

// The six summary rows of one brain's column, below its cross cells.
void FillSummaryColumn(StringGrid& grid, int col, const TTournamentPlayer& player)
{
    // The summary rows are the grid's last six, which fits the n + 7 rows SetupResultTables gives:
    // for n = 4, they are rows 5 to 10.
    const int first = grid.rowCount() - 6;
    grid.setCell(col, first, GetSumStr(player));
    grid.setCell(col, first + 1, ErrorsCellText(player));
    grid.setCell(col, first + 2, MovesCellText(player));
    grid.setCell(col, first + 3, GetThinkTimeStr(player));
    grid.setCell(col, first + 4, GetAvgThinkTimeStr(player));
    grid.setCell(col, first + 5, GetMaxThinkTimeStr(player));
}

void FillRankingRow(StringGrid& grid, int row, const TTournamentPlayer& player)
{
    // The row number is the rank, since row 0 holds the headers.
    grid.setCell(0, row, std::to_string(row));
    grid.setCell(1, row, player.Name);
    grid.setCell(2, row, std::to_string(GetPoints(player)));
    grid.setCell(3, row, RankingScoreText(player));
    grid.setCell(4, row, std::to_string(player.MovesCount));
}

} // namespace

void TForm_Ostrevan::SetupResultTables()
{
    auto& c = controls;
    const int n = c.mmTournament.count();
    // The ranking refers to the roster's records, which may just have been replaced.
    RankingList.clear();
    // Every pair plays seGamesCount games: 5 brains and 2 games make 10 pairs and 20 games.
    c.gPlayed.setMaxValue(n * (n - 1) / 2 * c.seGamesCount.value());
    c.gPlayed.setPosition(0);
    TotalThinkTime = 0;
    // Nothing of an earlier tournament stays behind in the resized tables.
    c.sgResults.clearCells();
    c.sgResTmp.clearCells();
    // One label column plus a column per brain; a header row, a row per brain and six summary
    // rows.
    c.sgResults.resize(n + 1, n + 7);
    c.sgResults.colWidths.assign(n + 1, CrossColumnWidth);
    c.sgResults.rowHeight = CrossRowHeight;
    c.sgResTmp.resize(n + 1, n + 4);
    for (int i = 0; i < n; ++i) {
        const std::string& name = c.mmTournament.lines()[i];
        for (StringGrid* grid : { &c.sgResults, &c.sgResTmp }) {
            grid->setCell(i + 1, 0, name);
            grid->setCell(0, i + 1, name);
        }
    }
    // The summary labels go in rows n + 1 to n + 6, below the last brain's row.
    for (int k = 0; k < 6; ++k)
        c.sgResults.setCell(0, n + 1 + k, SummaryRowLabels[k]);
}

void TForm_Ostrevan::ShowGameResult()
{
    auto& c = controls;
    try {
        const TPlayerSlot& s1 = PlayerSlots[1];
        const TPlayerSlot& s2 = PlayerSlots[2];
        c.pa1sec.setCaption(ScorePanelText(s1.P1Win, s1.P2Win));
        c.pa2Sec.setCaption(ScorePanelText(s2.P1Win, s2.P2Win));
        if (TournamentMode) {
            const int p = P1_idx;
            const int q = P2_idx;
            // Each slot's wins, whichever side started.
            const int w1 = s1.P1Win + s1.P2Win;
            const int w2 = s2.P1Win + s2.P2Win;
            // Column i + 1 is brain i, and each cell leads with its column brain's wins. Column q
            // + 1 therefore shows slot 2's wins first, then its match points.
            c.sgResults.setCell(q + 1, p + 1, CrossCellText(w2, w1));
            c.sgResults.setCell(p + 1, q + 1, CrossCellText(w1, w2));
            // Games neither slot won are the pair's draws so far.
            const int drawn = GamesPlayed - (w1 + w2);
            c.sgResTmp.setCell(q + 1, p + 1, StartSideCellText(s1.P1Win, s1.P2Win, drawn));
            c.sgResTmp.setCell(p + 1, q + 1, StartSideCellText(s2.P1Win, s2.P2Win, drawn));
            // Summaries are filled only when both slots have a player record.
            if (TournamentPlayers[1] && TournamentPlayers[2]) {
                FillSummaryColumn(c.sgResults, p + 1, *TournamentPlayers[1]);
                FillSummaryColumn(c.sgResults, q + 1, *TournamentPlayers[2]);
            }
        }
        // The ranking is rebuilt after every shown game.
        CreateResults();
    } catch (const std::exception& error) {
        ReportMessage(std::string(error.what()) + " (ShowGameResult)");
    }
}

void TForm_Ostrevan::ShowCompleteGameResult()
{
    try {
        const int n = int(Roster.size());
        for (int i = 0; i + 1 < n; ++i) {
            for (int j = i + 1; j < n; ++j) {
                // The shared indices and player pointers are overwritten for each pair; after the
                // loops they hold the last pair.
                P1_idx = i;
                P2_idx = j;
                TournamentPlayers[1] = Roster[i].get();
                TournamentPlayers[2] = Roster[j].get();
                ShowGameResult();
            }
        }
    } catch (const std::exception& error) {
        ReportMessage(std::string(error.what()) + " (ShowCompleteGameResult)");
    }
}

void TForm_Ostrevan::CreateResults()
{
    auto& grid = controls.StringGrid1;
    try {
        RankingList.clear();
        for (const auto& player : Roster)
            RankingList.push_back(player.get());
        // stable_sort keeps roster order among brains that CompareResults rates equal.
        std::stable_sort(RankingList.begin(), RankingList.end(),
            [](const TTournamentPlayer* p, const TTournamentPlayer* q) {
                // CompareResults is negative when p ranks higher, so the best come first.
                return CompareResults(*p, *q) < 0;
            });
        grid.resize(int(RankingColumnWidths.size()), int(RankingList.size()) + 1);
        grid.rowHeight = RankingRowHeight;
        grid.colWidths.assign(RankingColumnWidths.begin(), RankingColumnWidths.end());
        for (int col = 0; col < int(RankingHeaders.size()); ++col)
            grid.setCell(col, 0, RankingHeaders[col]);
        for (int i = 0; i < int(RankingList.size()); ++i)
            FillRankingRow(grid, i + 1, *RankingList[i]);
    } catch (const std::exception& error) {
        ReportMessage(std::string(error.what()) + "CreateResults");
    }
}

void TForm_Ostrevan::Frame_Results1StringGrid1SelectCell(int row)
{
    // Row 0 is the header; row r shows RankingList[r - 1].
    if (row < 1 || row > int(RankingList.size()))
        return;
    const std::string hint = RankingHintText(*RankingList[row - 1]);
    controls.StringGrid1.setHint(hint);
    controls.laHintRes.setCaption(hint);
}

} // namespace korvane
