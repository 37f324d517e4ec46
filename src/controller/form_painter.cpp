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

constexpr int CrossColumnWidth = 80;
constexpr int CrossRowHeight = 16;
constexpr int RankingRowHeight = 16;
constexpr std::array<int, 5> RankingColumnWidths { 20, 58, 35, 50, 45 };

template <typename T> T& OfSide(int side, T& first, T& second) { return side == 1 ? first : second; }

// The tables' own labels as the window shows them, in its language; the page and the reports
// keep the tables' texts as they are.
std::string WindowLabel(const std::string& label)
{
    static const std::map<std::string, const char*> shown { { "AI", QT_TRANSLATE_NOOP("Korvane", "Brain") },
        { "Body", QT_TRANSLATE_NOOP("Korvane", "Points") }, { "Skóre", QT_TRANSLATE_NOOP("Korvane", "Score") },
        { "Tahy", QT_TRANSLATE_NOOP("Korvane", "Moves") } };
    const auto found = shown.find(label);
    return found == shown.end() ? label : QCoreApplication::translate("Korvane", found->second).toStdString();
}

// The cross table: the summary rows' labels below the brains of column 0.
TableCells CrossTableShown(TableCells cells)
{
    if (cells.empty())
        return cells;
    for (std::size_t row = cells.size(); row < cells[0].size(); ++row)
        cells[0][row] = WindowLabel(cells[0][row]);
    return cells;
}

// The ranking: its header row.
TableCells RankingShown(TableCells cells)
{
    for (auto& column : cells)
        if (!column.empty())
            column[0] = WindowLabel(column[0]);
    return cells;
}

} // namespace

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
    m_forbiddenShown.clear();
}

void FormPainter::RedrawBoard()
{
    const Game& game = m_form.game();
    const BoardViewState& view = m_form.boardView;
    for (int x = 0; x < game.board.size; ++x)
        for (int y = 0; y < game.board.size; ++y) {
            const TMark mark = game.board[x][y].Mark;
            const bool last = game.LastMove == Move { x, y };
            drawCell(x, y, last ? view.LastMoveFrameColor : board_colors::CellFrame,
                last ? view.HighlightColor(mark) : view.NormalColor(mark), mark);
        }
    ShowForbiddenPoints();
}

void FormPainter::onGameStarted(const TPlayerSlot&, const TPlayerSlot&)
{
    auto& c = m_form.controls;
    c.mmMoves.clear();
    c.mmRecord.setLines(m_form.game().Record().Lines());
}

void FormPainter::onStonePlaced(const PlacedStone& stone)
{
    auto& c = m_form.controls;
    BoardViewState& view = m_form.boardView;
    const bool paint = c.chbxPaint.checked();
    if (paint)
        c.laMove.setCaption(MoveCaption(stone.moveNumber));
    view.Rejitter(stone.x, stone.y, m_random);
    if (stone.previous.IsReal() && paint) {
        const TMark other = TMark(3 - stone.mark);
        drawCell(stone.previous.x, stone.previous.y, board_colors::CellFrame, view.NormalColor(other), other);
    }
    if (paint)
        drawCell(stone.x, stone.y, view.LastMoveFrameColor, view.HighlightColor(stone.mark), stone.mark);
    ShowForbiddenPoints();
    if (stone.replayed)
        return;
    c.mmMoves.add(FormatMoveListLine(stone.moveNumber, stone.mark, stone.x, stone.y));
    c.mmRecord.add(FormatRecordLine(stone.x, stone.y, stone.timeMs));
}

void FormPainter::ShowForbiddenPoints()
{
    const BoardViewState& view = m_form.boardView;
    for (const Move& point : m_forbiddenShown)
        if (m_form.game().IsFreeCell(point.x, point.y))
            drawCell(point.x, point.y, board_colors::CellFrame, view.NormalColor(0), 0);
    m_forbiddenShown.clear();
    const auto& c = m_form.controls;
    if (!c.chbxForbidden.checked() || !c.chbxPaint.checked())
        return;
    for (const ForbiddenPoint& point : m_form.game().BlackForbiddenPoints()) {
        drawCell(point.x, point.y, board_colors::CellFrame, board_colors::ForbiddenMark, ForbiddenPointMark);
        m_forbiddenShown.push_back(Move { point.x, point.y });
    }
}

