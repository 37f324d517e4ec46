#include "support/game_fixture.h"

#include "platform/text_file.h"

#include <stdexcept>

namespace korvane::test {
namespace {

using Kind = GameOutcome::Kind;

// A view whose event processing fails once, as an unexpected error inside a move check would.
class FailingOnceView : public RecordingView {
public:
    void ProcessMessages() override
    {
        if (failNext) {
            failNext = false;
            throw std::runtime_error("boom");
        }
        RecordingView::ProcessMessages();
    }
    bool failNext = false;
};

using ReplayTest = GameTest;

TEST_F(ReplayTest, ReplayOfSavedRecordsEndsWithTheSameResults)
{
    ASSERT_TRUE(PlayTournament({ "pbrain-test-instant", "pbrain-test-nomove", "pbrain-plan moves:0,0;1,0" }, 2));
    const std::vector<GameOutcome> played = outcomes;
    ASSERT_EQ(played.size(), 6u);
    const auto errorFile = ErrorFileLines();

    outcomes.clear();
    auto& c = form->controls;
    c.seRemoteReplWait.setValue(0);
    c.bbLoadTournament.click();
    ASSERT_TRUE(form->TournamentFinished);
    ASSERT_TRUE(c.bbReplay.enabled());
    c.bbReplay.click();
    ASSERT_TRUE(WaitUntil([&] { return form->TournamentFinished; }, 30000));
    ASSERT_EQ(outcomes.size(), played.size());
    for (std::size_t i = 0; i < played.size(); ++i) {
        EXPECT_EQ(outcomes[i].winner, played[i].winner) << "game " << i;
        // A game lost by a wrong move ends at the end of its record with (-1, -1): an error again.
        EXPECT_EQ(outcomes[i].kind, played[i].kind == Kind::Timeout ? Kind::Error : played[i].kind) << "game " << i;
    }
    EXPECT_EQ(ErrorFileLines(), errorFile) << "a replay writes nothing";
}

TEST_F(ReplayTest, RecordsWithoutMovesEndTheReplayedGameAtOnce)
{
    form->controls.chbxPaint.setChecked(false);
    ASSERT_TRUE(PlayTournament({ "pbrain-test-instant", "pbrain-test-instant" }, 1));
    EXPECT_EQ(TournamentFileLines("0102pbpb01.rec").size(), 2u) << "only the two names";
    outcomes.clear();
    form->controls.seRemoteReplWait.setValue(0);
    form->controls.bbLoadTournament.click();
    form->controls.bbReplay.click();
    ASSERT_TRUE(WaitUntil([&] { return form->TournamentFinished; }, 10000));
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].kind, Kind::Error);
    EXPECT_EQ(outcomes[0].winner, 2) << "the starting side loses";
}

TEST_F(ReplayTest, DebugLoadPicksTheSideToMoveFromTheDigits)
{
    auto& c = form->controls;
    form->GetTournamentDir();
    WriteTextLines(home.file("Test/0103pbpb02.rec"), { "pbrain-a", "pbrain-b", "10,10,5", "11,11,5" });
    form->CurPlayerIndex = 1;
    c.edRecFileName.setText("0103pbpb02.rec");
    c.BitBtn2.click();
    EXPECT_EQ(form->CurPlayerIndex, 2) << "010302 is even";
    EXPECT_EQ(c.edP1.text(), "pbrain-a");
    EXPECT_EQ(form->PlayerSlots[2].Name, "pbrain-b");
    c.BitBtn3.click();
    EXPECT_EQ(form->board[10][10].Mark, form->MarkOfSide(2));
    EXPECT_FALSE(form->ReplayMode());
    EXPECT_EQ(ReadBytes(home.file("Tah.dat")), "x\r\n") << "side 1 is to move after the step";

    for (const char* name : { "record.rec", "99999999999.rec" }) {
        form->CurPlayerIndex = 1;
        c.edRecFileName.setText(name);
        c.BitBtn2.click();
        EXPECT_EQ(form->CurPlayerIndex, 1) << name;
    }
    c.BitBtn3.click(); // past the end of an empty record: nothing happens
    EXPECT_EQ(form->board[10][10].Mark, 0);
}

TEST_F(ReplayTest, UnexpectedErrorInAMoveCheckIsRetried)
{
    ASSERT_TRUE(PlayTournament({ "pbrain-test-instant", "pbrain-test-instant" }, 1));
    const std::vector<GameOutcome> played = outcomes;
    const auto moves = form->controls.mmMoves.lines();
    outcomes.clear();

    // Replay the same game through a controller whose view fails once inside the first check.
    FailingOnceView failing;
    TForm_Ostrevan replayer(home.path(), failing);
    replayer.FormCreate();
    replayer.controls.chbxErrBitmap.setChecked(false);
    replayer.controls.seRemoteReplWait.setValue(2);
    replayer.gameEndedObservers.push_back([&](const GameOutcome& outcome) { outcomes.push_back(outcome); });
    replayer.controls.bbLoadTournament.click();
    failing.failNext = true;
    replayer.controls.bbReplay.click();
    ASSERT_TRUE(WaitUntil([&] { return replayer.TournamentFinished; }, 20000));
    const auto& log = replayer.controls.mmLog.lines();
    EXPECT_NE(std::find(log.begin(), log.end(), "Err : \"boom\" "), log.end());
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].kind, played[0].kind);
    EXPECT_EQ(outcomes[0].moves, played[0].moves);
    EXPECT_EQ(replayer.board[10][10].Mark, form->board[10][10].Mark);
}

} // namespace
} // namespace korvane::test
