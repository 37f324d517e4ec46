/*
 * Plays small tournaments through the form fixture and checks how each way a game can end shows
 * up. A five shows in cell colours and the move list; wrong answers, timeouts and memory overruns
 * show in the error file and labels. Tie handling, think-time totals, and the pause and stop
 * buttons are checked too. Brains are test programs or pbrain-plan scripts, and outcomes collects
 * each finished game.
 */
#include "platform/clock.h"
#include "support/game_fixture.h"

#include <algorithm>

namespace korvane::test {
namespace {

using Kind = GameOutcome::Kind;

// Tournaments started with the START button: what the form paints of their games, and what the
// tournament credits and writes of them. The rules themselves are tested on the game alone.
class FormGameTest : public GameTest {
protected:
    // The error line of the only game, as the error file holds it.
    std::string ErrorLine()
    {
        // For one game the error file holds a start line, a header, the error line and an end
        // line, so the error is at index 2. Any other count comes back as a marker that shows in
        // the failure message.
        auto lines = ErrorFileLines();
        return lines.size() == 4 ? lines[2] : "<" + std::to_string(lines.size()) + " lines>";
    }

    // at() throws when the index is past the end of the roster.
    TournamentPlayer& Player(int index) { return *form->tournament().Roster.at(index); }
};

TEST_F(FormGameTest, FiveIsHighlightedListedAndCredited)
{
    // Side 1 plays x 3 to 7 on row 10, while side 2 skips x 7 on row 12. Side 1 therefore
    // completes five with its 5th stone, move 9 overall.
    ASSERT_TRUE(
        PlayTournament({ Plan("3,10;4,10;5,10;6,10;7,10"), Plan("3,12;4,12;5,12;6,12;8,12") }, 1));
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].kind, Kind::Five);

    // The five is highlighted: white fill in the highlight colour of the cross.
    ASSERT_GE(view.cells.size(), 5u);
    const CellDrawing& last = view.cells.back();
    EXPECT_EQ(last.fillColor, board_colors::FiveFill);
    EXPECT_EQ(last.markColor, board_colors::CrossHighlight);
    auto& c = form->controls;
    EXPECT_EQ(c.moveListMemo.count(), 9);
    // x is padded to two places, so 3 shows as " 3".
    EXPECT_EQ(c.moveListMemo.line(0), "  1. x [ 3,10]");
    EXPECT_EQ(c.moveListMemo.line(8), "  9. x [ 7,10]");

    // The winner's counters carry its five moves and the loser's its four.
    EXPECT_EQ(Player(0).WinStartSum, 1);
    EXPECT_EQ(Player(0).MovesCount, 5);
    EXPECT_EQ(Player(1).LoseSum, 1);
    EXPECT_EQ(Player(1).MovesCount, 4);
    EXPECT_EQ(Player(0).GamesCount, 1);
    EXPECT_EQ(Player(0).WinStart, 1) << "the match is credited";
    EXPECT_EQ(Player(1).Lose, 1);
    EXPECT_EQ(ErrorFileLines().size(), 3u) << "start, header and end lines only";
}

TEST_F(FormGameTest, WrongAnswersGoToTheErrorFileTheLabelAndTheCounters)
{
    // Four brains with one game per pair give six games, and each ends in an error by one side.
    ASSERT_TRUE(PlayTournament(
        { "pbrain-test-instant", "pbrain-test-occupied", Plan("0,19;25,3"), "pbrain-test-nomove" },
        1));
    ASSERT_EQ(outcomes.size(), 6u);
    std::vector<std::string> errors;
    for (const std::string& line : ErrorFileLines())
        if (line.find("Err AI") != std::string::npos)
            errors.push_back(line);
    ASSERT_EQ(errors.size(), 6u);
    for (std::size_t game = 0; game < outcomes.size(); ++game) {
        EXPECT_EQ(outcomes[game].kind, Kind::Error);
        // Each error line in the file matches the error text of its game's outcome, in game order.
        EXPECT_EQ(errors[game], outcomes[game].errorText) << "game " << game;
    }
    // The games carry their pair's roster indices.
    EXPECT_NE(errors[0].find("Hra 0,1"), std::string::npos) << errors[0];
    EXPECT_NE(errors[5].find("Hra 2,3"), std::string::npos) << errors[5];
    // The last game: the no-move brain, side 2, failed.
    EXPECT_EQ(form->controls.secondThinkLabel.caption(), "Err");
    // The no-move brain is in three of the six pairs, and each of those games ends by its error.
    // Each counts as a loss and not as a timeout.
    EXPECT_EQ(Player(3).ErrCount, 3) << "the no-move brain lost all its games by error";
    EXPECT_EQ(Player(3).LoseSum, 3);
    EXPECT_EQ(Player(3).TOCOunt, 0);
}

