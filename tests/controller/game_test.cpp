#include "support/game_fixture.h"

#include "core/text_util.h"
#include "platform/text_file.h"

namespace korvane::test {
namespace {

using Kind = GameOutcome::Kind;

std::string Plan(const std::string& moves) { return "pbrain-plan moves:" + moves; }

class GameRulesTest : public GameTest {
protected:
    // The error line of the only game, as the error file holds it.
    std::string ErrorLine()
    {
        auto lines = ErrorFileLines();
        return lines.size() == 4 ? lines[2] : std::string("<") + std::to_string(lines.size()) + " lines>";
    }

    TTournamentPlayer& Record(int index) { return *form->Roster.at(index); }
};

TEST_F(GameRulesTest, FiveWinsAndIsCountedForTheStartingSide)
{
    ASSERT_TRUE(PlayTournament({ Plan("3,10;4,10;5,10;6,10;7,10"), Plan("3,12;4,12;5,12;6,12;8,12") }, 1));
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].kind, Kind::Five);
    EXPECT_EQ(outcomes[0].winner, 1);
    EXPECT_EQ(outcomes[0].moves, 9);
    EXPECT_EQ(form->board[7][10].Mark, 1);
    EXPECT_EQ(form->PlayerSlots[1].P1Win, 1);
    EXPECT_EQ(form->PlayerSlots[2].P1Win + form->PlayerSlots[2].P2Win, 0);
    EXPECT_EQ(Record(0).WinStartSum, 1);
    EXPECT_EQ(Record(0).MovesCount, 5);
    EXPECT_EQ(Record(1).LoseSum, 1);
    EXPECT_EQ(Record(1).MovesCount, 4);
    EXPECT_EQ(Record(0).GamesCount, 1);
    EXPECT_EQ(Record(0).WinStart, 1) << "the match is credited";
    EXPECT_EQ(Record(1).Lose, 1);
    EXPECT_EQ(ErrorFileLines().size(), 3u) << "start, header and end lines only";

    // The five is highlighted: white fill in the highlight colour of the cross.
    ASSERT_GE(view.cells.size(), 5u);
    const CellDrawing& last = view.cells.back();
    EXPECT_EQ(last.fillColor, board_colors::FiveFill);
    EXPECT_EQ(last.markColor, board_colors::CrossHighlight);

    auto record = TournamentFileLines("0102pbpb01.rec");
    ASSERT_EQ(record.size(), 11u);
    EXPECT_EQ(record[0], Plan("3,10;4,10;5,10;6,10;7,10"));
    EXPECT_EQ(record[2].rfind("3,10,", 0), 0u);
    EXPECT_EQ(record[10].rfind("7,10,", 0), 0u);
    EXPECT_EQ(form->controls.mmMoves.line(0), "  1. x [ 3,10]");
}

TEST_F(GameRulesTest, OverlineAndFiveOnTheEdgeWin)
{
    ASSERT_TRUE(PlayTournament({ Plan("0,0;1,0;2,0;3,0;5,0;4,0"), Plan("0,5;1,5;2,5;10,10;12,12"),
                                   Plan("15,0;16,0;17,0;18,0;19,0") },
        1));
    ASSERT_EQ(outcomes.size(), 3u);
    EXPECT_EQ(outcomes[0].kind, Kind::Five) << "six in a row wins";
    EXPECT_EQ(outcomes[0].winner, 1);
    EXPECT_EQ(outcomes[0].moves, 11);
    // Pair (0, 2): the edge five on row 0, x = 15..19.
    EXPECT_EQ(outcomes[1].kind, Kind::Five);
    EXPECT_EQ(outcomes[1].winner, 2);
}

TEST_F(GameRulesTest, IllegalAnswersLoseWithTheirErrorTexts)
{
    ASSERT_TRUE(PlayTournament({ "pbrain-test-instant", "pbrain-test-occupied", Plan("0,19;25,3"),
                                   "pbrain-test-nomove" },
        1));
    ASSERT_EQ(outcomes.size(), 6u);
    std::vector<std::string> errors;
    for (const std::string& line : ErrorFileLines())
        if (line.find("Err AI") != std::string::npos)
            errors.push_back(line);
    ASSERT_EQ(errors.size(), 6u);
    // (0,1): the occupied-cell brain answers a stone that is there already.
    EXPECT_NE(errors[0].find("TGomoPlayer_Pipe (Err AI \"pbrain-test-occupied\""), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("  TAH ["), std::string::npos);
    EXPECT_EQ(outcomes[0].kind, Kind::Error);
    EXPECT_EQ(outcomes[0].winner, 1);
    // (0,2): a move outside the board.
    EXPECT_NE(errors[1].find("TAH [25,3]"), std::string::npos) << errors[1];
    // (0,3): no move.
    EXPECT_NE(errors[2].find("TAH [-1,-1]"), std::string::npos) << errors[2];
    EXPECT_EQ(Record(3).ErrCount, 3) << "the no-move brain lost all its games by error";
    EXPECT_EQ(Record(3).LoseSum, 3);
    EXPECT_EQ(Record(3).TOCOunt, 0);
    EXPECT_NE(errors[0].find("Hra 0,1"), std::string::npos);
}

