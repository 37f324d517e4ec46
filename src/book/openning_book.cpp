/*
 * Reads and writes an opening book as a flat little-endian byte stream. The stream is a 32-bit
 * opening count followed by one record per opening: five signed bytes (frame MaxX, MaxY,
 * MovesCount, next move X and Y), two unsigned 32-bit counters, then two stone lists, each a
 * 32-bit count followed by X,Y byte pairs. SaveToFile builds the whole string with BookFileBytes
 * and hands it to WriteFileAtomically. LoadFromFile parses with readAll through a BookReader,
 * whose reads fail instead of running past the end. On damage the book is emptied, and the file is
 * either renamed aside or kept while later saves are blocked.
 */
#include "book/openning_book.h"

#include "core/text_util.h"
#include "platform/text_file.h"

#include <filesystem>
#include <vector>

namespace korvane {

namespace {

// Little-endian, whatever the host: the files come from 32-bit Windows.
void PutUInt32(std::string& out, std::uint32_t value)
{
    // Byte i holds bits 8i to 8i+7, so 0x01020304 is written as 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        out += char((value >> (8 * i)) & 0xFF);
}

void PutInt8(std::string& out, std::int8_t value)
{
    out += char(value);
}

void PutStones(std::string& out, const TOPlayerMoves& moves)
{
    // SaveToFile checks every list against MaxStonesPerSide before any of this runs.
    PutUInt32(out, std::uint32_t(moves.Count()));
    for (const TOCoord& stone : moves) {
        PutInt8(out, stone.X);
        PutInt8(out, stone.Y);
    }
}

bool InFrame(const TOCoord& stone, const TOFrame& f)
{
    // Both bounds are inclusive: a frame with MaxX 4 accepts X from 0 to 4.
    return stone.X >= 0 && stone.Y >= 0 && stone.X <= f.MaxX && stone.Y <= f.MaxY;
}

bool ReadStones(BookReader& in, TOPlayerMoves& moves, const TOFrame& f, std::string& why)
{
    std::int32_t count = 0;
    if (!in.ReadInt32(count)) {
        why = "a stone count is cut off";
        return false;
    }
    // A count stored with its top bit set reads as negative and is refused here, before it can
    // reach the size check below.
    if (count < 0 || count > MaxStonesPerSide) {
        why = StrFormat("a stone count of %d", int(count));
        return false;
    }
    // Each stone takes two bytes, and the whole list is checked at once, so the byte reads in the
    // loop cannot fail.
    if (in.Remaining() < std::size_t(count) * 2) {
        why = "the stones are cut off";
        return false;
    }
    for (int i = 0; i < count; ++i) {
        TOCoord stone;
        in.ReadInt8(stone.X);
        in.ReadInt8(stone.Y);
        // Each stone is checked against the frame read just before it in the same record.
        if (!InFrame(stone, f)) {
            why = StrFormat(
                "a stone at %d,%d outside its frame [%d,%d]", stone.X, stone.Y, f.MaxX, f.MaxY);
            return false;
        }
        moves.Add(stone);
    }
    return true;
}

// Uses the same bound that ReadStones enforces, so any book that saves can also be loaded again.
bool ListsFitFile(const TOpenning& opening)
{
    return opening.MyMoves.Count() <= MaxStonesPerSide
        && opening.HisMoves.Count() <= MaxStonesPerSide;
}

std::string FreeAsideName(const std::string& path)
{
    std::string name = path + ".bad";
    std::error_code error;
    // Tries path.bad, then path.bad2, path.bad3 and so on. An error from exists counts as "does
    // not exist", which ends the search.
    for (int n = 2; std::filesystem::exists(name, error); ++n)
        name = path + ".bad" + std::to_string(n);
    return name;
}

} // namespace

bool BookReader::ReadInt8(std::int8_t& value)
{
    // A read that fails leaves both value and position untouched.
    if (Remaining() < 1)
        return false;
    value = std::int8_t(m_bytes[m_position++]);
    return true;
}

bool BookReader::ReadUInt32(std::uint32_t& value)
{
    if (Remaining() < 4)
        return false;
    value = 0;
    for (int i = 0; i < 4; ++i)
        value |= std::uint32_t(std::uint8_t(m_bytes[m_position++])) << (8 * i);
    return true;
}

bool BookReader::ReadInt32(std::int32_t& value)
{
    std::uint32_t raw = 0;
    if (!ReadUInt32(raw))
        return false;
    // Raw values above 0x7FFFFFFF come out negative, which the callers reject as counts.
    value = std::int32_t(raw);
    return true;
}

void TOpenning_Book::WriteOpening(std::string& out, const TOpenning& opening)
{
    // This field order must match the order in ReadOpening byte for byte.
    PutInt8(out, opening.F.MaxX);
    PutInt8(out, opening.F.MaxY);
    PutInt8(out, opening.F.MovesCount);
    PutInt8(out, opening.OResult.X);
    PutInt8(out, opening.OResult.Y);
    PutUInt32(out, opening.OResult.Victory);
    PutUInt32(out, opening.OResult.Lose);
    PutStones(out, opening.MyMoves);
    PutStones(out, opening.HisMoves);
}

bool TOpenning_Book::ReadOpening(BookReader& in, TOpenning& opening, std::string& why)
{
    TOFrame& f = opening.F;
    TOResult& r = opening.OResult;
    // The && chain stops at the first read that fails; the partly filled opening is then discarded
    // by readAll.
    if (!(in.ReadInt8(f.MaxX) && in.ReadInt8(f.MaxY) && in.ReadInt8(f.MovesCount)
            && in.ReadInt8(r.X) && in.ReadInt8(r.Y) && in.ReadUInt32(r.Victory)
            && in.ReadUInt32(r.Lose))) {
        why = "an opening is cut off";
        return false;
    }
    // MyMoves is read before HisMoves; whichever list fails sets why.
    return ReadStones(in, opening.MyMoves, f, why) && ReadStones(in, opening.HisMoves, f, why);
}

std::string BookFileBytes(const TOpenning_Book& book)
{
    std::string bytes;
    PutUInt32(bytes, std::uint32_t(book.Count()));
    for (const TOpenning& opening : book)
        TOpenning_Book::WriteOpening(bytes, opening);
    return bytes;
}

bool TOpenning_Book::SaveToFile()
{
    // When this returns false, nothing has been written.
    if (m_saveBlocked)
        return false;
    for (const TOpenning& opening : *this)
        if (!ListsFitFile(opening))
            return false;
    try {
        WriteFileAtomically(FileName, BookFileBytes(*this));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TOpenning_Book::LoadFromFile(bool setAsideDamaged)
{
    // Reset first, so that every failed load leaves an empty book with saves allowed unless a
    // later step blocks them.
    Clear();
    m_loadError.clear();
    m_saveBlocked = false;
    std::string bytes;
    // A missing or unreadable file returns false with no message and without blocking saves.
    if (!FileExists(FileName) || !ReadFileBytes(FileName, bytes))
        return false;
    std::string why;
    if (readAll(bytes, why)) {
        // The file's own order may differ from BookOrder.
        SetSorted(false);
        // SetSorted returns early when the flag is unchanged, so it is turned off first to force
        // the sort.
        SetSorted(true);
        return true;
    }
    // readAll may have added openings before it failed.
    Clear();
    if (setAsideDamaged) {
        setAside(why);
        return false;
    }
    // Blocking saves keeps the damaged file as it is until a later load succeeds.
    m_saveBlocked = true;
    m_loadError = StrFormat("Book file \"%s\" is damaged (%s); it was left as it is", FileName.c_str(), why.c_str());
    return false;
}

bool TOpenning_Book::readAll(std::string_view bytes, std::string& why)
{
    BookReader in(bytes);
    std::int32_t n = 0;
    if (!in.ReadInt32(n) || n < 0) {
        why = "no opening count";
        return false;
    }
    for (std::int32_t i = 0; i < n; ++i) {
        // The smallest record is the head alone: a count beyond the bytes left cannot be real.
        if (in.Remaining() < std::size_t(OpeningRecordHead)) {
            why = StrFormat("%d openings announced, the file ends after %d", int(n), int(i));
            return false;
        }
        TOpenning opening;
        if (!ReadOpening(in, opening, why))
            return false;
        // Add appends without keeping any order; the whole list is sorted after a successful load.
        Add(std::move(opening));
    }
    // Bytes left after the announced count make the file count as damaged.
    if (in.Remaining() != 0) {
        why = StrFormat("%d bytes after the last of %d openings", int(in.Remaining()), int(n));
        return false;
    }
    return true;
}

void TOpenning_Book::setAside(const std::string& why)
{
    const std::string aside = FreeAsideName(FileName);
    std::error_code error;
    // When the rename succeeds, saves stay allowed, and the next save writes a fresh file under
    // the original name.
    std::filesystem::rename(FileName, aside, error);
    if (error) {
        m_saveBlocked = true;
        m_loadError
            = StrFormat("Book file \"%s\" is damaged (%s) and could not be renamed (%s); the book "
                        "is empty and will not be saved",
                FileName.c_str(), why.c_str(), error.message().c_str());
        return;
    }
    m_loadError
        = StrFormat("Book file \"%s\" is damaged (%s); it was renamed to \"%s\" and the book "
                    "starts empty",
            FileName.c_str(), why.c_str(), aside.c_str());
}

} // namespace korvane
