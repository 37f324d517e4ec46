#include "book/book_merge.h"

namespace korvane {

namespace {

constexpr int SymmetryCount = 8;
// A new entry that won more than once is stored as a sure win.
constexpr std::uint32_t NewEntryWinWeight = 20;
constexpr const char* ShrunkSuffix = ".1";

double Ratio(const TOResult& r)
{
    return (double(r.Victory) + 1.0) / (double(r.Lose) + 1.0);
}

void Merge(TOResult& entry, const TOResult& found, MergeMode mode)
{
    if (mode == MergeMode::Accumulate) {
        entry.Victory = SaturatingAdd(entry.Victory, found.Victory);
        entry.Lose = SaturatingAdd(entry.Lose, found.Lose);
    } else if (Ratio(entry) < Ratio(found)) {
        entry.Victory = found.Victory;
        entry.Lose = found.Lose;
    }
}

TOpenning Framed(const TOpenning& opening, int k)
{
    TOpenning copy = Clone(opening);
    Normalize(copy);
    Transform(copy, k);
    return copy;
}

} // namespace

void AddOrMerge(TOpenning_Book& book, const TOpenning& opening, MergeMode mode)
{
    for (int k = 1; k <= SymmetryCount; ++k) {
        const TOpenning image = Framed(opening, k);
        const FindResult where = book.Find(image);
        if (where.found) {
            Merge(book[where.index].OResult, image.OResult, mode);
            return;
        }
    }
    TOpenning entry = Framed(opening, 1);
    if (entry.OResult.Victory > 1)
        entry.OResult.Victory = NewEntryWinWeight;
    book.AddSorted(std::move(entry));
}

void AdjustAll(TOpenning_Book& book, int kind, int level)
{
    for (int i = book.Count() - 1; i >= 0; --i) {
        TOpenning& opening = book[i];
        Adjust(opening, kind, level);
        // Both counters are tested apart: their sum could wrap round to 0.
        if (opening.OResult.Victory == 0 && opening.OResult.Lose == 0)
            book.Delete(i);
    }
}

bool Shrink(const TOpenning_Book& book)
{
    TOpenning_Book shrunk(book.FileName + ShrunkSuffix);
    for (const TOpenning& opening : book)
        AddOrMerge(shrunk, opening, MergeMode::KeepBetter);
    return shrunk.SaveToFile();
}

void CleanBook(TOpenning_Book& book, int level)
{
    for (int i = book.Count() - 1; i >= 0; --i)
        if (book[i].F.MovesCount < level && book[i].OResult.Lose != 0)
            book.Delete(i);
}

} // namespace korvane
