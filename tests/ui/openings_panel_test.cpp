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
        controls().recordFileEdit.setText("quota");
        controls().gamesPerPairEdit.setValue(2);
        Click("startTournamentButton");
        ASSERT_TRUE(
            WaitUntil([&] { return window->controller().tournament().TournamentFinished; }, 60000));
        Click("refreshOpeningsButton");
    }

    int Stones()
    {
        int n = 0;
        for (const auto& column : game().board.columns)
            for (const BoardCell& cell : column)
                n += cell.Mark != 0;
        return n;
    }

    TempDir home;
    std::unique_ptr<MainWindow> window;
};

TEST_F(OpeningsPanel, TheCodeWordShowsThePanelInAnyCase)
{
    auto* panel = widget<QGroupBox>("openingsPanel");
    ASSERT_TRUE(panel);
    EXPECT_FALSE(panel->isVisible());
    controls().recordFileEdit.setText("qUoTa");
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(window->controller().BookMode);
    controls().recordFileEdit.setText("QUOTA ");
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(widget<QPushButton>("adjustBook2Button")->isEnabled());
}

TEST_F(OpeningsPanel, AnEntryIsShownOnTheBoardAndTheButtonsChangeTheBooks)
{
    LearnBooks();
    auto* list1 = widget<QListWidget>("book1List");
    auto* list2 = widget<QListWidget>("book2List");
    ASSERT_EQ(list1->count(), 10);
    ASSERT_EQ(list2->count(), 9);
    EXPECT_EQ(list1->item(0)->text().toStdString(), "12 20: 0 [ 8, 5]");
    EXPECT_EQ(controls().bookCountsLabel.caption(), "OB 10 + 9");

    // The deepest entry of Book1: six stones a side, then the next move.
    list1->itemClicked(list1->item(0));
    EXPECT_EQ(Stones(), 13);
    EXPECT_EQ(controls().recordMemo.count(), 13);
    EXPECT_EQ(controls().recordMemo.line(12), "8,5");
    EXPECT_EQ(controls().openingExtentLabel.caption(), "[18,19]");
    EXPECT_TRUE(controls().firstStartsButton.checked());
    EXPECT_EQ(game().board[8][5].Mark, game().board[5][5].Mark);

    // An entry of Book2 starts with the other side: one more stone of his than of the owner.
    list2->itemClicked(list2->item(list2->count() - 1));
    EXPECT_TRUE(controls().secondStartsButton.checked());
    EXPECT_EQ(Stones(), 4);

    // T: the entry is mirrored in place, shown with side 1 starting.
    controls().symmetryEdit.setValue(2);
    list1->itemClicked(list1->item(0));
    Click("transformOpeningButton");
    EXPECT_EQ(list1->item(0)->text().toStdString(), "12 20: 0 [10, 5]");
    EXPECT_TRUE(controls().firstStartsButton.checked());

    // TestFind doubles the selected entry's counters.
    Click("testFindButton");
    EXPECT_EQ(list1->item(0)->text().toStdString(), "12 40: 0 [10, 5]");

    // Shrink writes the copies and leaves the books; Adjust prunes both books and saves them.
    Click("shrinkBooksButton");
    OpeningBooks* books = window->controller().tournament().Books();
    EXPECT_TRUE(FileExists(books->Book1.FileName + ".1"));
    EXPECT_TRUE(FileExists(books->Book2.FileName + ".1"));
    EXPECT_EQ(list1->count(), 10);
    Click("adjustBooksButton");
    EXPECT_LT(list1->count(), 10);
    EXPECT_LT(list2->count(), 9);
    EXPECT_EQ(ReadBytes(books->Book1.FileName), BookFileBytes(books->Book1));

    Click("exportSourceButton");
    EXPECT_EQ(ReadBytes(home.file(SourceFileName1)),
        BookSourceText(books->Book1, home.file(SourceFileName1)));
    EXPECT_TRUE(FileExists(home.file(SourceFileName2)));

    // Clean drops every entry below the level that was ever lost.
    controls().cleanLevelEdit.setValue(20);
    Click("cleanBooksButton");
    for (int i = 0; i < list2->count(); ++i)
        EXPECT_NE(list2->item(i)->text().toStdString().find(": 0 ["), std::string::npos);
}

} // namespace
} // namespace korvane::test
