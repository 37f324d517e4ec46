/*
 * Drives Game through the controller fixture's form and checks what each board operation leaves
 * behind. That covers marks, counters and LastMove on the board, lines in the move list and record
 * memos, and the cell drawings the view collects. Switching painting off stops cell drawing but
 * not the record or the move list.
 */
#include "support/controller_fixture.h"

namespace korvane::test {
namespace {

class BoardOpsTest : public ControllerTest {
protected:
    // The game is reached through the form, so the memos and labels checked are the ones it feeds.
    Game& game() { return form->game(); }
};

TEST_F(BoardOpsTest, PlaceMoveKeepsRecordCountersAndLastMoveAndPaintsTheLists)
{
    // The arguments are x, y, the side's mark and the think time in milliseconds, which the record
    // keeps per move.
    game().PlaceMove(10, 9, 1, 1250);
    game().PlaceMove(11, 9, 2, 40);
    EXPECT_EQ(game().MoveCount, 2);
    EXPECT_EQ(game().board[10][9].Mark, 1);
    EXPECT_EQ(game().LastMove, (Move { 11, 9 }));
    const auto& moves = game().Record().Moves();
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[0].timeMs, 1250);
    EXPECT_EQ(moves[1].x, 11);
    // Side 1 is listed as x and side 2 as o; the record memo holds x,y,time per move.
    EXPECT_EQ(form->controls.moveListMemo.lines(),
        (std::vector<std::string> { "  1. x [10, 9]", "  2. o [11, 9]" }));
    EXPECT_EQ(
        form->controls.recordMemo.lines(), (std::vector<std::string> { "10,9,1250", "11,9,40" }));
    EXPECT_EQ(form->controls.moveLabel.caption(), "Move: 2");

    // The previous stone returns to normal colours, the new one is highlighted with the frame.
    ASSERT_GE(view.cells.size(), 2u);
    // The last two drawings are the redraw of the previous stone and the new stone.
    const CellDrawing& previous = view.cells[view.cells.size() - 2];
    const CellDrawing& latest = view.cells.back();
    EXPECT_EQ(previous.x, 10);
    EXPECT_EQ(previous.markColor, board_colors::CrossNormal);
    EXPECT_EQ(previous.frameColor, board_colors::CellFrame);
    EXPECT_EQ(latest.x, 11);
    EXPECT_EQ(latest.markColor, board_colors::RingHighlight);
    EXPECT_EQ(latest.frameColor, MakeRgb(180, 255, 130));
}

TEST_F(BoardOpsTest, WithPaintingOffNothingIsDrawnButTheRecordStaysWhole)
{
    form->controls.paintBox.setChecked(false);
    view.cells.clear();
    game().PlaceMove(1, 0, 2, 5);
    EXPECT_TRUE(view.cells.empty());
    EXPECT_EQ(form->controls.moveLabel.caption(), "--") << "the counter waits for the memory tick";
    EXPECT_EQ(form->controls.moveListMemo.count(), 1);
    ASSERT_EQ(game().Record().Moves().size(), 1u) << "the record does not depend on painting";
    EXPECT_EQ(game().Record().Lines().back(), "1,0,5");
}

TEST_F(BoardOpsTest, FullBoardCountsFourHundredAndAStoneOffTheBoardIsNeitherPlacedNorCounted)
{
    // Marks alternate between 1 and 2 by the parity of x + y, filling all 400 cells.
    for (int x = 0; x < DefaultBoardSize; ++x)
        for (int y = 0; y < DefaultBoardSize; ++y)
            game().PlaceMove(x, y, StoneMark(1 + (x + y) % 2), 0);
    EXPECT_EQ(game().MoveCount, 400);
    const std::size_t drawn = view.cells.size();
    // Column 20 is off the board. The call throws and leaves the count, the record, LastMove and
    // the drawings as they were.
    EXPECT_THROW(game().PlaceMove(20, 0, 1, 0), std::exception);
    EXPECT_EQ(game().MoveCount, 400);
    EXPECT_EQ(game().Record().Moves().size(), 400u);
    EXPECT_EQ(game().LastMove, (Move { 19, 19 }));
    EXPECT_EQ(view.cells.size(), drawn);
    EXPECT_FALSE(game().IsFreeCell(-1, -1));
    EXPECT_FALSE(game().IsFreeCell(19, 19));
}

TEST_F(BoardOpsTest, ClearBoardDrawsEveryCellEmptyEvenWithoutPainting)
{
    game().PlaceMove(3, 3, 1, 0);
    form->controls.paintBox.setChecked(false);
    view.cells.clear();
    // ClearBoard repaints all 400 cells whatever the paint box says, each without a mark and
    // filled from the background mask.
    game().ClearBoard();
    EXPECT_EQ(view.cells.size(), 400u);
    EXPECT_EQ(game().board[3][3].Mark, 0);
    EXPECT_FALSE(game().LastMove.IsReal());
    EXPECT_EQ(view.cells[0].fillColor, form->boardView.BackgroundMask[0][0]);
    for (const CellDrawing& cell : view.cells)
        ASSERT_EQ(cell.markType, 0);
}

TEST_F(BoardOpsTest, StepsThroughALoadedRecordAlternateSidesDrawAndLeaveTheListsAlone)
{
    form->controls.moveListMemo.setLines({ "kept" });
    // "11,11" has no time field but still counts as a move; "not a move" is a line StepRecordMove
    // passes over.
    game().LoadRecord({ "alpha", "beta", "10,10,300", "11,11", "not a move" }, 1);
    const std::vector<std::string> recordMemo = form->controls.recordMemo.lines();
    view.cells.clear();
    game().StepRecordMove();
    game().StepRecordMove();
    EXPECT_EQ(game().board[10][10].Mark, 1);
    EXPECT_EQ(game().board[11][11].Mark, 2);
    EXPECT_EQ(game().CurPlayerIndex, 1);
    EXPECT_EQ(view.cells.back().x, 11) << "a replayed stone is drawn";
    game().StepRecordMove(); // not a move: skipped, the side stays
    EXPECT_EQ(game().CurPlayerIndex, 1);
    EXPECT_TRUE(game().Record().AtEnd());
    game().StepRecordMove(); // past the end: nothing
    EXPECT_EQ(game().MoveCount, 2);
    // Stepping through a record places and draws stones but adds nothing to the move list or the
    // record memo.
    EXPECT_EQ(form->controls.moveListMemo.lines(), std::vector<std::string> { "kept" });
    EXPECT_EQ(form->controls.recordMemo.lines(), recordMemo);
    EXPECT_EQ(game().PlayerSlots[2].Name, "beta");
}

} // namespace
} // namespace korvane::test