void FormPainter::onFive(const FiveCells& five, TMark mark)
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
    const int secs = think.hours * 3600 + think.minutes * 60 + think.seconds;
    OfSide(side, c.laThink1, c.laThink2).setCaption(ThinkLabelText(thinkingDays));
    OfSide(side, c.gThink1, c.gThink2).setPosition(secs * 1000 + think.ms);
    OfSide(side, c.laMThink1, c.laMThink2).setCaption(GameTimeLabelText(gameUsedMs / MsPerDay));
    if (c.chbxTOPartie.checked())
        OfSide(side, c.GaugeMThink1, c.GaugeMThink2).setPosition(gameUsedMs);
}

void FormPainter::onMemoryTick(int side, std::uint32_t peakKB, std::uint32_t currentKB)
{
    auto& c = m_form.controls;
    c.laMxMM1.setCaption(StrFormat("max %u kB", unsigned(m_form.game().MaxMemoryKB[1])));
    OfSide(side, c.laMemory1, c.laMemory2).setCaption(MemoryLabelText(peakKB));
    OfSide(side, c.gauMem1, c.gauMem2).setPosition(int(peakKB));
    OfSide(side, c.gActMem1, c.gActMem2).setPosition(int(currentKB));
}

void FormPainter::onGameTimeCharged(int side, std::int32_t usedMs)
{
    auto& c = m_form.controls;
    OfSide(side, c.GaugeMThink1, c.GaugeMThink2).setPosition(usedMs);
    OfSide(side, c.laMThink1, c.laMThink2).setCaption(GameTimeLabelText(usedMs / MsPerDay));
}

void FormPainter::onNotice(const std::string& text) { m_form.view().ShowMessage(text); }

void FormPainter::onPausedAfterMove() { m_form.controls.bbContinueGame.setEnabled(true); }

void FormPainter::onSecondBrainChanged(const std::string& name) { m_form.controls.edP2.setText(name); }

void FormPainter::onBoardFilesWritten(const TPlayerSlot& first, const TPlayerSlot& second)
{
    m_form.view().SetApplicationTitle(StrFormat("%s-%s %d-%d", ToUpperAscii(Utf8Prefix(first.Name, 2)).c_str(),
        ToUpperAscii(Utf8Prefix(second.Name, 2)).c_str(), first.P1Win + first.P2Win, second.P1Win + second.P2Win));
}

void FormPainter::onGameEnded(const GameOutcome& outcome)
{
    auto& c = m_form.controls;
    c.bbContinueGame.setEnabled(false);
    c.tiHtmpl.setEnabled(true);
    const bool timeout = outcome.kind == GameOutcome::Kind::Timeout;
    if (!timeout && outcome.kind != GameOutcome::Kind::Error)
        return;
    OfSide(outcome.mover, c.laThink1, c.laThink2).setCaption(timeout ? "Timeout" : "Err");
    if (c.chbxBeep.checked())
        for (auto [frequency, duration] :
            { std::pair { 110, 10 }, { 110, 10 }, { 110, 10 }, { 220, 20 }, { 110, 10 }, { 220, 20 } })
            m_form.view().Beep(frequency, duration);
    if (c.chbxStopErr.checked())
        m_form.view().ShowMessage(outcome.errorText);
}

void FormPainter::onRosterChanged(const std::vector<std::string>& names) { m_form.controls.mmTournament.setLines(names); }

void FormPainter::onGamesCountLoaded(int games) { m_form.controls.seGamesCount.setValue(games); }

void FormPainter::onRulesLoaded(const TournamentRules& rules)
{
    auto& c = m_form.controls;
    c.se_TimeOut.setValue(rules.moveLimitS);
    c.seToler.setValue(rules.toleranceMs);
    c.seTOPartie.setValue(rules.gameLimitS);
    c.chbxTOPartie.setChecked(rules.gameLimitOn);
    c.seMem.setValue(rules.memoryLimitMB);
    c.chbxMem.setChecked(rules.memoryLimitOn);
    c.seGamesCount.setValue(rules.gamesPerPair);
    m_form.ShowLeague(rules.league);
}