TEST_F(FormGameTest, TimeOutGoesToTheLabelTheLogAndTheCounters)
{
    // One second per move plus a tolerance of 200: the hanging brain exceeds both and is counted
    // as a timeout, not an error.
    form->controls.moveLimitEdit.setValue(1);
    form->controls.toleranceEdit.setValue(200);
    ASSERT_TRUE(PlayTournament({ "pbrain-test-instant", "pbrain-test-hang" }, 1));
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].kind, Kind::Timeout);
    EXPECT_NE(ErrorLine().find("  TIMEOUT "), std::string::npos) << ErrorLine();
    EXPECT_EQ(Player(1).TOCOunt, 1);
    EXPECT_EQ(Player(1).ErrCount, 0);
    EXPECT_EQ(form->controls.secondThinkLabel.caption(), "Timeout");
    const auto& log = form->controls.logMemo.lines();
    EXPECT_NE(std::find(log.begin(), log.end(), "OnTimeoutEvent"), log.end());
}

TEST_F(FormGameTest, MemoryOverrunIsShownInTheGaugesAndCounted)
{
    // The memhog brain is told to take 40 MB against a limit of 16 and to wait 800 ms, within the
    // 3 s move limit, so the overrun is what ends the game.
    setenv("KORVANE_TEST_MEMHOG_MB", "40", 1);
    setenv("KORVANE_TEST_DELAY_MS", "800", 1);
    form->controls.memoryLimitEdit.setValue(16);
    form->controls.moveLimitEdit.setValue(3);
    ASSERT_TRUE(PlayTournament({ "pbrain-test-instant", "pbrain-test-memhog" }, 1));
    unsetenv("KORVANE_TEST_MEMHOG_MB");
    unsetenv("KORVANE_TEST_DELAY_MS");
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].kind, Kind::Error);
    EXPECT_NE(ErrorLine().find("  MEMERR "), std::string::npos) << ErrorLine();
    EXPECT_EQ(Player(1).ErrCount, 1);
    auto& c = form->controls;
    EXPECT_GT(c.secondPeakMemoryGauge.position(), 16 * 1024);
    // The gauge's scale is the limit times 1024, and the peak passes it.
    EXPECT_EQ(c.secondPeakMemoryGauge.maxValue(), 16 * 1024);
    const std::string label = c.secondMemoryLabel.caption();
    EXPECT_EQ(label.substr(label.size() - 3), " MB") << label;
}

TEST_F(FormGameTest, TiesAreCreditedAndBreakOnTieComesFromItsCheckBox)
{
    // Both passes expect one game and one tie, so each PlayTournament starts the roster counters
    // afresh.
    for (bool breakOnTie : { false, true }) {
        SCOPED_TRACE(breakOnTie ? "break on tie" : "full board");
        form->controls.breakOnTieBox.setChecked(breakOnTie);
        ASSERT_TRUE(
            PlayTournament({ "pbrain-plan fillgaps:0", "pbrain-plan fillgaps:1" }, 1, 60000));
        EXPECT_EQ(outcomes.back().kind, Kind::Tie);
        const int listed = form->controls.moveListMemo.count();
        if (breakOnTie) {
            // With break on tie the game stops between 301 and 320 moves; without it the board
            // fills to 400.
            EXPECT_GT(listed, 300);
            EXPECT_LE(listed, 320);
        } else {
            EXPECT_EQ(listed, 400);
        }
        EXPECT_EQ(Player(0).Tie, 1) << "the match is drawn";
        EXPECT_EQ(Player(0).GamesCount, 1);
        EXPECT_EQ(Player(0).LoseSum + Player(1).LoseSum, 0);
    }
}

TEST_F(FormGameTest, KorvaneBeatsTheRandomBrainWithinItsMoveTime)
{
    form->controls.moveLimitEdit.setValue(1);
    form->controls.toleranceEdit.setValue(0);
    ASSERT_TRUE(PlayTournament({ "pbrain-korvane", "pbrain-test-random" }, 6, 120000));
    const TournamentPlayer& korvane = Player(0);
    // Of six games, at least five must be won, with no timeouts or errors under a 1 s limit and no
    // tolerance.
    EXPECT_GE(korvane.WinStartSum + korvane.WinNotStartSum, 5);
    EXPECT_EQ(korvane.TOCOunt + korvane.ErrCount, 0);
}

