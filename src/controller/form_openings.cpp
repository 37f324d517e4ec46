/*
 * Drives the openings panel: it wires the panel's buttons and lists to handlers, shows the
 * tournament's two opening books in book1List and book2List, and runs the book operations on them.
 * Handlers that work on a book first ask the tournament for its books and stop when there are
 * none. A list click stores which list was used in lastOpeningList, which the T button reads
 * later, and shows the chosen opening on the board by loading it as a record and stepping through
 * its moves.
 */
#include "book/book_merge.h"
#include "book/source_export.h"
#include "controller/controller.h"
#include "core/text_util.h"
#include "platform/text_file.h"

namespace korvane {

void MainForm::wireOpeningsPanel()
{
    auto& c = controls;
    c.refreshOpeningsButton.onClick = [this] { onRefreshOpeningsClicked(); };
    c.book1List.onClick = [this] { onBook1ListClicked(); };
    c.book2List.onClick = [this] { onBook2ListClicked(); };
    c.transformOpeningButton.onClick = [this] { onTransformOpeningClicked(); };
    c.testFindButton.onClick = [this] { onTestFindClicked(); };
    c.cleanBooksButton.onClick = [this] { onCleanBooksClicked(); };
    c.adjustBooksButton.onClick = [this] { onAdjustBooksClicked(); };
    c.adjustAgainButton.onClick = [this] { onAdjustAgainClicked(); };
    c.shrinkBooksButton.onClick = [this] { onShrinkBooksClicked(); };
    c.exportSourceButton.onClick = [this] { onExportSourceClicked(); };
    c.adjustBook2Button.setEnabled(false);
    // Changing either setting only calls SettingsChanged; cleanLevelEdit is read again when Clean
    // or Adjust is clicked.
    c.autoAdjustBox.onClick = [this] { SettingsChanged(); };
    c.cleanLevelEdit.onChange = [this] { SettingsChanged(); };
}

// Rebuilds each list from its book and restores the selection by row index, not by entry, so after
// a book changes order the same row may show another opening.
void MainForm::refillOpeningLists()
{
    OpeningBooks* books = m_tournament->Books();
    if (!books)
        return;
    for (auto [list, book] : { std::pair { &controls.book1List, &books->Book1 },
             std::pair { &controls.book2List, &books->Book2 } }) {
        const int selected = list->itemIndex();
        list->setLines(BookListLines(*book));
        list->setItemIndex(selected);
    }
}

// Maps list 1 or 2 to its book and that list's selected row. Any other list number, no books, or a
// row outside the book (say -1 with nothing selected, or 5 when the book now holds 3) gives
// nullptr.
BookOpening* MainForm::selectedOpening(int list)
{
    OpeningBooks* books = m_tournament->Books();
    if (!books || (list != 1 && list != 2))
        return nullptr;
    OpeningBook& book = list == 1 ? books->Book1 : books->Book2;
    const int index = (list == 1 ? controls.book1List : controls.book2List).itemIndex();
    // Learning may have changed the book since the list was filled.
    return index >= 0 && index < book.Count() ? &book[index] : nullptr;
}

void MainForm::onRefreshOpeningsClicked()
{
    refillOpeningLists();
}

void MainForm::onBook1ListClicked()
{
    // Set before the lookup, so T acts on this list even when the click found no opening.
    controls.lastOpeningList = 1;
    if (BookOpening* opening = selectedOpening(1))
        ShowBookEntry(*opening, 1, true);
}

void MainForm::onBook2ListClicked()
{
    controls.lastOpeningList = 2;
    if (BookOpening* opening = selectedOpening(2))
        ShowBookEntry(*opening, 2, false);
}

void MainForm::onTransformOpeningClicked()
{
    // lastOpeningList is 0 until a list is clicked, and selectedOpening returns nullptr for 0, so
    // T does nothing before then.
    const int list = controls.lastOpeningList;
    BookOpening* opening = selectedOpening(list);
    if (!opening)
        return;
    // In place: the book keeps its order until it is saved and loaded again.
    Transform(*opening, controls.symmetryEdit.value());
    ShowBookEntry(*opening, list, true);
    refillOpeningLists();
}

void MainForm::onTestFindClicked()
{
    BookOpening* opening = selectedOpening(1);
    if (!opening)
        return;
    // The opening finds itself, so its counters double.
    const BookOpening probe = *opening;
    AddOrMerge(m_tournament->Books()->Book1, probe, MergeMode::Accumulate);
    refillOpeningLists();
}

void MainForm::onCleanBooksClicked()
{
    if (OpeningBooks* books = m_tournament->Books()) {
        CleanBook(books->Book1, controls.cleanLevelEdit.value());
        CleanBook(books->Book2, controls.cleanLevelEdit.value());
        refillOpeningLists();
    }
}

void MainForm::onAdjustBooksClicked()
{
    if (OpeningBooks* books = m_tournament->Books()) {
        books->AdjustBoth(controls.cleanLevelEdit.value());
        refillOpeningLists();
    }
}

void MainForm::onAdjustAgainClicked()
{
    onAdjustBooksClicked();
}

void MainForm::onShrinkBooksClicked()
{
    if (OpeningBooks* books = m_tournament->Books()) {
        Shrink(books->Book1);
        Shrink(books->Book2);
    }
}

void MainForm::onExportSourceClicked()
{
    OpeningBooks* books = m_tournament->Books();
    if (!books)
        return;
    // The first write that fails shows its message; if Book1's file fails, Book2's is not written.
    try {
        ExportSource(books->Book1, JoinPath(m_appDir, SourceFileName1));
        ExportSource(books->Book2, JoinPath(m_appDir, SourceFileName2));
    } catch (const FileWriteError& error) {
        m_view.ShowMessage(error.what());
    }
}

// A game in progress leaves the board alone. Otherwise the opening's stones become a record
// alternating the two sides, ending with its next move. For example, with owner stones
// (3,4),(5,5), opponent stones (4,4) and list 1, the lines are 3,4 then 4,4 then 5,5 then the next
// move.
void MainForm::ShowBookEntry(const BookOpening& opening, int list, bool sideOneStarts)
{
    auto& c = controls;
    // The board of a game in progress is the one its moves are judged on.
    if (m_game->Running())
        return;
    std::vector<std::string> lines;
    auto add = [&lines](int x, int y) { lines.push_back(StrFormat("%d,%d", x, y)); };
    const SideStones& first = list == 1 ? opening.ownerStones : opening.opponentStones;
    const SideStones& second = list == 1 ? opening.opponentStones : opening.ownerStones;
    // Stones of the second side beyond the first side's count are not listed.
    for (int i = 0; i < first.Count(); ++i) {
        add(first[i].X, first[i].Y);
        if (i < second.Count())
            add(second[i].X, second[i].Y);
    }
    add(opening.nextMove.X, opening.nextMove.Y);
    c.openingExtentLabel.setCaption(StrFormat("[%d,%d]", opening.frame.MaxX, opening.frame.MaxY));
    (sideOneStarts || list == 1 ? c.firstStartsButton : c.secondStartsButton).setChecked(true);
    c.recordMemo.setLines(lines);
    // The two seated names go in front as the record's first two lines, so the moves start at
    // index 2, where the stepping loop starts; recordMemo above got the moves alone.
    lines.insert(lines.begin(), { m_game->PlayerSlots[1].Name, m_game->PlayerSlots[2].Name });
    m_game->LoadRecord(lines, c.firstStartsButton.checked() ? 1 : 2);
    try {
        for (std::size_t i = 2; i < lines.size(); ++i)
            m_game->StepRecordMove();
    } catch (const std::exception& error) {
        ReportMessage(std::string(error.what()) + " (ShowBookEntry)");
    }
}

} // namespace korvane
