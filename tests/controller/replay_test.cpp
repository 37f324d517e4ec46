/*
 * Plays short tournaments, reloads the saved records and replays them, and checks that a replay
 * ends in the same results. Each comparison is made cell by cell through GridCells, which skips
 * the rows of think times. A replay refreshes the grids and shows log lines, but leaves the error
 * file and the message file as they were. Further tests cover records written with painting off, a
 * record with no moves, and loading one record by hand, where the digits in its name choose the
 * side to move.
 */
#include "platform/run_folder.h"
#include "platform/text_file.h"
#include "support/game_fixture.h"

namespace korvane::test {
namespace {

using Kind = GameOutcome::Kind;

// The texts of a grid, column by column, without the rows of think times: a record keeps each
// think time in whole milliseconds only.
std::vector<std::vector<std::string>> GridCells(const StringGrid& grid)
{
    // One inner vector per column; rows are appended only if they are kept.
    std::vector<std::vector<std::string>> cells(grid.colCount());
    for (int row = 0; row < grid.rowCount(); ++row) {
        // rfind with position 0 is a prefix test: any row whose first cell starts with "time" is
        // skipped.
        if (grid.cell(0, row).rfind("time", 0) == 0)
            continue;
        for (int col = 0; col < grid.colCount(); ++col)
            cells[col].push_back(grid.cell(col, row));
    }
    return cells;
}

using ReplayTest = GameTest;

TEST_F(ReplayTest, ReplayOfSavedRecordsEndsWithTheSameResultsAndWritesNothing)
{
    ASSERT_TRUE(PlayTournament(
        { "pbrain-test-instant", "pbrain-test-nomove", "pbrain-plan moves:0,0;1,0" }, 2));
    const std::vector<GameOutcome> played = outcomes;
    ASSERT_EQ(played.size(), 6u);
    auto& c = form->controls;
    const auto crossTable = GridCells(c.crossTableGrid);
    const auto ranking = GridCells(c.rankingGrid);
    const auto errorFile = ErrorFileLines();
    // Drains the queued lines first so that the message file is complete before its bytes are kept
    // for comparison.
    form->onLogTimer();
    const std::string messageFile = ReadBytes(home.file("Test/KorvaneMsg.log"));
    ASSERT_FALSE(messageFile.empty());

    outcomes.clear();
    c.messageMemo.clear();
    // The cross table is emptied so that a match afterwards must come from the replay, not from
    // the cells left behind.
    c.crossTableGrid.clearCells();
    // A zero wait for the replay.
    c.remoteReplayWaitEdit.setValue(0);
    c.loadTournamentButton.click();
    ASSERT_TRUE(form->tournament().TournamentFinished);
    ASSERT_TRUE(c.replayButton.enabled());
    // A finished tournament can be replayed but not continued.
    EXPECT_FALSE(c.continueTournamentButton.enabled());
    c.replayButton.click();
    ASSERT_TRUE(WaitUntil([&] { return form->tournament().TournamentFinished; }, 30000));
    ASSERT_EQ(outcomes.size(), played.size());
    for (std::size_t i = 0; i < played.size(); ++i) {
        EXPECT_EQ(outcomes[i].winner, played[i].winner) << "game " << i;
        EXPECT_EQ(outcomes[i].moves, played[i].moves) << "game " << i;
        // A game lost by a wrong move ends at the end of its record with (-1, -1): an error again.
        EXPECT_EQ(outcomes[i].kind, played[i].kind == Kind::Timeout ? Kind::Error : played[i].kind)
            << "game " << i;
    }
    EXPECT_EQ(GridCells(c.crossTableGrid), crossTable);
    EXPECT_EQ(GridCells(c.rankingGrid), ranking);
    // Comparing with the lines read before the replay shows that nothing was added to the error
    // file.
    EXPECT_EQ(ErrorFileLines(), errorFile) << "a replay writes no error file";
    form->onLogTimer();
    EXPECT_GT(c.messageMemo.count(), 0) << "the replay's log lines are shown";
    EXPECT_EQ(ReadBytes(home.file("Test/KorvaneMsg.log")), messageFile)
        << "but not written to the message file";
}

TEST_F(ReplayTest, RecordsAreWholeWithoutPaintingAndOneWithoutMovesEndsItsReplayAtOnce)
{
    // Painting is off, to show that records are written in full even when the board is not drawn.
    form->controls.paintBox.setChecked(false);
    ASSERT_TRUE(PlayTournament({ "pbrain-test-instant", "pbrain-test-instant" }, 1));
    ASSERT_EQ(outcomes.size(), 1u);
    const auto record = TournamentFileLines("0102pbpb01.rec");
    ASSERT_EQ(record.size(), std::size_t(2 + outcomes[0].moves)) << "two names, then every stone";
    EXPECT_EQ(record[0], "pbrain-test-instant");
    for (std::size_t i = 2; i < record.size(); ++i)
        EXPECT_EQ(std::count(record[i].begin(), record[i].end(), ','), 2) << record[i];

    // A record cut down to its names replays as a game whose first move is missing.
    WriteTextLines(home.file("Test/0102pbpb01.rec"), { record[0], record[1] });
    outcomes.clear();
    form->controls.remoteReplayWaitEdit.setValue(0);
    form->controls.loadTournamentButton.click();
    form->controls.replayButton.click();
    ASSERT_TRUE(WaitUntil([&] { return form->tournament().TournamentFinished; }, 10000));
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].kind, Kind::Error);
    // With no first move in the record, the side that should start it loses, at zero moves.
    EXPECT_EQ(outcomes[0].winner, 2) << "the starting side loses";
    EXPECT_EQ(outcomes[0].moves, 0);
}

