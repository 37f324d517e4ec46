/*
 * Exercises the form's message paths. ReportMessage writes each report into the log memo and
 * queues it for the message view. With error pictures on, it also saves a bitmap and queues that
 * file's notice right after the report. QueueLog may be called from any thread. onLogTimer moves
 * queued lines into the message memo, the hint label and KorvaneMsg.log, so every check of the
 * message view calls it first. Light mode and replay mode change which of these outputs are
 * written. AppendErrorFile keeps Brondel.err on its own path.
 */
#include "core/text_util.h"
#include "platform/text_file.h"
#include "support/controller_fixture.h"

#include <filesystem>
#include <thread>

namespace korvane::test {
namespace {

class MessagesTest : public ControllerTest {
protected:
    // Drains the queue with one timer pass before reading, because queued lines reach the message
    // memo only through onLogTimer.
    std::vector<std::string> TakeMessageView()
    {
        form->onLogTimer();
        return form->controls.messageMemo.lines();
    }
};

TEST_F(MessagesTest, LogTimerSleepsUntilALineIsQueuedFromAnyThread)
{
    // With an empty queue, a pass of the timer switches the timer off instead of ticking idly.
    form->onLogTimer();
    EXPECT_FALSE(form->controls.logTimer.enabled()) << "nothing waits: no ticks";
    // The line is queued from another thread and that thread is joined, so any display can only
    // come from the timer waking on its own.
    std::thread([&] { form->Log().QueueLog("from a player's thread"); }).join();
    ASSERT_TRUE(WaitUntil([&] { return !form->controls.messageMemo.lines().empty(); }, 5000));
    EXPECT_EQ(form->controls.messageMemo.lines().back(), "from a player's thread");
    EXPECT_EQ(form->controls.hintLabel.caption(), "from a player's thread");
    // Once the line has been shown, the timer sleeps again.
    EXPECT_FALSE(form->controls.logTimer.enabled());

    // Lines kept back while light mode was on are shown once it is switched off.
    form->controls.lightButton.click();
    ASSERT_TRUE(form->controls.lightButton.down());
    form->onLogTimer();
    form->controls.lightButton.click();
    // Switching light mode off re-arms the timer so that held-back lines get drained.
    EXPECT_TRUE(form->controls.logTimer.enabled());
}

TEST_F(MessagesTest, LogMemoKeepsTheLast501Reports)
{
    // Pictures are switched off so that 600 reports save no bitmaps and queue no notices.
    form->controls.errorPicturesBox.setChecked(false);
    for (int i = 0; i < 600; ++i)
        form->ReportMessage("report " + std::to_string(i));
    const auto& lines = form->controls.logMemo.lines();
    ASSERT_EQ(lines.size(), 501u);
    // 600 reports with 501 kept drops the first 99, so the oldest kept is "report 99".
    EXPECT_EQ(lines.front(), "report 99");
    EXPECT_EQ(lines.back(), "report 599");
}

TEST_F(MessagesTest, ReportSavesBitmapAndQueuesItsNoticeRightBehind)
{
    // The expected name below is built from these values: brain indices 0 and 3 give "0104", the
    // first two characters of each seat name give "pbpb", and one game played gives "01".
    form->tournament().firstBrainIndex = 0;
    form->tournament().secondBrainIndex = 3;
    form->tournament().GamesPlayed = 1;
    form->controls.firstSeatEdit.setText("pbrain-one");
    form->controls.secondSeatEdit.setText("pbrain-four");
    form->ReportMessage("StartGame");

    ASSERT_EQ(view.pictures.size(), 1u);
    EXPECT_EQ(view.pictures[0], home.path() + "/Test/ERR0104pbpb01.png");
    EXPECT_TRUE(FileExists(view.pictures[0]));
    auto lines = TakeMessageView();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "KORVANE MSG          StartGame");
    // The notice names only the file, not its folder, and it comes right behind the report it
    // belongs to.
    EXPECT_EQ(lines[1], "KORVANE MSG          See file \"ERR0104pbpb01.png\"");
    EXPECT_EQ(form->controls.hintLabel.caption(), lines[1]);
    // The message file gets exactly the lines the view shows, in the same order.
    EXPECT_EQ(TournamentFileLines("KorvaneMsg.log"), lines);
}

TEST_F(MessagesTest, BitmapNamePadsShortNamesAndNeutralisesSlashes)
{
    form->controls.firstSeatEdit.setText("a");
    form->controls.secondSeatEdit.setText("./evil");
    // A one-character name is padded with a blank to two characters, and a slash becomes an
    // underscore: "./evil" gives "._". The seat indices and game count here give "0102" and "00".
    EXPECT_EQ(form->SaveErrorBitmap(), "ERR0102 a._00.png");
    form->controls.firstSeatEdit.setText("/x");
    // "ERR" plus four digits fills seven characters, so the first name's pair starts at offset 7:
    // "/x" turns into "_x".
    EXPECT_EQ(form->SaveErrorBitmap().substr(7, 2), "_x");
}

TEST_F(MessagesTest, WithoutTheBitmapOptionAReportQueuesOneLine)
{
    form->controls.errorPicturesBox.setChecked(false);
    form->ReportMessage("OnTimeoutEvent");
    EXPECT_TRUE(view.pictures.empty());
    EXPECT_EQ(
        TakeMessageView(), std::vector<std::string> { "KORVANE MSG          OnTimeoutEvent" });
}

TEST_F(MessagesTest, LightModeKeepsReportsInTheLogMemoOnly)
{
    form->controls.lightButton.click();
    ASSERT_TRUE(form->Log().LightMode());
    // Entering light mode clears both the painting box and the error-pictures box.
    EXPECT_FALSE(form->controls.paintBox.checked());
    EXPECT_FALSE(form->controls.errorPicturesBox.checked());
    form->ReportMessage("quiet");
    form->QueueLog("also quiet");
    EXPECT_EQ(form->controls.logMemo.lines().back(), "quiet");
    EXPECT_TRUE(TakeMessageView().empty());
    EXPECT_FALSE(FileExists(home.file("Test/KorvaneMsg.log")));

    form->controls.lightButton.click();
    EXPECT_TRUE(form->controls.paintBox.checked());
    EXPECT_TRUE(form->controls.errorPicturesBox.checked());
    // Lines refused while light mode was on are not kept for later.
    EXPECT_TRUE(TakeMessageView().empty()) << "lines offered in light mode are dropped";
}

// The error file during a replay: ReplayTest.
TEST_F(MessagesTest, ReplayModeShowsLinesButWritesNoFile)
{
    form->Log().SetReplayMode(true);
    form->QueueLog("replayed");
    EXPECT_EQ(TakeMessageView(), std::vector<std::string> { "replayed" });
    EXPECT_FALSE(FileExists(home.file("Test/KorvaneMsg.log")));
}

TEST_F(MessagesTest, ErrorFileStartsAfreshAndLosesLinesWhenDeleted)
{
    // A true second argument starts the file afresh and false appends, so "old tournament" is
    // overwritten by the next start line.
    form->tournament().AppendErrorFile("old tournament", true);
    form->tournament().AppendErrorFile("START TURNAJE now", true);
    form->tournament().AppendErrorFile("Sem se zapisují Errors", false);
    EXPECT_EQ(TournamentFileLines("Brondel.err"),
        (std::vector<std::string> { "START TURNAJE now", "Sem se zapisují Errors" }));
    // Code page 1250 and CR LF on disk.
    EXPECT_NE(
        ReadBytes(home.file("Test/Brondel.err")).find("zapisuj\xED Errors\r\n"), std::string::npos);

    std::filesystem::remove(home.file("Test/Brondel.err"));
    form->tournament().AppendErrorFile("lost", false);
    // Appending never recreates a deleted error file; only a fresh start makes a new one.
    EXPECT_FALSE(FileExists(home.file("Test/Brondel.err")));
    form->tournament().AppendErrorFile("START TURNAJE again", true);
    EXPECT_EQ(
        TournamentFileLines("Brondel.err"), std::vector<std::string> { "START TURNAJE again" });
}

TEST_F(MessagesTest, EmptyDirectoryNameWritesNoErrorFileAndLogsIntoHome)
{
    // With an empty folder name, files go straight into the home folder.
    form->controls.tournamentFolderEdit.setText("");
    form->controls.errorPicturesBox.setChecked(true);
    form->tournament().AppendErrorFile("START TURNAJE", true);
    form->ReportMessage("report");
    // The error file is skipped entirely, not moved to the home folder.
    EXPECT_FALSE(FileExists(home.file("Brondel.err")));
    ASSERT_EQ(view.pictures.size(), 1u);
    EXPECT_EQ(std::filesystem::path(view.pictures[0]).parent_path(), home.path());
    std::vector<std::string> lines;
    ASSERT_TRUE(ReadTextLines(home.file("KorvaneMsg.log"), lines));
    EXPECT_EQ(lines.front(), "KORVANE MSG          report");
}

TEST_F(MessagesTest, LinesFromManyThreadsArriveWholeAndInOrder)
{
    constexpr int Threads = 6;
    constexpr int LinesEach = 150; // all of them fit in the message view
    form->QueueLog("first"); // the main thread makes the folder
    std::vector<std::thread> writers;
    for (int t = 0; t < Threads; ++t)
        writers.emplace_back([&, t] {
            for (int i = 0; i < LinesEach; ++i)
                form->Log().QueueLog(
                    StrFormat("thread %d line %04d %s", t, i, std::string(40, 'x').c_str()));
        });
    for (auto& writer : writers)
        writer.join();

    auto shown = TakeMessageView();
    auto written = TournamentFileLines("KorvaneMsg.log");
    // Six threads of 150 lines plus "first" give 901 lines, below the 1001 that the message memo
    // keeps.
    ASSERT_EQ(written.size(), std::size_t(Threads * LinesEach + 1));
    EXPECT_EQ(shown, written) << "the view and the file agree on the order";
    // next[t] holds the line number expected next from thread t, so interleaving between threads
    // is allowed but reordering within one is not.
    std::vector<int> next(Threads, 0);
    for (std::size_t i = 1; i < written.size(); ++i) {
        int t = -1, line = -1;
        ASSERT_EQ(std::sscanf(written[i].c_str(), "thread %d line %d", &t, &line), 2) << written[i];
        ASSERT_EQ(written[i].size(), 59u) << "a line arrived in pieces";
        EXPECT_EQ(line, next[t]++) << "lines of one thread out of order";
    }
}

TEST_F(MessagesTest, MessageMemoKeeps1001Lines)
{
    // 1100 lines against a 1001-line cap drops the first 99.
    for (int i = 0; i < 1100; ++i)
        form->QueueLog(std::to_string(i));
    auto lines = TakeMessageView();
    ASSERT_EQ(lines.size(), 1001u);
    EXPECT_EQ(lines.back(), "1099");
}

} // namespace
} // namespace korvane::test
