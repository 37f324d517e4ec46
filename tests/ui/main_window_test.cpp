/*
 * Tests MainWindow as a whole. It starts and closes the window and checks that Brondel.cfg and
 * List.cfg are written, and it checks the size limits. Each Qt widget, found by object name, and
 * its counterpart in FormControls must follow each other both ways: tabs, spin box, check box,
 * memos, enabled and visible state, and hints. A full tournament of three test brains fills the
 * result grids, whose painted colours and ranking hint are checked, and the screen is saved as a
 * BMP picture.
 */
#include "controller/results_colors.h"
#include "support/model_fixture.h"
#include "support/test_support.h"
#include "tournament/results_text.h"
#include "ui/main_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <filesystem>
#include <gtest/gtest.h>

namespace korvane::test {
namespace {

TEST(MainWindowTest, StartsAndClosesCleanlySavingTheSettings)
{
    TempDir home;
    {
        // The window lives in an inner scope, so its destructor has run before the settings files
        // are looked for.
        MainWindow window(home.path());
        window.show();
        EXPECT_EQ(
            window.windowTitle().toStdString(), "Korvane - tournaments of gomoku brains");
        PumpEvents(50);
        // PumpEvents lets the start-up timer fire, and that timer is what checks the memory limit
        // box.
        EXPECT_TRUE(window.controller().controls.memoryLimitBox.checked()) << "start-up timer ran";
        EXPECT_TRUE(window.close());
    }
    EXPECT_TRUE(std::filesystem::exists(home.file("Brondel.cfg")));
    EXPECT_TRUE(std::filesystem::exists(home.file("List.cfg")));
}

class WindowTest : public ::testing::Test {
protected:
    template <typename W> W* widget(const char* name)
    {
        W* found = window.findChild<W*>(QString::fromLatin1(name));
        // A missing name is recorded as a failure and null is returned, so callers that go on must
        // check it themselves.
        EXPECT_TRUE(found) << name;
        return found;
    }
    FormControls& controls() { return window.controller().controls; }