TEST_F(GameRulesTest, HangingBrainTimesOutWithItsWholeSeconds)
{
    form->controls.se_TimeOut.setValue(1);
    form->controls.seToler.setValue(200);
    form->se_TimeOutChange();
    ASSERT_TRUE(PlayTournament({ "pbrain-test-instant", "pbrain-test-hang" }, 1));
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].kind, Kind::Timeout);
    EXPECT_EQ(outcomes[0].winner, 1);
    EXPECT_NE(ErrorLine().find("  TIMEOUT 1"), std::string::npos) << ErrorLine();
    EXPECT_EQ(Record(1).TOCOunt, 1);
    EXPECT_EQ(form->controls.laThink2.caption(), "Timeout");
    EXPECT_NE(std::find(form->controls.mmLog.lines().begin(), form->controls.mmLog.lines().end(), "OnTimeoutEvent"),
        form->controls.mmLog.lines().end());
}

TEST_F(GameRulesTest, BrainBreakingTheProtocolIsScoredAsATimeOut)
{
    ASSERT_TRUE(PlayTournament({ "pbrain-test-garbage", "pbrain-test-instant" }, 1));
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].kind, Kind::Timeout);
    EXPECT_EQ(outcomes[0].winner, 2);
    EXPECT_EQ(Record(0).TOCOunt, 1);
}

TEST_F(GameRulesTest, MemoryOverrunLosesWithThePeakInKilobytes)
{
    setenv("KORVANE_TEST_MEMHOG_MB", "40", 1);
    setenv("KORVANE_TEST_DELAY_MS", "800", 1);
    form->controls.seMem.setValue(16);
    form->controls.se_TimeOut.setValue(3);
    ASSERT_TRUE(PlayTournament({ "pbrain-test-instant", "pbrain-test-memhog" }, 1));
    unsetenv("KORVANE_TEST_MEMHOG_MB");
    unsetenv("KORVANE_TEST_DELAY_MS");
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].kind, Kind::Error);
    const std::string line = ErrorLine();
    const auto at = line.find("  MEMERR ");
    ASSERT_NE(at, std::string::npos) << line;
    EXPECT_GT(std::stoi(line.substr(at + 9)), 16 * 1024);
    EXPECT_GT(form->MaxMemoryKB[2], 16 * 1024);
}

TEST_F(GameRulesTest, FullBoardWithoutFiveIsATie)
{
    ASSERT_TRUE(PlayTournament({ "pbrain-plan fill:0", "pbrain-plan fill:1" }, 1, 60000));
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].kind, Kind::Tie);
    EXPECT_EQ(outcomes[0].winner, 0);
    EXPECT_EQ(outcomes[0].moves, 400);
    EXPECT_EQ(Record(0).Tie, 1);
    EXPECT_EQ(Record(0).GamesCount, 1);
    EXPECT_EQ(Record(0).LoseSum + Record(1).LoseSum, 0);
}

TEST_F(GameRulesTest, BreakOnTieEndsAHopelessGameAfterMove300)
{
    form->controls.chbxDontPlazPats.setChecked(true);
    ASSERT_TRUE(PlayTournament({ "pbrain-plan fillgaps:0", "pbrain-plan fillgaps:1" }, 1, 60000));
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].kind, Kind::Tie);
    EXPECT_EQ(outcomes[0].moves, 400) << "the tie forces the count to 400";
    EXPECT_GT(form->controls.mmMoves.count(), 300);
    EXPECT_LE(form->controls.mmMoves.count(), 320);
}

TEST_F(GameRulesTest, KorvaneBeatsTheRandomBrainWithinItsMoveTime)
{
    form->controls.se_TimeOut.setValue(1);
    form->controls.seToler.setValue(0);
    form->se_TimeOutChange();
    ASSERT_TRUE(PlayTournament({ "pbrain-korvane", "pbrain-test-random" }, 6, 120000));
    const TTournamentPlayer& korvane = Record(0);
    EXPECT_GE(korvane.WinStartSum + korvane.WinNotStartSum, 5);
    EXPECT_EQ(korvane.TOCOunt + korvane.ErrCount, 0);
    EXPECT_LT(korvane.MaxThink * 86400000.0, 1000);
}