TEST_F(ReplayTest, DebugLoadPicksTheSideToMoveFromTheDigits)
{
    auto& c = form->controls;
    Game& game = form->game();
    // Makes the tournament folder so the record can be written into it.
    form->tournament().GetTournamentDir();
    WriteTextLines(
        home.file("Test/0103pbpb02.rec"), { "pbrain-a", "pbrain-b", "10,10,5", "11,11,5" });
    // The side is preset to 1 so that a change to 2 can only come from the file's digits.
    game.CurPlayerIndex = 1;
    c.recordFileEdit.setText("0103pbpb02.rec");
    c.loadRecordButton.click();
    EXPECT_EQ(game.CurPlayerIndex, 2) << "010302 is even";
    EXPECT_EQ(c.firstSeatEdit.text(), "pbrain-a");
    EXPECT_EQ(game.PlayerSlots[2].Name, "pbrain-b");
    EXPECT_EQ(c.recordMemo.count(), 4);
    c.nextRecordMoveButton.click();
    // After one step, the first stone of the record is on the board, carrying the mark of side 2,
    // the side chosen by the load.
    EXPECT_EQ(game.board[10][10].Mark, game.MarkOfSide(2));
    // The file protocol's files are the run's own, not the home folder's.
    EXPECT_EQ(ReadBytes(JoinPath(RunFolderPath(home.path()), "Tah.dat")), "x\r\n") << "side 1 is to move after the step";
    // A good load shows no message box.
    EXPECT_TRUE(view.messages.empty());

    // Neither name gives a usable record, so each load leaves the side to move as it was.
    for (const char* name : { "record.rec", "99999999999.rec" }) {
        game.CurPlayerIndex = 1;
        c.recordFileEdit.setText(name);
        c.loadRecordButton.click();
        EXPECT_EQ(game.CurPlayerIndex, 1) << name;
    }
    ASSERT_EQ(view.messages.size(), 2u);
    // Only the first message is checked word for word; it names the full path inside the
    // tournament folder.
    EXPECT_EQ(view.messages[0], "Cannot open file \"" + home.file("Test/record.rec") + "\".");
    c.nextRecordMoveButton.click(); // past the end of an empty record: nothing happens
    EXPECT_EQ(game.board[10][10].Mark, 0);
    // The step over an empty record neither places a stone nor counts a move.
    EXPECT_EQ(game.MoveCount, 0);
}

} // namespace
} // namespace korvane::test
