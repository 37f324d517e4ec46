// The window plays a tournament folder alone, refuses names its state file cannot keep, and
// takes the rules a loaded tournament keeps into its controls.

#include "platform/folder_lock.h"
#include "platform/text_file.h"
#include "tournament/state_check.h"
#include "support/controller_fixture.h"
#include "support/small_disk.h"

namespace korvane::test {
namespace {

using WindowFolderTest = ControllerTest;

TEST_F(WindowFolderTest, AFolderAnotherRunPlaysIsRefusedUntilItIsFree)
{
    auto& c = form->controls;
    FolderLock other;
    std::string problem;
    EnsureDirectory(home.file("Test"));
    ASSERT_TRUE(other.Acquire(home.file("Test"), problem)) << problem;
    c.brainListMemo.setLines({ "pbrain-test-hang", "pbrain-test-instant" });
    c.startTournamentButton.click();
    ASSERT_FALSE(view.messages.empty());
    EXPECT_NE(view.messages.back().find("is in use by another run"), std::string::npos)
        << view.messages.back();
    EXPECT_TRUE(c.startTournamentButton.enabled());
    EXPECT_FALSE(FileExists(home.file("Test/Brondel.trn")));

    other.Release();
    c.startTournamentButton.click();
    // Whichever side thinks first, a game of the tournament is under way.
    const auto thinking = [&](int side) {
        return form->game().PlayerOf(side) && form->game().PlayerOf(side)->IsBusy();
    };
    ASSERT_TRUE(WaitUntil([&] { return thinking(1) || thinking(2); }, 30000));
    // Now the window holds it: another run is refused.
    EXPECT_FALSE(other.Acquire(home.file("Test"), problem));
    c.stopTournamentButton.click();
    // A brain caught at its start holds a copy of the organiser's descriptors until it becomes
    // the brain program (a moment later), and the lock with them: the folder is free after that.
    EXPECT_TRUE(WaitUntil([&] { return other.Acquire(home.file("Test"), problem); }, 10000))
        << "the stop lets the folder go: " << problem;
}

TEST_F(WindowFolderTest, ANameTheStateFileCannotKeepIsRefusedBeforeAnythingStarts)
{
    auto& c = form->controls;
    c.brainListMemo.setLines({ "pbrain-ünïcødé€", "pbrain-test-instant" });
    c.startTournamentButton.click();
    ASSERT_FALSE(view.messages.empty());
    EXPECT_NE(view.messages.back().find("cannot keep (ï ø)"), std::string::npos)
        << view.messages.back();
    EXPECT_TRUE(c.brainListMemo.enabled());
    EXPECT_FALSE(FileExists(home.file("Test/Brondel.trn")));
}

TEST_F(WindowFolderTest, AFullDiskStopsTheTournamentSayingWhatToDoAndContinueGoesOn)
{
    auto& c = form->controls;
    SmallDisk disk(home.file("Test"), 64);
    if (!disk.mounted())
        GTEST_SKIP() << disk.problem();
    c.errorPicturesBox.setChecked(false);
    c.brainListMemo.setLines({ "pbrain-test-instant", "pbrain-test-suggest", "pbrain-test-lf", "pbrain-test-crlf" });
    c.gamesPerPairEdit.setValue(2);
    c.startTournamentButton.click();
    const auto stopped = [&] {
        return !view.messages.empty() && view.messages.back().find("The tournament stopped") != std::string::npos;
    };
    ASSERT_TRUE(WaitUntil(stopped, 60000)) << (view.messages.empty() ? "" : view.messages.back());
    EXPECT_NE(view.messages.back().find("(No space left on device)"), std::string::npos) << view.messages.back();
    EXPECT_NE(view.messages.back().find("Free space on the disk"), std::string::npos) << view.messages.back();
    EXPECT_FALSE(form->tournament().TournamentFinished);
    EXPECT_TRUE(c.continueTournamentButton.enabled());
    // Both sound; a disk without room even for the stop's copy of the last state leaves the
    // backup with an earlier one.
    EXPECT_EQ(CheckStateFile(home.file("Test/Brondel.trn")), "");
    EXPECT_EQ(CheckStateFile(home.file("Test/BrondelBck.trn")), "");
    FolderLock other;
    std::string problem;
    EXPECT_TRUE(other.Acquire(home.file("Test"), problem)) << "the stop lets the folder go";
    other.Release();

    ASSERT_TRUE(disk.Resize(8192));
    c.continueTournamentButton.click();
    EXPECT_TRUE(WaitUntil([&] { return form->tournament().TournamentFinished; }, 60000));
}

TEST_F(WindowFolderTest, LoadTakesTheKeptRulesIntoTheControls)
{
    auto& c = form->controls;
    EnsureDirectory(home.file("Test"));
    WriteFileAtomically(home.file("Test/Brondel.trn"),
        "[General]\r\nPCnt=2\r\nGCnt=3\r\nGamesPlayed=0\r\nGameFinished=1\r\nTournamentFinished="
        "0\r\n[Hr\xE1\xE8 1]\r\n"
        "Name=pbrain-test-instant\r\n[Hr\xE1\xE8 2]\r\nName=pbrain-test-suggest\r\n");
    WriteFileAtomically(home.file("Test/Rules.cfg"),
        "[Rules]\r\nMoveTimeout=7\r\nTolerance=250\r\nGameTimeout=off\r\nMemory=100\r\nGames="
        "3\r\n");
    c.loadFolderEdit.setText("Test");
    c.loadTournamentButton.click();
    EXPECT_EQ(c.moveLimitEdit.value(), 7);
    EXPECT_EQ(c.toleranceEdit.value(), 250);
    EXPECT_FALSE(c.gameLimitBox.checked());
    EXPECT_TRUE(c.memoryLimitBox.checked());
    EXPECT_EQ(c.memoryLimitEdit.value(), 100);
    EXPECT_EQ(c.gamesPerPairEdit.value(), 3);
    EXPECT_EQ(form->game().Settings().moveLimitS, 7);
}

} // namespace
} // namespace korvane::test
