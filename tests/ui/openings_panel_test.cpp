#include "book/source_export.h"
#include "platform/text_file.h"
#include "support/model_fixture.h"
#include "support/test_support.h"
#include "ui/main_window.h"

#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <filesystem>
#include <gtest/gtest.h>

namespace korvane::test {
namespace {

// The plan brains of the books' golden tournament.
const std::string Owner = Plan("5,5;7,5;9,5;11,5;13,5;6,5;8,5");
const std::string Slow = Plan("0,19;2,19;4,19;6,19;8,19;10,19;12,19");
const std::string Fast = Plan("0,0;1,0;2,0;3,0;4,0");

class OpeningsPanel : public ::testing::Test {
protected:
    void SetUp() override
    {
        PutBinDirOnPath();
        std::filesystem::create_symlink(
            BinDir() + "/fixture-pbrain_plan", home.file("pbrain-plan"));
        std::filesystem::create_directory(home.file(Owner));
        WriteTextLines(home.file("List.cfg"), { Owner, Slow, Fast });
        window = std::make_unique<MainWindow>(home.path());
        window->show();
    }

    template <typename W> W* widget(const char* name)
    {
        W* found = window->findChild<W*>(QString::fromLatin1(name));
        EXPECT_TRUE(found) << name;
        return found;
    }
    FormControls& controls() { return window->controller().controls; }
    Game& game() { return window->controller().game(); }
    void Click(const char* button) { widget<QPushButton>(button)->click(); }

    // Types the code word, plays the tournament and fills the lists.
    void LearnBooks()
    {
        controls().edRecFileName.setText("quota");
        controls().seGamesCount.setValue(2);
        Click("bbTournament");
        ASSERT_TRUE(
            WaitUntil([&] { return window->controller().tournament().TournamentFinished; }, 60000));
        Click("bRefreshOpennings");
    }

    int Stones()
    {
        int n = 0;
        for (const auto& column : game().board.columns)
            for (const TCell& cell : column)
                n += cell.Mark != 0;
        return n;
    }

    TempDir home;
    std::unique_ptr<MainWindow> window;
};

TEST_F(OpeningsPanel, TheCodeWordShowsThePanelInAnyCase)
{
    auto* panel = widget<QGroupBox>("gbxOpenings");
    ASSERT_TRUE(panel);
    EXPECT_FALSE(panel->isVisible());
    controls().edRecFileName.setText("qUoTa");
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(window->controller().BookMode);
    controls().edRecFileName.setText("QUOTA ");
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(widget<QPushButton>("adjustBook2Button")->isEnabled());
}

TEST_F(OpeningsPanel, AnEntryIsShownOnTheBoardAndTheButtonsChangeTheBooks)
{
    LearnBooks();
    auto* list1 = widget<QListWidget>("lbOp1");
    auto* list2 = widget<QListWidget>("lbOp2");
    ASSERT_EQ(list1->count(), 10);
    ASSERT_EQ(list2->count(), 9);
    EXPECT_EQ(list1->item(0)->text().toStdString(), "12 20: 0 [ 8, 5]");
    EXPECT_EQ(controls().laOB.caption(), "OB 10 + 9");

    // The deepest entry of Book1: six stones a side, then the next move.
    list1->itemClicked(list1->item(0));
    EXPECT_EQ(Stones(), 13);
    EXPECT_EQ(controls().mmRecord.count(), 13);
    EXPECT_EQ(controls().mmRecord.line(12), "8,5");
    EXPECT_EQ(controls().laMaxOp.caption(), "[18,19]");
    EXPECT_TRUE(controls().rbP1.checked());
    EXPECT_EQ(game().board[8][5].Mark, game().board[5][5].Mark);

    // An entry of Book2 starts with the other side: one more stone of his than of the owner.
    list2->itemClicked(list2->item(list2->count() - 1));
    EXPECT_TRUE(controls().rbP2.checked());
    EXPECT_EQ(Stones(), 4);

    // T: the entry is mirrored in place, shown with side 1 starting.
    controls().seTransform.setValue(2);
    list1->itemClicked(list1->item(0));
    Click("SpeedButton3");
    EXPECT_EQ(list1->item(0)->text().toStdString(), "12 20: 0 [10, 5]");
    EXPECT_TRUE(controls().rbP1.checked());

    // TestFind doubles the selected entry's counters.
    Click("bTestFind");
    EXPECT_EQ(list1->item(0)->text().toStdString(), "12 40: 0 [10, 5]");

    // Shrink writes the copies and leaves the books; Adjust prunes both books and saves them.
    Click("SpeedButton5");
    OpeningBooks* books = window->controller().tournament().Books();
    EXPECT_TRUE(FileExists(books->Book1.FileName + ".1"));
    EXPECT_TRUE(FileExists(books->Book2.FileName + ".1"));
    EXPECT_EQ(list1->count(), 10);
    Click("sbAdjustOp");
    EXPECT_LT(list1->count(), 10);
    EXPECT_LT(list2->count(), 9);
    EXPECT_EQ(ReadBytes(books->Book1.FileName), BookFileBytes(books->Book1));

    Click("sbGenerateource");
    EXPECT_EQ(ReadBytes(home.file(SourceFileName1)),
        BookSourceText(books->Book1, home.file(SourceFileName1)));
    EXPECT_TRUE(FileExists(home.file(SourceFileName2)));

    // Clean drops every entry below the level that was ever lost.
    controls().seCleanOpLevel.setValue(20);
    Click("buCleanOp");
    for (int i = 0; i < list2->count(); ++i)
        EXPECT_NE(list2->item(i)->text().toStdString().find(": 0 ["), std::string::npos);
}

} // namespace
} // namespace korvane::test