TEST_F(GameRulesTest, ForcedOpeningIsPlayedThroughThePlayers)
{
    auto& c = form->controls;
    c.CheckBox3.setChecked(true);
    c.SpinEdit1.setValue(2); // "[10,10][09,09][08,08][09,11][11,10]"
    ASSERT_TRUE(PlayTournament({ "pbrain-test-instant", "pbrain-test-instant" }, 1));
    const auto& moves = c.mmMoves.lines();
    ASSERT_GE(moves.size(), 5u);
    EXPECT_EQ(moves[0], "  1. x [10,10]");
    EXPECT_EQ(moves[1], "  2. o [ 9, 9]");
    EXPECT_EQ(moves[4], "  5. x [11,10]");
    ASSERT_EQ(outcomes.size(), 1u);
    // The brains were told the opening's stones with BOARD, so they answer free cells.
    EXPECT_EQ(outcomes[0].kind, Kind::Five);
    EXPECT_GT(outcomes[0].moves, 5);
}

TEST_F(GameRulesTest, ThinkTimesAreChargedWithinLooseBounds)
{
    setenv("KORVANE_TEST_DELAY_MS", "300", 1);
    ASSERT_TRUE(PlayTournament({ "pbrain-test-instant", "pbrain-test-slow" }, 1, 120000));
    unsetenv("KORVANE_TEST_DELAY_MS");
    const double msPerDay = 86400000.0;
    // Averages for the upper bounds: one move of a busy machine may take longer.
    const auto average = [&](const TTournamentPlayer& p) { return p.ThinkTime * msPerDay / p.MovesCount; };
    EXPECT_LT(average(Record(0)), 50);
    EXPECT_GE(Record(1).MaxThink * msPerDay, 300);
    EXPECT_LT(average(Record(1)), 400);
    EXPECT_GE(Record(1).ThinkTime * msPerDay, 300.0 * Record(1).MovesCount) << "every move at least 300 ms";
}

TEST_F(GameRulesTest, PauseHoldsTheNextMoveUntilContinue)
{
    auto& c = form->controls;
    setenv("KORVANE_TEST_DELAY_MS", "200", 1);
    c.mmTournament.setLines({ "pbrain-test-slow", "pbrain-test-slow" });
    c.seGamesCount.setValue(1);
    c.bbTournament.click();
    unsetenv("KORVANE_TEST_DELAY_MS");
    ASSERT_TRUE(WaitUntil([&] { return form->GomoPlayers[1] && form->GomoPlayers[1]->IsBusy(); }, 5000));
    c.sbPause.click();
    ASSERT_TRUE(c.sbPause.down());
    ASSERT_TRUE(WaitUntil([&] { return form->PausedAfterMove; }, 5000)) << "the move in progress finishes";
    const int moves = form->MoveCount;
    EXPECT_TRUE(c.bbContinueGame.enabled());
    PumpEvents(500);
    EXPECT_EQ(form->MoveCount, moves) << "the next side is not asked while paused";
    c.bbContinueGame.click();
    ASSERT_TRUE(WaitUntil([&] { return form->MoveCount > moves; }, 5000));
    EXPECT_TRUE(WaitUntil([&] { return form->PausedAfterMove; }, 5000)) << "still paused after one move";
    c.sbPause.click();
    EXPECT_TRUE(WaitUntil([&] { return form->TournamentFinished; }, 30000));
}

TEST_F(GameRulesTest, StopLeavesTheControlsUsableAndTheClockOff)
{
    auto& c = form->controls;
    c.mmTournament.setLines({ "pbrain-test-hang", "pbrain-test-instant" });
    c.bbTournament.click();
    ASSERT_TRUE(WaitUntil([&] { return c.tiTO.enabled(); }, 5000));
    EXPECT_FALSE(c.mmTournament.enabled());
    c.bbStopTournament.click();
    EXPECT_FALSE(c.tiTO.enabled());
    EXPECT_TRUE(c.mmTournament.enabled());
    EXPECT_TRUE(c.bbTournament.enabled());
    EXPECT_FALSE(c.sbPause.enabled());
    PumpEvents(300);
    EXPECT_FALSE(c.tiTO.enabled());
}

} // namespace
} // namespace korvane::test
