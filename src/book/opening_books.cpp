/*
 * Holds the owner's two opening books and their periodic pruning. The constructor only derives
 * both file paths; Load reads both books and gathers the damage texts, and AutoAdjust turns the
 * played-games count into gauge positions and may call AdjustBoth, which prunes each book by its
 * own kind and saves it.
 */
#include "book/opening_books.h"

#include "book/book_merge.h"
#include "core/text_util.h"
#include "platform/text_file.h"

namespace korvane {

OpeningBooks::OpeningBooks(const std::string& homeDir, const std::string& owner)
    : Book1(BookFilePath(homeDir, owner, ".ob1"))
    , Book2(BookFilePath(homeDir, owner, ".ob2"))
    , m_owner(owner)
{
}

std::vector<std::string> OpeningBooks::Load(bool setAsideDamaged)
{
    std::vector<std::string> problems;
    for (OpeningBook* book : { &Book1, &Book2 })
        if (!book->LoadFromFile(setAsideDamaged) && !book->LoadError().empty())
            problems.push_back(book->LoadError());
    return problems;
}

bool OpeningBooks::AnyFileExists() const { return FileExists(Book1.FileName) || FileExists(Book2.FileName); }

std::string OpeningBooks::Folder() const
{
    const std::string& path = Book1.FileName;
    // With no '/' in the path find_last_of gives npos, and the whole path is returned.
    return path.substr(0, path.find_last_of('/'));
}

LearnReport OpeningBooks::AutoAdjust(int playedGames, const BookSettings& settings)
{
    LearnReport report;
    report.gamesIntoShortPeriod = playedGames % AutoAdjustPeriod;
    report.gamesIntoLongPeriod = playedGames % AutoAdjustLongPeriod;
    // The gauge positions are filled in even when automatic adjusting is off.
    if (!settings.autoAdjust)
        return report;
    // At 4899 games both are one short of their period (4899 % 700 = 699); the long one is tested
    // first and adjusts with cleanLevel + 2.
    if (report.gamesIntoLongPeriod == AutoAdjustLongPeriod - 1)
        AdjustBoth(settings.cleanLevel + 2);
    else if (report.gamesIntoShortPeriod == AutoAdjustPeriod - 1)
        AdjustBoth(settings.cleanLevel);
    return report;
}

void OpeningBooks::AdjustBoth(int level)
{
    AdjustAll(Book1, AdjustKindStarter, level);
    // The save results are not checked; a failed save leaves the old file in place.
    Book1.SaveToFile();
    AdjustAll(Book2, AdjustKindSecond, level);
    Book2.SaveToFile();
}

std::string BookFilePath(
    const std::string& homeDir, const std::string& owner, const char* extension)
{
    return JoinPath(JoinPath(homeDir, owner), owner + extension);
}

std::string BookListLine(const BookOpening& o)
{
    return StrFormat("%2d %2u:%2u [%2d,%2d]", o.frame.MovesCount, o.nextMove.wins, o.nextMove.losses,
        o.nextMove.X, o.nextMove.Y);
}

std::vector<std::string> BookListLines(const OpeningBook& book)
{
    std::vector<std::string> lines;
    for (const BookOpening& opening : book)
        lines.push_back(BookListLine(opening));
    return lines;
}

std::string BookCountsText(int count1, int count2)
{
    return StrFormat("OB %d + %d", count1, count2);
}

} // namespace korvane
