/*
 * Runs the book subcommand of the command-line tool. RunBookCommand picks show, adjust, shrink or
 * export by the first argument, finds the owning brain, loads both of its opening books and hands
 * them to the chosen action with the home folder and a level. Messages go to stderr, and the
 * returned value is the exit status: 2 for usage errors, 1 for absent books, write failures or
 * problems found by show.
 */
#include "app/cli_book.h"

#include "book/book_merge.h"
#include "book/opening_books.h"
#include "book/source_export.h"
#include "platform/text_file.h"
#include "tournament/organiser_settings.h"
#include "tournament/tournament_files.h"

#include <cstdio>
#include <functional>
#include <map>

namespace korvane {

namespace {

using BookAction = std::function<int(OpeningBooks&, const std::string& home, int level)>;

void PrintBook(const char* title, const OpeningBook& book)
{
    std::printf("%s %s: %d openings\n", title, book.FileName.c_str(), book.Count());
    for (const std::string& line : BookListLines(book))
        std::printf("%s\n", line.c_str());
}

int CannotWrite(const std::string& path)
{
    std::fprintf(stderr, "korvane-cli: cannot write %s (its folder must exist)\n", path.c_str());
    return 1;
}

int Show(OpeningBooks& books, const std::string&, int)
{
    PrintBook("Book1", books.Book1);
    PrintBook("Book2", books.Book2);
    std::printf("%s\n", BookCountsText(books.Book1.Count(), books.Book2.Count()).c_str());
    return 0;
}

int AdjustBooks(OpeningBooks& books, const std::string&, int level)
{
    const std::pair<OpeningBook*, int> kinds[]
        = { { &books.Book1, AdjustKindStarter }, { &books.Book2, AdjustKindSecond } };
    // Book1 is adjusted as the starter's book and Book2 as the second player's; a failed save of
    // Book1 stops before Book2 is touched.
    for (auto [book, kind] : kinds) {
        AdjustAll(*book, kind, level);
        if (!book->SaveToFile())
            return CannotWrite(book->FileName);
    }
    // The adjusted books are then printed as show prints them.
    return Show(books, {}, level);
}

int ShrinkBooks(OpeningBooks& books, const std::string&, int)
{
    for (const OpeningBook* book : { &books.Book1, &books.Book2 }) {
        // The path printed and reported is the book's file name with ".1" appended, and the first
        // failure ends the command.
        if (!Shrink(*book))
            return CannotWrite(book->FileName + ".1");
        std::printf("%s.1\n", book->FileName.c_str());
    }
    return 0;
}

int ExportBooks(OpeningBooks& books, const std::string& home, int)
{
    const std::pair<const OpeningBook*, const char*> units[]
        = { { &books.Book1, SourceFileName1 }, { &books.Book2, SourceFileName2 } };
    int exported = 0;
    for (auto [book, name] : units) {
        const std::string path = JoinPath(home, name);
        // An empty book never replaces a unit exported before.
        if (book->Count() == 0) {
            std::fprintf(stderr, "korvane-cli: %s has no openings; %s is left as it is\n",
                book->FileName.c_str(), path.c_str());
            continue;
        }
        try {
            ExportSource(*book, path);
        } catch (const FileWriteError& error) {
            std::fprintf(stderr, "korvane-cli: %s (%s)\n", error.what(), error.reason().c_str());
            return 1;
        }
        std::printf("%s\n", path.c_str());
        ++exported;
    }
    // Exits with 1 when both books were empty and nothing was written.
    return exported > 0 ? 0 : 1;
}

const std::map<std::string, BookAction>& Actions()
{
    static const std::map<std::string, BookAction> actions { { "show", Show },
        { "adjust", AdjustBooks }, { "shrink", ShrinkBooks }, { "export", ExportBooks } };
    return actions;
}

// The owner: --brain (or --dir), else the brain list's first line as it stands.
std::string BookOwner(const std::string& home, const CliOptions& options)
{
    if (options.brain)
        return *options.brain;
    if (options.dir)
        return *options.dir;
    // --brains replaces the list from the organiser settings.
    const std::vector<std::string> brains
        = options.brains ? *options.brains : LoadOrganiserSettings(home).brains;
    // An empty list or a blank first line gives no owner, which the caller reports.
    return brains.empty() || IsBlankListLine(brains.front()) ? std::string() : brains.front();
}

} // namespace

int RunBookCommand(const std::string& home, const CliOptions& options)
{
    const auto action = Actions().find(options.arguments.at(0));
    if (action == Actions().end()) {
        std::fprintf(stderr, "korvane-cli: book %s: expected show, adjust, shrink or export\n",
            options.arguments[0].c_str());
        return 2;
    }
    const std::string owner = BookOwner(home, options);
    if (owner.empty()) {
        std::fprintf(stderr,
            "korvane-cli: book: no first brain in the brain list (List.cfg or --brains) "
            "and no --brain\n");
        return 2;
    }
    OpeningBooks books(home, owner);
    if (!books.AnyFileExists()) {
        std::fprintf(stderr, "korvane-cli: no books of %s in %s (name the brain with --brain NAME)\n",
            owner.c_str(), books.Folder().c_str());
        return 1;
    }
    // Showing only looks: a damaged book is told and left where it is.
    const bool looksOnly = options.arguments[0] == "show";
    // Only actions other than show pass true, and every problem is printed before the action runs.
    const std::vector<std::string> problems = books.Load(!looksOnly);
    for (const std::string& problem : problems)
        std::fprintf(stderr, "korvane-cli: %s\n", problem.c_str());
    // Without --level, DefaultCleanLevel is passed; among the actions here only adjust uses it.
    const int status = action->second(books, home, options.level.value_or(DefaultCleanLevel));
    // show succeeds only when the books loaded without problems; the other actions keep their own
    // status.
    return status == 0 && looksOnly && !problems.empty() ? 1 : status;
}

} // namespace korvane