void FormPainter::onLeagueLoaded(const League& league) { m_form.ShowLeague(league); }

void FormPainter::onTablesReset()
{
    auto& c = m_form.controls;
    const Tournament& tournament = m_form.tournament();
    m_form.RankingList.clear();
    c.gPlayed.setMaxValue(tournament.TotalGames());
    c.gPlayed.setPosition(0);
    // Nothing of an earlier tournament stays behind in the resized tables.
    c.sgResults.clearCells();
    c.sgResTmp.clearCells();
    ShowCells(c.sgResults, CrossTableShown(tournament.CrossTableCells()));
    c.sgResults.colWidths.assign(c.sgResults.colCount(), CrossColumnWidth);
    c.sgResults.rowHeight = CrossRowHeight;
    ShowCells(c.sgResTmp, tournament.StartSideTableCells());
}

void FormPainter::onPairStarted(const std::string& first, const std::string& second)
{
    m_form.controls.edP1.setText(first);
    m_form.controls.edP2.setText(second);
}

void FormPainter::onStartSideChanged(int side)
{
    auto& c = m_form.controls;
    (side == 2 ? c.rbP2 : c.rbP1).setChecked(true);
}

void FormPainter::onOpeningChosen(int index) { m_form.controls.openingIndexEdit.setValue(index); }

void FormPainter::onGameFinished(const GameOutcome&, int played, int total)
{
    auto& c = m_form.controls;
    c.gPlayed.setMaxValue(total);
    c.gPlayed.setPosition(played);
}

// Another organiser's match of the link counts in the played-games gauge and on the page as well.
void FormPainter::onPairMerged(int, int, int played, int total)
{
    auto& c = m_form.controls;
    c.gPlayed.setMaxValue(total);
    c.gPlayed.setPosition(played);
    c.tiHtmpl.setEnabled(true);
}

void FormPainter::showScores()
{
    auto& c = m_form.controls;
    const auto& seats = m_form.game().PlayerSlots;
    c.pa1sec.setCaption(ScorePanelText(seats[1].P1Win, seats[1].P2Win));
    c.pa2Sec.setCaption(ScorePanelText(seats[2].P1Win, seats[2].P2Win));
}

void FormPainter::onResultsChanged()
{
    auto& c = m_form.controls;
    const Tournament& tournament = m_form.tournament();
    showScores();
    if (tournament.TournamentMode) {
        ShowCells(c.sgResults, CrossTableShown(tournament.CrossTableCells()));
        ShowCells(c.sgResTmp, tournament.StartSideTableCells());
    }
    m_form.RankingList = tournament.Ranking();
    ShowCells(c.StringGrid1, RankingShown(tournament.RankingTableCells()));
    c.StringGrid1.rowHeight = RankingRowHeight;
    c.StringGrid1.colWidths.assign(RankingColumnWidths.begin(), RankingColumnWidths.end());
}

void FormPainter::onTournamentFinished()
{
    auto& c = m_form.controls;
    for (Control* control : std::initializer_list<Control*> { &c.gbxGame, &c.bbTournament, &c.ChBxRandom,
             &c.chbxDontPlazPats, &c.tbshRecord })
        control->setEnabled(true);
    c.bgctTournament.setTabEnabled(tabs::Rec, true);
    c.bbReplay.setEnabled(true);
    c.bbContinueTournament.setEnabled(false);
    c.bbContinueGames.setEnabled(false);
    c.sbPause.setEnabled(false);
    c.tiHtmpl.setEnabled(true);
    if (c.chbxShutDown.checked())
        c.tiShutDownPC.setEnabled(true);
}

void FormPainter::onTournamentLoaded(bool finished)
{
    auto& c = m_form.controls;
    c.bbContinueTournament.setEnabled(!finished);
    c.bbReplay.setEnabled(finished);
}

void FormPainter::onSaveFailed(const std::string& text) { m_form.TournamentSaveFailed(text); }

void FormPainter::onBooksLearnt(const LearnReport& report)
{
    auto& c = m_form.controls;
    c.laOB.setCaption(BookCountsText(report.count1, report.count2));
    c.gadj1.setPosition(report.gadj1);
    c.gadj2.setPosition(report.gadj2);
}

} // namespace korvane
