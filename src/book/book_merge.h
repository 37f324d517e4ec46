#pragma once

// Finding an opening in a book under the eight symmetries of the square, and the book-wide
// pruning: merge, adjust every entry, and the shrunk copy. Main thread only.

#include "book/opening_book.h"

namespace korvane {

enum class MergeMode {
    // The counters of the found entry grow by the opening's.
    Accumulate = 0,
    // The found entry takes the opening's counters when their ratio is better.
    KeepBetter = 1,
};

// Looks the opening up under each symmetry in turn; the first that finds an entry merges into
// it. Otherwise the opening is stored as it is framed, untransformed. The opening itself is
// not kept by the book.
void AddOrMerge(OpeningBook& book, const BookOpening& opening, MergeMode mode);

// Adjust of every opening from the last to the first; entries left with no games are deleted.
void AdjustAll(OpeningBook& book, int kind, int level);

// Saves a copy of the book with symmetric images merged (keeping the better counters) to the
// book's file name + ".1"; the book itself is unchanged. False when the copy could not be saved.
bool Shrink(const OpeningBook& book);

// From the last opening to the first, deletes each with fewer stones than level that has lost
// at least once. Nothing is saved.
void CleanBook(OpeningBook& book, int level);

} // namespace korvane