TEST_F(FormGameTest, OpeningOfTheListIsListedMoveByMove)
{
    auto& c = form->controls;
    c.useOpeningBox.setChecked(true);
    c.openingIndexEdit.setValue(2); // "[10,10][09,09][08,08][09,11][11,10]"
    ASSERT_TRUE(PlayTournament({ "pbrain-test-instant", "pbrain-test-instant" }, 1));
    const auto& moves = c.moveListMemo.lines();
    ASSERT_GE(moves.size(), 5u);
    EXPECT_EQ(moves[0], "  1. x [10,10]");
    // Coordinates below 10 are padded, so 9 shows as " 9".
    EXPECT_EQ(moves[1], "  2. o [ 9, 9]");
    EXPECT_EQ(moves[4], "  5. x [11,10]");
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].kind, Kind::Five) << outcomes[0].errorText;
}

TEST_F(FormGameTest, ThinkTimesReachTheRoster)
{
    setenv("KORVANE_TEST_DELAY_MS", "300", 1);
    ASSERT_TRUE(PlayTournament({ "pbrain-test-instant", "pbrain-test-slow" }, 1, 120000));
    unsetenv("KORVANE_TEST_DELAY_MS");
    ASSERT_EQ(outcomes.size(), 1u);
    // sides[2] holds the second side's statistics, which here are the slow brain's.
    const SideStats& slow = outcomes[0].sides[2];
    EXPECT_EQ(Player(1).MovesCount, slow.moves);
    EXPECT_EQ(Player(1).ThinkTime, slow.thinkTime);
    EXPECT_EQ(Player(1).MaxThink, slow.maxThink);
    // ThinkTime and MaxThink are fractions of a day; multiplied by MsPerDay they give
    // milliseconds, and every move takes at least the 300 ms delay.
    EXPECT_GE(Player(1).MaxThink * MsPerDay, 300);
    EXPECT_GE(Player(1).ThinkTime * MsPerDay, 300.0 * Player(1).MovesCount)
        << "every move at least 300 ms";
    EXPECT_NEAR(form->tournament().TotalThinkTime, outcomes[0].totalThinkTime, 1e-12);
}

TEST_F(FormGameTest, PauseButtonHoldsTheNextMoveUntilContinue)
{
    auto& c = form->controls;
    Game& game = form->game();
    setenv("KORVANE_TEST_DELAY_MS", "200", 1);
    c.brainListMemo.setLines({ "pbrain-test-slow", "pbrain-test-slow" });
    c.gamesPerPairEdit.setValue(1);
    c.startTournamentButton.click();
    // Pause is pressed while side 1 is busy, so a move is in progress.
    ASSERT_TRUE(WaitUntil([&] { return game.PlayerOf(1) && game.PlayerOf(1)->IsBusy(); }, 5000));
    c.pauseButton.click();
    ASSERT_TRUE(c.pauseButton.down());
    ASSERT_TRUE(WaitUntil([&] { return game.PausedAfterMove(); }, 5000))
        << "the move in progress finishes";
    const int moves = game.MoveCount;
    EXPECT_TRUE(c.continueGameButton.enabled());
    // Events are pumped for 500 ms to give the game every chance to ask the next side.
    PumpEvents(500);
    EXPECT_EQ(game.MoveCount, moves) << "the next side is not asked while paused";
    c.continueGameButton.click();
    EXPECT_FALSE(c.continueGameButton.enabled());
    ASSERT_TRUE(WaitUntil([&] { return game.MoveCount > moves; }, 5000));
    // Continue releases one move only; the pause stays on until the pause button is clicked again.
    EXPECT_TRUE(WaitUntil([&] { return game.PausedAfterMove(); }, 5000))
        << "still paused after one move";
    c.pauseButton.click();
    EXPECT_FALSE(game.Paused());
    EXPECT_TRUE(WaitUntil([&] { return form->tournament().TournamentFinished; }, 30000));
    unsetenv("KORVANE_TEST_DELAY_MS");
}

TEST_F(FormGameTest, StopLeavesTheControlsUsableAndNoBrainRunning)
{
    auto& c = form->controls;
    c.brainListMemo.setLines({ "pbrain-test-hang", "pbrain-test-instant" });
    c.startTournamentButton.click();
    ASSERT_TRUE(WaitUntil(
        [&] { return form->game().PlayerOf(1) && form->game().PlayerOf(1)->IsBusy(); }, 5000));
    EXPECT_FALSE(c.brainListMemo.enabled());
    c.stopTournamentButton.click();
    EXPECT_FALSE(form->game().Running());
    EXPECT_EQ(form->game().PlayerOf(1), nullptr);
    EXPECT_TRUE(c.brainListMemo.enabled());
    EXPECT_TRUE(c.startTournamentButton.enabled());
    EXPECT_FALSE(c.pauseButton.enabled());
    // No brain process may remain under the home directory after Stop.
    EXPECT_TRUE(WaitUntil([&] { return ProcessesIn(home.path()) == 0; }, 3000))
        << "a brain was left running";
    PumpEvents(300);
    // A stopped game reports no outcome.
    EXPECT_TRUE(outcomes.empty());
}

} // namespace
} // namespace korvane::test
