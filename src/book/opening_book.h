#pragma once

// OpeningBook is one opening book: its openings in BookOrder and the file they live in. The
// file is binary and little-endian: the count of openings, then each opening's frame, next move,
// counters and the two sides' stones. A book is replaced on disk as a whole, and a file that
// does not hold a sound book is set aside rather than read in part. Main thread only.

#include "book/book_opening.h"

#include <string>
#include <string_view>

namespace korvane {

// A side's stones in one opening are at most this many (their count less one fits a signed byte).
constexpr int MaxStonesPerSide = 128;
// Bytes of an opening record before its stones: frame 3, next move 2, counters 8, two counts 8.
constexpr int OpeningRecordHead = 21;

// Reads a book file's bytes one field at a time; every read past the end fails.
class BookReader {
public:
    explicit BookReader(std::string_view bytes)
        : m_bytes(bytes)
    {
    }
    bool ReadInt8(std::int8_t& value);
    bool ReadInt32(std::int32_t& value);
    bool ReadUInt32(std::uint32_t& value);
    std::size_t Remaining() const { return m_bytes.size() - m_position; }

private:
    std::string_view m_bytes;
    std::size_t m_position = 0;
};

class OpeningBook : public SortableList<BookOpening> {
public:
    OpeningBook() { SetCompare(&BookOrder); }
    explicit OpeningBook(std::string fileName)
        : OpeningBook()
    {
        FileName = std::move(fileName);
    }

    // False when the file is missing or not a sound book; the book is then empty. A file that
    // is there but not sound is renamed aside, and LoadError() says so; a reader that only
    // looks (setAsideDamaged false) leaves it where it is, and the book is not saved either.
    bool LoadFromFile(bool setAsideDamaged = true);
    // Replaces the file as a whole; false on any failure (the old file is then still in place).
    bool SaveToFile();
    const std::string& LoadError() const { return m_loadError; }

    static void WriteOpening(std::string& out, const BookOpening& opening);
    // False when the record is cut short, a stone count lies outside 0..128 or a stone outside
    // the opening's frame.
    static bool ReadOpening(BookReader& in, BookOpening& opening, std::string& why);

    std::string FileName;

private:
    bool readAll(std::string_view bytes, std::string& why);
    void setAside(const std::string& why);

    std::string m_loadError;
    // A bad file that could not be moved aside must not be overwritten by the next save.
    bool m_saveBlocked = false;
};

// The file's bytes of a book, in the book's order.
std::string BookFileBytes(const OpeningBook& book);

} // namespace korvane
