/*
 * Turns game and tournament events into changes on the window's controls and board drawing; it
 * never changes a model. Each event handler reads `MainForm`'s game, tournament and board view
 * state, then writes captions, gauges, grids or memos. Board cells all go through `drawCell`,
 * which swallows drawing errors. `m_forbiddenShown` remembers which forbidden-point marks are on
 * screen, so that `ShowForbiddenPoints` can erase them before drawing the current set.
 * `onBoardCleared` empties that list, and `RedrawBoard` rebuilds it.
 */
#include "controller/form_painter.h"

#include "controller/board_renderer.h"

#include "controller/controller.h"
#include "core/text_util.h"
#include "game/game_texts.h"
#include "platform/clock.h"
#include "tournament/results_text.h"

#include <QCoreApplication>
#include <map>

namespace korvane {

namespace {

// The grid sizes are in pixels. The cross table gives every column the same width, while the
// ranking uses one width for each of its five columns.
constexpr int CrossColumnWidth = 80;
constexpr int CrossRowHeight = 16;
constexpr int RankingRowHeight = 16;
constexpr std::array<int, 5> RankingColumnWidths { 20, 58, 35, 50, 45 };

// Side 1 picks the first control, and any other value picks the second. For example, `onThinkTick`
// with side 2 updates `secondThinkLabel` and its gauges.
template <typename T> T& OfSide(int side, T& first, T& second) { return side == 1 ? first : second; }

// The tables' own labels as the window shows them, in its language; the page and the reports
// keep the tables' texts as they are.
std::string WindowLabel(const std::string& label)
{
    // The map is built once, on the first call. `QT_TRANSLATE_NOOP` only marks the English texts
    // for the translation tools; the lookup in the "Korvane" context happens on every call.
    static const std::map<std::string, const char*> shown { { "AI", QT_TRANSLATE_NOOP("Korvane", "Brain") },
        { "Body", QT_TRANSLATE_NOOP("Korvane", "Points") }, { "Skóre", QT_TRANSLATE_NOOP("Korvane", "Score") },
        { "Tahy", QT_TRANSLATE_NOOP("Korvane", "Moves") } };
    // A label missing from the map is returned unchanged, so brain names and other cells pass
    // through as they are.
    const auto found = shown.find(label);
    return found == shown.end() ? label : QCoreApplication::translate("Korvane", found->second).toStdString();
}

// The cross table: the summary rows' labels below the brains of column 0.
TableCells CrossTableShown(TableCells cells)
{
    // An empty table has no column 0 to index, so it is returned as it is.
    if (cells.empty())
        return cells;
    // Rows of column 0 whose index is below the column count hold brain names, and those stay
    // unchanged. With 4 columns and 6 rows, only rows 4 and 5 are relabelled. When there are no
    // more rows than columns, the loop does nothing.
    for (std::size_t row = cells.size(); row < cells[0].size(); ++row)
        cells[0][row] = WindowLabel(cells[0][row]);
    return cells;
}

// The ranking: its header row.
TableCells RankingShown(TableCells cells)
{
    // Only row 0 of each column is relabelled, and an empty column is skipped.
    for (auto& column : cells)
        if (!column.empty())
            column[0] = WindowLabel(column[0]);
    return cells;
}

} // namespace

// The cells are stored column-major as `cells[col][row]`. The row count is taken from column 0, so
// every column is expected to have at least that many rows. The grid is resized only when its
// shape differs, and then every cell is overwritten.
void ShowCells(StringGrid& grid, const TableCells& cells)
{
    const int cols = int(cells.size());
    const int rows = cells.empty() ? 0 : int(cells[0].size());
    if (grid.colCount() != cols || grid.rowCount() != rows)
        grid.resize(cols, rows);
    for (int col = 0; col < cols; ++col)
        for (int row = 0; row < rows; ++row)
            grid.setCell(col, row, cells[col][row]);
}

// The generator behind cell jitter is seeded from the `HPNow` clock reading scaled by `MsPerDay`,
// so the seed depends on when the window was built.
FormPainter::FormPainter(MainForm& form)
    : m_form(form)
    , m_random(static_cast<std::mt19937::result_type>(HPNow() * MsPerDay))
{
}

void FormPainter::onReport(const std::string& text) { m_form.ReportMessage(text); }

void FormPainter::drawCell(int x, int y, Rgb frame, Rgb markColor, int markType)
{
    const BoardViewState& view = m_form.boardView;
    CellDrawing cell;
    cell.x = x;
    cell.y = y;
    // `.at()` sits outside the try, so coordinates outside `CellJitter` throw to the caller
    // instead of being swallowed with drawing errors.
    cell.jitter = view.CellJitter.at(x).at(y);
    cell.frameColor = frame;
    cell.fillColor = view.BackgroundMask[x][y];
    cell.markColor = markColor;
    cell.markType = markType;
    // A drawing failure loses only the picture; the move it shows has been made.
    try {
        m_form.view().DrawCell(cell);
    } catch (...) {
    }
}

void FormPainter::onBoardCleared()
{
    // The empty board is drawn even while painting is off.
    const int size = m_form.game().board.size;
    for (int x = 0; x < size; ++x)
        for (int y = 0; y < size; ++y)
            drawCell(x, y, board_colors::CellFrame, m_form.boardView.NormalColor(0), 0);
    // Every forbidden mark has just been painted over, so the list of marks shown starts empty.
    m_forbiddenShown.clear();
}

void FormPainter::RedrawBoard()
{
    const Game& game = m_form.game();
    const BoardViewState& view = m_form.boardView;
    for (int x = 0; x < game.board.size; ++x)
        for (int y = 0; y < game.board.size; ++y) {
            const StoneMark mark = game.board[x][y].Mark;
            // Only the cell of `LastMove` gets the last-move frame and highlight colour; all other
            // cells use the plain frame and normal colour of their mark.
            const bool last = game.LastMove == Move { x, y };
            drawCell(x, y, last ? view.LastMoveFrameColor : board_colors::CellFrame,
                last ? view.HighlightColor(mark) : view.NormalColor(mark), mark);
        }
    // The loop above painted over any forbidden marks, so they are drawn again for the current
    // position.
    ShowForbiddenPoints();
}

void FormPainter::onGameStarted(const PlayerSlot&, const PlayerSlot&)
{
    auto& c = m_form.controls;
    c.moveListMemo.clear();
    // The record memo starts from the game's existing record lines, so stones replayed from it are
    // not appended a second time in `onStonePlaced`.
    c.recordMemo.setLines(m_form.game().Record().Lines());
}

void FormPainter::onStonePlaced(const PlacedStone& stone)
{
    auto& c = m_form.controls;
    BoardViewState& view = m_form.boardView;
    const bool paint = c.paintBox.checked();
    if (paint)
        c.moveLabel.setCaption(MoveCaption(stone.moveNumber));
    // The new stone's jitter is refreshed even with painting off, so a later redraw uses it.
    view.Rejitter(stone.x, stone.y, m_random);
    if (stone.previous.IsReal() && paint) {
        // The previous last move belongs to the other player, and 3 minus the mark swaps marks 1
        // and 2. With this stone's mark 1, the previous cell is redrawn with mark 2 and normal
        // colours, which drops its last-move highlight.
        const StoneMark other = StoneMark(3 - stone.mark);
        drawCell(stone.previous.x, stone.previous.y, board_colors::CellFrame, view.NormalColor(other), other);
    }
    if (paint)
        drawCell(stone.x, stone.y, view.LastMoveFrameColor, view.HighlightColor(stone.mark), stone.mark);
    // This runs even with painting off: the old forbidden marks are erased before the toggle check
    // in `ShowForbiddenPoints`.
    ShowForbiddenPoints();
    // Replayed stones already appear in the memos, so only new moves are appended.
    if (stone.replayed)
        return;
    c.moveListMemo.add(FormatMoveListLine(stone.moveNumber, stone.mark, stone.x, stone.y));
    c.recordMemo.add(FormatRecordLine(stone.x, stone.y, stone.timeMs));
}

void FormPainter::ShowForbiddenPoints()
{
    const BoardViewState& view = m_form.boardView;
    // An old mark is erased only where the cell is still free. A cell that now holds a stone has
    // already been drawn by that stone's event.
    for (const Move& point : m_forbiddenShown)
        if (m_form.game().IsFreeCell(point.x, point.y))
            drawCell(point.x, point.y, board_colors::CellFrame, view.NormalColor(0), 0);
    m_forbiddenShown.clear();
    const auto& c = m_form.controls;
    // The marks are cleared either way, but new ones are drawn only when both painting and the
    // forbidden-point toggle are on.
    if (!c.showForbiddenBox.checked() || !c.paintBox.checked())
        return;
    for (const ForbiddenPoint& point : m_form.game().BlackForbiddenPoints()) {
        drawCell(point.x, point.y, board_colors::CellFrame, board_colors::ForbiddenMark, ForbiddenPointMark);
        // Each mark drawn is remembered so that the next call can erase it.
        m_forbiddenShown.push_back(Move { point.x, point.y });
    }
}

// Each cell of the five is drawn with the five fill, the last-move frame and the winner's
// highlight colour. This happens without checking the paint toggle.
void FormPainter::onFive(const FiveCells& five, StoneMark mark)
{
    const BoardViewState& view = m_form.boardView;
    for (const Move& cell : five.cells) {
        CellDrawing drawing;
        drawing.x = cell.x;
        drawing.y = cell.y;
        drawing.jitter = view.CellJitter.at(cell.x).at(cell.y);
        drawing.frameColor = view.LastMoveFrameColor;
        drawing.fillColor = board_colors::FiveFill;
        drawing.markColor = view.HighlightColor(mark);
        drawing.markType = mark;
        // The try is inside the loop, so one failed cell does not stop the rest of the five from
        // being drawn.
        try {
            m_form.view().DrawCell(drawing);
        } catch (...) {
        }
    }
}

void FormPainter::onThinkTick(int side, double thinkingDays, std::int32_t gameUsedMs)
{
    auto& c = m_form.controls;
    const TimeOfDay think = DecodeTimeOfDay(thinkingDays);
    // The decoded time becomes a millisecond gauge position. For 0 h 1 min 2 s 345 ms, secs is 62,
    // and the position is 62 × 1000 + 345 = 62345.
    const int secs = think.hours * 3600 + think.minutes * 60 + think.seconds;
    OfSide(side, c.firstThinkLabel, c.secondThinkLabel).setCaption(ThinkLabelText(thinkingDays));
    OfSide(side, c.firstThinkGauge, c.secondThinkGauge).setPosition(secs * 1000 + think.ms);
    OfSide(side, c.firstGameTimeLabel, c.secondGameTimeLabel).setCaption(GameTimeLabelText(gameUsedMs / MsPerDay));
    // The game-time gauge moves on each tick only while the game time limit is on; its label is
    // updated regardless.
    if (c.gameLimitBox.checked())
        OfSide(side, c.firstGameTimeGauge, c.secondGameTimeGauge).setPosition(gameUsedMs);
}

void FormPainter::onMemoryTick(int side, std::uint32_t peakKB, std::uint32_t currentKB)
{
    auto& c = m_form.controls;
    c.firstPeakMemoryLabel.setCaption(StrFormat("max %u kB", unsigned(m_form.game().MaxMemoryKB[1])));
    // The side's label shows the peak figure, while its two gauges show the peak and the current
    // use.
    OfSide(side, c.firstMemoryLabel, c.secondMemoryLabel).setCaption(MemoryLabelText(peakKB));
    OfSide(side, c.firstPeakMemoryGauge, c.secondPeakMemoryGauge).setPosition(int(peakKB));
    OfSide(side, c.firstMemoryGauge, c.secondMemoryGauge).setPosition(int(currentKB));
}

void FormPainter::onGameTimeCharged(int side, std::int32_t usedMs)
{
    auto& c = m_form.controls;
    OfSide(side, c.firstGameTimeGauge, c.secondGameTimeGauge).setPosition(usedMs);
    OfSide(side, c.firstGameTimeLabel, c.secondGameTimeLabel).setCaption(GameTimeLabelText(usedMs / MsPerDay));
}

void FormPainter::onNotice(const std::string& text) { m_form.view().ShowMessage(text); }

void FormPainter::onPausedAfterMove() { m_form.controls.continueGameButton.setEnabled(true); }

void FormPainter::onSecondBrainChanged(const std::string& name) { m_form.controls.secondSeatEdit.setText(name); }

void FormPainter::onBoardFilesWritten(const PlayerSlot& first, const PlayerSlot& second)
{
    // The title combines the first two characters of each name, upper-cased by `ToUpperAscii`,
    // with each player's total wins as first and as second player. For names "alpha" and "beta"
    // with wins 3+1 and 2+0, the title is "AL-BE 4-2".
    m_form.view().SetApplicationTitle(StrFormat("%s-%s %d-%d", ToUpperAscii(Utf8Prefix(first.Name, 2)).c_str(),
        ToUpperAscii(Utf8Prefix(second.Name, 2)).c_str(), first.P1Win + first.P2Win, second.P1Win + second.P2Win));
}

void FormPainter::onGameEnded(const GameOutcome& outcome)
{
    auto& c = m_form.controls;
    c.continueGameButton.setEnabled(false);
    // Arming the page timer makes `onPageTimer` rebuild the results page once for this finished
    // game.
    c.pageTimer.setEnabled(true);
    const bool timeout = outcome.kind == GameOutcome::Kind::Timeout;
    // Only a timeout or an error gets the caption, the beeps and the message; every other outcome
    // stops here.
    if (!timeout && outcome.kind != GameOutcome::Kind::Error)
        return;
    OfSide(outcome.mover, c.firstThinkLabel, c.secondThinkLabel).setCaption(timeout ? "Timeout" : "Err");
    if (c.beepBox.checked())
        for (auto [frequency, duration] :
            { std::pair { 110, 10 }, { 110, 10 }, { 110, 10 }, { 220, 20 }, { 110, 10 }, { 220, 20 } })
            m_form.view().Beep(frequency, duration);
    if (c.pauseOnErrorBox.checked())
        m_form.view().ShowMessage(outcome.errorText);
}

void FormPainter::onRosterChanged(const std::vector<std::string>& names) { m_form.controls.brainListMemo.setLines(names); }

void FormPainter::onGamesCountLoaded(int games) { m_form.controls.gamesPerPairEdit.setValue(games); }

void FormPainter::onRulesLoaded(const TournamentRules& rules)
{
    auto& c = m_form.controls;
    c.moveLimitEdit.setValue(rules.moveLimitS);
    c.toleranceEdit.setValue(rules.toleranceMs);
    c.gameLimitEdit.setValue(rules.gameLimitS);
    c.gameLimitBox.setChecked(rules.gameLimitOn);
    c.memoryLimitEdit.setValue(rules.memoryLimitMB);
    c.memoryLimitBox.setChecked(rules.memoryLimitOn);
    c.gamesPerPairEdit.setValue(rules.gamesPerPair);
    // The league's board size and rule come with the rules, so `ShowLeague` puts them on the
    // window as well.
    m_form.ShowLeague(rules.league);
}

void FormPainter::onLeagueLoaded(const League& league) { m_form.ShowLeague(league); }

void FormPainter::onTablesReset()
{
    auto& c = m_form.controls;
    const Tournament& tournament = m_form.tournament();
    // The ranking list is emptied here and filled again by `onResultsChanged`.
    m_form.RankingList.clear();
    // The gauge's maximum becomes the tournament's total game count, and its position starts at
    // zero.
    c.gamesPlayedGauge.setMaxValue(tournament.TotalGames());
    c.gamesPlayedGauge.setPosition(0);
    // Nothing of an earlier tournament stays behind in the resized tables.
    c.crossTableGrid.clearCells();
    c.startSideGrid.clearCells();
    ShowCells(c.crossTableGrid, CrossTableShown(tournament.CrossTableCells()));
    // Each column of the resized cross table gets the same width, whatever the number of brains.
    c.crossTableGrid.colWidths.assign(c.crossTableGrid.colCount(), CrossColumnWidth);
    c.crossTableGrid.rowHeight = CrossRowHeight;
    ShowCells(c.startSideGrid, tournament.StartSideTableCells());
}

void FormPainter::onPairStarted(const std::string& first, const std::string& second)
{
    m_form.controls.firstSeatEdit.setText(first);
    m_form.controls.secondSeatEdit.setText(second);
}

void FormPainter::onStartSideChanged(int side)
{
    auto& c = m_form.controls;
    (side == 2 ? c.secondStartsButton : c.firstStartsButton).setChecked(true);
}

void FormPainter::onOpeningChosen(int index) { m_form.controls.openingIndexEdit.setValue(index); }

void FormPainter::onGameFinished(const GameOutcome&, int played, int total)
{
    auto& c = m_form.controls;
    // Both the total and the played count are taken from the event each time.
    c.gamesPlayedGauge.setMaxValue(total);
    c.gamesPlayedGauge.setPosition(played);
}

// Another organiser's match of the link counts in the played-games gauge and on the page as well.
void FormPainter::onPairMerged(int, int, int played, int total)
{
    auto& c = m_form.controls;
    c.gamesPlayedGauge.setMaxValue(total);
    c.gamesPlayedGauge.setPosition(played);
    // The merged match also rebuilds the page on the next timer tick.
    c.pageTimer.setEnabled(true);
}

void FormPainter::showScores()
{
    auto& c = m_form.controls;
    const auto& seats = m_form.game().PlayerSlots;
    // Index 1 is the first seat and index 2 the second. Each panel shows that seat's wins as first
    // and as second player.
    c.firstScorePanel.setCaption(ScorePanelText(seats[1].P1Win, seats[1].P2Win));
    c.secondScorePanel.setCaption(ScorePanelText(seats[2].P1Win, seats[2].P2Win));
}

void FormPainter::onResultsChanged()
{
    auto& c = m_form.controls;
    const Tournament& tournament = m_form.tournament();
    showScores();
    // The cross table and the start-side table are refreshed only in tournament mode. The ranking
    // is refreshed always.
    if (tournament.TournamentMode) {
        ShowCells(c.crossTableGrid, CrossTableShown(tournament.CrossTableCells()));
        ShowCells(c.startSideGrid, tournament.StartSideTableCells());
    }
    // The form keeps its own copy of the ranking alongside the grid that displays it.
    m_form.RankingList = tournament.Ranking();
    ShowCells(c.rankingGrid, RankingShown(tournament.RankingTableCells()));
    c.rankingGrid.rowHeight = RankingRowHeight;
    // The widths are reassigned after `ShowCells`, so the ranking always has these five column
    // widths.
    c.rankingGrid.colWidths.assign(RankingColumnWidths.begin(), RankingColumnWidths.end());
}

void FormPainter::onTournamentFinished()
{
    auto& c = m_form.controls;
    // These controls are unlocked for a new tournament. Continue, continue-games and pause are
    // disabled, since nothing is left to go on with.
    for (Control* control : std::initializer_list<Control*> { &c.gameGroup, &c.startTournamentButton, &c.randomOrderBox,
             &c.breakOnTieBox, &c.recordTab })
        control->setEnabled(true);
    c.settingsTabs.setTabEnabled(tabs::Rec, true);
    c.replayButton.setEnabled(true);
    c.continueTournamentButton.setEnabled(false);
    c.continueGamesButton.setEnabled(false);
    c.pauseButton.setEnabled(false);
    // The page is rebuilt once more with the final results.
    c.pageTimer.setEnabled(true);
    if (c.shutDownBox.checked())
        c.shutDownTimer.setEnabled(true);
}

void FormPainter::onTournamentLoaded(bool finished)
{
    auto& c = m_form.controls;
    // A loaded tournament can be continued only while unfinished, and replayed only once finished.
    c.continueTournamentButton.setEnabled(!finished);
    c.replayButton.setEnabled(finished);
}

void FormPainter::onSaveFailed(const std::string& text) { m_form.TournamentSaveFailed(text); }

void FormPainter::onBooksLearnt(const LearnReport& report)
{
    auto& c = m_form.controls;
    c.bookCountsLabel.setCaption(BookCountsText(report.count1, report.count2));
    // The gauges show how many games into the short and long adjustment periods the books are, as
    // the learning step reported.
    c.shortAdjustGauge.setPosition(report.gamesIntoShortPeriod);
    c.longAdjustGauge.setPosition(report.gamesIntoLongPeriod);
}

} // namespace korvane
