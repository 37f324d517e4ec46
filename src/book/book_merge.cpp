/*
 * Folds openings into a book up to the eight symmetries of their framed stones. AddOrMerge tries
 * each symmetry image in turn and merges counters into the first entry the book already holds;
 * otherwise it inserts the identity image in sorted place. AdjustAll and CleanBook walk backwards
 * so a deletion never shifts an index still to be visited, and Shrink rebuilds a copy through
 * AddOrMerge.
 */
#include "book/book_merge.h"

namespace korvane {

namespace {

constexpr int SymmetryCount = 8;
// A new entry that won more than once is stored as a sure win.
constexpr std::uint32_t NewEntryWinWeight = 20;
constexpr const char* ShrunkSuffix = ".1";

double Ratio(const NextMoveResult& r)
{
    // One is added to both counts so zero losses never divides by zero: 3 wins, 1 loss gives 4 / 2
    // = 2.0.
    return (double(r.wins) + 1.0) / (double(r.losses) + 1.0);
}

void Merge(NextMoveResult& entry, const NextMoveResult& found, MergeMode mode)
{
    if (mode == MergeMode::Accumulate) {
        entry.wins = SaturatingAdd(entry.wins, found.wins);
        entry.losses = SaturatingAdd(entry.losses, found.losses);
    } else if (Ratio(entry) < Ratio(found)) {
        entry.wins = found.wins;
        entry.losses = found.losses;
    }
}

BookOpening Framed(const BookOpening& opening, int k)
{
    // Clone resets the symmetry to 1, and Transform frames again, so each image is compared in its
    // own tight frame.
    BookOpening copy = Clone(opening);
    Normalize(copy);
    Transform(copy, k);
    return copy;
}

} // namespace

void AddOrMerge(OpeningBook& book, const BookOpening& opening, MergeMode mode)
{
    for (int k = 1; k <= SymmetryCount; ++k) {
        const BookOpening image = Framed(opening, k);
        const FindResult where = book.Find(image);
        if (where.found) {
            Merge(book[where.index].nextMove, image.nextMove, mode);
            return;
        }
    }
    BookOpening entry = Framed(opening, 1);
    if (entry.nextMove.wins > 1)
        entry.nextMove.wins = NewEntryWinWeight;
    book.AddSorted(std::move(entry));
}

void AdjustAll(OpeningBook& book, int kind, int level)
{
    for (int i = book.Count() - 1; i >= 0; --i) {
        BookOpening& opening = book[i];
        Adjust(opening, kind, level);
        // Both counters are tested apart: their sum could wrap round to 0.
        if (opening.nextMove.wins == 0 && opening.nextMove.losses == 0)
            book.Delete(i);
    }
}

bool Shrink(const OpeningBook& book)
{
    OpeningBook shrunk(book.FileName + ShrunkSuffix);
    for (const BookOpening& opening : book)
        AddOrMerge(shrunk, opening, MergeMode::KeepBetter);
    return shrunk.SaveToFile();
}

void CleanBook(OpeningBook& book, int level)
{
    for (int i = book.Count() - 1; i >= 0; --i)
        if (book[i].frame.MovesCount < level && book[i].nextMove.losses != 0)
            book.Delete(i);
}

} // namespace korvane
