#include "support/controller_fixture.h"

namespace korvane::test {
namespace {

class BoardOpsTest : public ControllerTest {
protected:
    void StartTournamentGame()
    {
        form->TournamentMode = true;
        form->Roster.push_back(std::make_unique<TTournamentPlayer>("a"));
        form->TournamentPlayers[1] = form->Roster.back().get();
    }
};

TEST_F(BoardOpsTest, PlaceMoveKeepsListsCountersAndLastMove)
{
    StartTournamentGame();
    form->PlaceMove(10, 9, 1, 1250);
    form->PlaceMove(11, 9, 2, 40);
    EXPECT_EQ(form->MoveCount, 2);
    EXPECT_EQ(form->board[10][9].Mark, 1);
    EXPECT_EQ(form->LastMove.x, 11);
    EXPECT_EQ(form->TournamentPlayers[1]->MovesCount, 2) << "counted for the side to move";
    EXPECT_EQ(form->controls.mmMoves.lines(), (std::vector<std::string> { "  1. x [10, 9]", "  2. o [11, 9]" }));
    EXPECT_EQ(form->controls.mmRecord.lines(), (std::vector<std::string> { "10,9,1250", "11,9,40" }));
    EXPECT_EQ(form->controls.laMove.caption(), "Tah: 2");

    // The previous stone returns to normal colours, the new one is highlighted with the frame.
    ASSERT_GE(view.cells.size(), 2u);
    const CellDrawing& previous = view.cells[view.cells.size() - 2];
    const CellDrawing& latest = view.cells.back();
    EXPECT_EQ(previous.x, 10);
    EXPECT_EQ(previous.markColor, board_colors::CrossNormal);
    EXPECT_EQ(previous.frameColor, board_colors::CellFrame);
    EXPECT_EQ(latest.x, 11);
    EXPECT_EQ(latest.markColor, board_colors::RingHighlight);
    EXPECT_EQ(latest.frameColor, MakeRgb(180, 255, 130));
}

TEST_F(BoardOpsTest, ReplayModeAndPaintingOffLeaveTheListsAlone)
{
    StartTournamentGame();
    form->SetReplayMode(true);
    form->PlaceMove(0, 0, 1, 5);
    EXPECT_EQ(form->MoveCount, 1);
    EXPECT_EQ(form->LastMove.x, 0);
    EXPECT_TRUE(form->controls.mmMoves.lines().empty());
    EXPECT_TRUE(form->controls.mmRecord.lines().empty());

    form->SetReplayMode(false);
    form->controls.chbxPaint.setChecked(false);
    view.cells.clear();
    form->PlaceMove(1, 0, 2, 5);
    EXPECT_EQ(form->controls.mmMoves.count(), 1);
    EXPECT_TRUE(form->controls.mmRecord.lines().empty()) << "no record lines without painting";
    EXPECT_TRUE(view.cells.empty());
}

TEST_F(BoardOpsTest, FullBoardCountsFourHundredAndOutsideRaises)
{
    for (int x = 0; x < BoardSize; ++x)
        for (int y = 0; y < BoardSize; ++y)
            form->PlaceMove(x, y, TMark(1 + (x + y) % 2), 0);
    EXPECT_EQ(form->MoveCount, 400);
    EXPECT_THROW(form->PlaceMove(20, 0, 1, 0), std::exception);
    EXPECT_FALSE(form->IsFreeCell(-1, -1));
    EXPECT_FALSE(form->IsFreeCell(19, 19));
}

TEST_F(BoardOpsTest, ClearBoardDrawsEveryCellEmptyEvenWithoutPainting)
{
    form->PlaceMove(3, 3, 1, 0);
    form->controls.chbxPaint.setChecked(false);
    view.cells.clear();
    form->ClearBoard();
    EXPECT_EQ(view.cells.size(), 400u);
    EXPECT_EQ(form->board[3][3].Mark, 0);
    EXPECT_FALSE(form->LastMove.IsReal());
    EXPECT_EQ(view.cells[0].fillColor, form->boardView.BackgroundMask[0][0]);
}

TEST_F(BoardOpsTest, StepRecordMoveAlternatesSidesAndStopsAtTheEnd)
{
    form->controls.mmRecord.setLines({ "alpha", "beta", "10,10,300", "11,11", "not a move" });
    form->controls.mmRecord.tag = 2;
    form->SetReplayMode(true);
    form->StepRecordMove();
    form->StepRecordMove();
    EXPECT_EQ(form->board[10][10].Mark, 1);
    EXPECT_EQ(form->board[11][11].Mark, 2);
    EXPECT_EQ(form->CurPlayerIndex, 1);
    form->StepRecordMove(); // no comma: skipped, cursor moves on
    form->StepRecordMove(); // past the end: nothing
    EXPECT_EQ(form->controls.mmRecord.tag, 5);
    EXPECT_EQ(form->MoveCount, 2);
}

} // namespace
} // namespace korvane::test