    TempDir home;
    MainWindow window { home.path() };
};

TEST_F(WindowTest, CannotBeMadeSmallerThan800By600ButGrows)
{
    window.show();
    EXPECT_EQ(window.minimumSize(), QSize(800, 600));
    EXPECT_EQ(window.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    window.resize(300, 200);
    // A resize below the minimum is clamped to 800 x 600, while a larger one is kept as asked.
    EXPECT_EQ(window.size(), QSize(800, 600));
    window.resize(1200, 900);
    EXPECT_EQ(window.size(), QSize(1200, 900));
}

TEST_F(WindowTest, RemoteAndTableButtonsSwitchTheResultsTabs)
{
    window.show();
    auto* results = widget<QTabWidget>("resultsTabs");
    ASSERT_TRUE(results);
    EXPECT_EQ(results->tabText(results->currentIndex()), "Table");
    widget<QPushButton>("remoteButton")->click();
    EXPECT_EQ(results->tabText(results->currentIndex()), "Remote");
    EXPECT_EQ(controls().resultsTabs.activePage(), tabs::Remote);
    widget<QPushButton>("tableButton")->click();
    EXPECT_EQ(results->tabText(results->currentIndex()), "Table");
    EXPECT_EQ(controls().resultsTabs.activePage(), tabs::Table);
    // Switching the Qt tab directly also updates the controller's active page.
    results->setCurrentIndex(tabs::Msg);
    EXPECT_EQ(controls().resultsTabs.activePage(), tabs::Msg);
}

TEST_F(WindowTest, SpinEditAndCheckBoxFollowBothWays)
{
    auto* games = widget<QSpinBox>("gamesPerPairEdit");
    games->setValue(25);
    EXPECT_EQ(controls().gamesPerPairEdit.value(), 25);
    controls().gamesPerPairEdit.setValue(40);
    EXPECT_EQ(games->value(), 40);
    EXPECT_EQ(games->maximum(), 10000);

    auto* paint = widget<QCheckBox>("paintBox");
    EXPECT_TRUE(paint->isChecked());
    // Held by reference, so later reads see what the check box changes.
    const GameSettings& settings = window.controller().game().Settings();
    paint->click();
    EXPECT_FALSE(controls().paintBox.checked());
    EXPECT_FALSE(settings.paint) << "the click handler ran";
    controls().paintBox.setChecked(true);
    EXPECT_TRUE(paint->isChecked());
    EXPECT_TRUE(settings.paint);
}

TEST_F(WindowTest, MemosFollowLineByLineAndTypingGoesIntoTheList)
{
    auto* list = widget<QPlainTextEdit>("brainListMemo");
    list->setPlainText("pbrain-a\n\npbrain-b");
    EXPECT_EQ(
        controls().brainListMemo.lines(), (std::vector<std::string> { "pbrain-a", "", "pbrain-b" }));
    controls().brainListMemo.add("pbrain-c");
    EXPECT_EQ(list->toPlainText(), "pbrain-a\n\npbrain-b\npbrain-c");

    // A log memo: appended, trimmed at the front, replaced, appended to from empty.
    auto* log = widget<QPlainTextEdit>("messageMemo");
    Memo& messages = controls().messageMemo;
    messages.clear();
    const std::vector<std::function<void()>> steps { [&] { messages.add("one"); },
        [&] { messages.add(""); }, [&] { messages.add("three"); }, [&] { messages.removeFirst(); },
        [&] { messages.removeFirst(); }, [&] { messages.removeFirst(); },
        [&] { messages.add("after empty"); },
        [&] {
            messages.setLines({ "x", "y" });
        },
        [&] { messages.removeFirst(); }, [&] { messages.add("z"); } };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        steps[i]();
        // After every step, the widget's text plus a trailing newline, when there is any line,
        // must equal messages.text(). For example, after "one" and "" the widget shows "one\n" and
        // text() is "one\n\n".
        EXPECT_EQ(
            log->toPlainText().toStdString() + (messages.count() ? "\n" : ""), messages.text())
            << "step " << i;
        // An empty QPlainTextEdit still has one block, so the expected count is at least 1.
        EXPECT_EQ(log->blockCount(), std::max(1, messages.count())) << "step " << i;
    }
    EXPECT_TRUE(log->isReadOnly());
}

TEST_F(WindowTest, EnabledVisibleAndHintsFollowTheControls)
{
    window.show();
    PumpEvents(50);
    // The start-up timer has checked the memory limit box, so its edit starts enabled and a click
    // disables it.
    EXPECT_TRUE(widget<QSpinBox>("memoryLimitEdit")->isEnabled()) << "enabled with the memory limit";
    widget<QCheckBox>("memoryLimitBox")->click();
    EXPECT_FALSE(widget<QSpinBox>("memoryLimitEdit")->isEnabled());

    auto* upload = widget<QCheckBox>("uploadRecordsBox");
    auto* openings = widget<QGroupBox>("openingsPanel");
    // The check box lies on a tab page that is not shown: only its own state is looked at.
    EXPECT_TRUE(upload->isHidden());
    EXPECT_FALSE(openings->isVisibleTo(&window));
    // Each record file text shows one control here: the first unhides the upload box and the
    // second makes the openings panel visible.
    controls().recordFileEdit.setText("MirrorBox");
    EXPECT_FALSE(upload->isHidden());
    controls().recordFileEdit.setText("quota");
    EXPECT_TRUE(openings->isVisibleTo(&window));

    // A tab page that is disabled stays behind the page on show.
    auto* recordPage = widget<QWidget>("recordTab");
    // Disabling the tab page hides it, and enabling it again does not bring it to the front.
    controls().recordTab.setEnabled(false);
    EXPECT_FALSE(recordPage->isEnabled());
    EXPECT_FALSE(recordPage->isVisible());
    controls().recordTab.setEnabled(true);
    EXPECT_FALSE(recordPage->isVisible());

    auto* games = widget<QSpinBox>("gamesPerPairEdit");
    EXPECT_EQ(games->toolTip(), "Games of each pair");
    // An Enter event on a control copies its tool tip into the hint label.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(games, &enter);
    EXPECT_EQ(controls().hintLabel.caption(), "Games of each pair");
}

TEST_F(WindowTest, ResultGridsShowTheCellsInTheirColoursAndRankingSelectionShowsTheHint)
{
    // Puts the test brains on the path so that the tournament can start them.
    PutBinDirOnPath();
    window.show();
    auto& form = window.controller();
    controls().brainListMemo.setLines(
        { "pbrain-test-instant", "pbrain-test-lf", "pbrain-test-nomove" });
    controls().gamesPerPairEdit.setValue(1);
    controls().startTournamentButton.click();
    // Waits up to 60000 ms for the tournament of one game per pair to finish.
    ASSERT_TRUE(WaitUntil([&] { return form.tournament().TournamentFinished; }, 60000));
    auto* table = widget<QTableView>("crossTableGrid");
    ASSERT_EQ(table->model()->rowCount(), 10);
    ASSERT_EQ(table->model()->columnCount(), 4);
    EXPECT_EQ(table->model()->index(1, 0).data().toString(), "pbrain-test-instant");
    EXPECT_EQ(table->model()->index(5, 0).data().toString(), "Errors+TO");
    // setCell takes the column first, so column 2, row 1 shows up at model index (1, 2).
    controls().crossTableGrid.setCell(2, 1, "01 02 00");
    EXPECT_EQ(table->model()->index(1, 2).data().toString(), "01 02 00");

    controls().resultsTabs.setActivePage(tabs::Table);
    PumpEvents(50);
    // At least the set width, and wide enough for the whole name.
    EXPECT_GE(table->columnWidth(1), 80);
    EXPECT_GT(table->columnWidth(1), table->fontMetrics().horizontalAdvance(QStringLiteral("pbrain-test-instant")));
    const QImage shot = table->viewport()->grab().toImage();
    auto colourAt = [&](int row, int col) {
        const QRect cell = table->visualRect(table->model()->index(row, col));
        // Samples near the cell's bottom-right corner, away from its text, to read the background
        // colour.
        const QRgb p = shot.pixel(cell.right() - 2, cell.bottom() - 1);
        return MakeRgb(qRed(p), qGreen(p), qBlue(p));
    };
    EXPECT_EQ(colourAt(4, 1), gridcolors::Red) << "the Sum row";
    EXPECT_EQ(colourAt(1, 2), gridcolors::Silver) << "a cross cell with an odd sum";
    EXPECT_EQ(colourAt(0, 2), gridcolors::Navy) << "a header cell";

    // The brain that never moves has lost every match: the last row of the ranking.
    auto* ranking = widget<QTableView>("rankingGrid");
    ASSERT_EQ(ranking->model()->rowCount(), 4);
    EXPECT_EQ(ranking->model()->index(3, 1).data().toString(), "pbrain-test-nomove");
    ranking->setCurrentIndex(ranking->model()->index(3, 1));
    EXPECT_NE(controls().rankingHintLabel.caption().find("pbrain-test-nomove"), std::string::npos);
    // The hint holds several parts, each starting with a carriage return, so Elo and LOS are
    // searched with that separator in front.
    EXPECT_NE(controls().rankingHintLabel.caption().find("\rElo "), std::string::npos) << controls().rankingHintLabel.caption();
    EXPECT_NE(controls().rankingHintLabel.caption().find("\rLOS "), std::string::npos) << controls().rankingHintLabel.caption();
    EXPECT_TRUE(ranking->model()->index(1, 0).data(Qt::ToolTipRole).toString().contains("nomove"));
}

TEST_F(WindowTest, ScreenPictureIsSavedAsBmp)
{
    window.show();
    PumpEvents(20);
    const std::string path = home.file("screen.bmp");
    ASSERT_TRUE(window.controller().view().SaveScreenBitmap(path));
    QImage picture(QString::fromStdString(path), "BMP");
    EXPECT_FALSE(picture.isNull());
    // The screen must be at least as wide as the 344-pixel board picture; saving into a missing
    // directory fails.
    EXPECT_GE(picture.width(), 344);
    EXPECT_FALSE(window.controller().view().SaveScreenBitmap(home.file("missing/screen.bmp")));
}

} // namespace
} // namespace korvane::test
