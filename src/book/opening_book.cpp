/*
 * Reads and writes opening books in their binary file form. Writing builds one byte string through
 * the Put helpers and replaces the file in a single write; reading walks the bytes with
 * BookReader, checking each count against the bytes left and each stone against its frame. A file
 * is accepted only when every announced opening reads and no byte is left over; otherwise it is
 * renamed aside or left in place with saving blocked, and the book stays empty.
 */
#include "book/opening_book.h"

#include "core/text_util.h"
#include "platform/text_file.h"

#include <filesystem>
#include <vector>

namespace korvane {

namespace {

// Little-endian, whatever the host: the files come from 32-bit Windows.
void PutUInt32(std::string& out, std::uint32_t value)
{
    // Lowest byte first: 0x01020304 is written as 04 03 02 01, which ReadUInt32 puts back
    // together.
    for (int i = 0; i < 4; ++i)
        out += char((value >> (8 * i)) & 0xFF);
}

void PutInt8(std::string& out, std::int8_t value)
{
    out += char(value);
}

void PutStones(std::string& out, const SideStones& moves)
{
    // A 4-byte count, then two bytes per stone, the layout ReadStones expects.
    PutUInt32(out, std::uint32_t(moves.Count()));
    for (const StoneCoord& stone : moves) {
        PutInt8(out, stone.X);
        PutInt8(out, stone.Y);
    }
}

bool InFrame(const StoneCoord& stone, const OpeningFrame& f)
{
    return stone.X >= 0 && stone.Y >= 0 && stone.X <= f.MaxX && stone.Y <= f.MaxY;
}

bool ReadStones(BookReader& in, SideStones& moves, const OpeningFrame& f, std::string& why)
{
    std::int32_t count = 0;
    if (!in.ReadInt32(count)) {
        why = "a stone count is cut off";
        return false;
    }
    // The count is read as signed, so a raw value beyond the int32 range comes out negative and is
    // refused here as well.
    if (count < 0 || count > MaxStonesPerSide) {
        why = StrFormat("a stone count of %d", int(count));
        return false;
    }
    // With the bytes checked in advance the reads in the loop cannot fail, so their results go
    // untested; count is at most 128, so the product cannot overflow.
    if (in.Remaining() < std::size_t(count) * 2) {
        why = "the stones are cut off";
        return false;
    }
    for (int i = 0; i < count; ++i) {
        StoneCoord stone;
        in.ReadInt8(stone.X);
        in.ReadInt8(stone.Y);
        if (!InFrame(stone, f)) {
            why = StrFormat(
                "a stone at %d,%d outside its frame [%d,%d]", stone.X, stone.Y, f.MaxX, f.MaxY);
            return false;
        }
        moves.Add(stone);
    }
    return true;
}

bool ListsFitFile(const BookOpening& opening)
{
    // The same limit ReadStones enforces, so a save never writes stone counts the next load would
    // refuse.
    return opening.ownerStones.Count() <= MaxStonesPerSide
        && opening.opponentStones.Count() <= MaxStonesPerSide;
}

std::string FreeAsideName(const std::string& path)
{
    std::string name = path + ".bad";
    std::error_code error;
    // Tries path.bad, then .bad2, .bad3 and on; the error_code overload makes a failed check read
    // as false instead of throwing, which ends the search at that name.
    for (int n = 2; std::filesystem::exists(name, error); ++n)
        name = path + ".bad" + std::to_string(n);
    return name;
}

} // namespace

bool BookReader::ReadInt8(std::int8_t& value)
{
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
    value = std::int32_t(raw);
    return true;
}

void OpeningBook::WriteOpening(std::string& out, const BookOpening& opening)
{
    // Field order matches ReadOpening; MinX, MinY and symmetry are not written and read back as
    // their defaults.
    PutInt8(out, opening.frame.MaxX);
    PutInt8(out, opening.frame.MaxY);
    PutInt8(out, opening.frame.MovesCount);
    PutInt8(out, opening.nextMove.X);
    PutInt8(out, opening.nextMove.Y);
    PutUInt32(out, opening.nextMove.wins);
    PutUInt32(out, opening.nextMove.losses);
    PutStones(out, opening.ownerStones);
    PutStones(out, opening.opponentStones);
}

bool OpeningBook::ReadOpening(BookReader& in, BookOpening& opening, std::string& why)
{
    OpeningFrame& f = opening.frame;
    NextMoveResult& r = opening.nextMove;
    // The && chain stops at the first read that fails.
    if (!(in.ReadInt8(f.MaxX) && in.ReadInt8(f.MaxY) && in.ReadInt8(f.MovesCount)
            && in.ReadInt8(r.X) && in.ReadInt8(r.Y) && in.ReadUInt32(r.wins)
            && in.ReadUInt32(r.losses))) {
        why = "an opening is cut off";
        return false;
    }
    return ReadStones(in, opening.ownerStones, f, why) && ReadStones(in, opening.opponentStones, f, why);
}

std::string BookFileBytes(const OpeningBook& book)
{
    std::string bytes;
    PutUInt32(bytes, std::uint32_t(book.Count()));
    for (const BookOpening& opening : book)
        OpeningBook::WriteOpening(bytes, opening);
    return bytes;
}

bool OpeningBook::SaveToFile()
{
    // A blocked book leaves the file untouched, as does any opening whose lists would not read
    // back.
    if (m_saveBlocked)
        return false;
    for (const BookOpening& opening : *this)
        if (!ListsFitFile(opening))
            return false;
    try {
        WriteFileAtomically(FileName, BookFileBytes(*this));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool OpeningBook::LoadFromFile(bool setAsideDamaged)
{
    // State from an earlier load is reset, so an old block or error does not outlive a new
    // attempt.
    Clear();
    m_loadError.clear();
    m_saveBlocked = false;
    std::string bytes;
    // A missing or unreadable file returns false with LoadError empty, which OpeningBooks::Load
    // does not report.
    if (!FileExists(FileName) || !ReadFileBytes(FileName, bytes))
        return false;
    std::string why;
    if (readAll(bytes, why)) {
        // The file's own order may differ from BookOrder.
        SetSorted(false);
        SetSorted(true);
        return true;
    }
    // Openings read before the failure are dropped: the book is used whole or not at all.
    Clear();
    if (setAsideDamaged) {
        setAside(why);
        return false;
    }
    m_saveBlocked = true;
    m_loadError = StrFormat("Book file \"%s\" is damaged (%s); it was left as it is", FileName.c_str(), why.c_str());
    return false;
}

bool OpeningBook::readAll(std::string_view bytes, std::string& why)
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
        BookOpening opening;
        if (!ReadOpening(in, opening, why))
            return false;
        Add(std::move(opening));
    }
    if (in.Remaining() != 0) {
        why = StrFormat("%d bytes after the last of %d openings", int(in.Remaining()), int(n));
        return false;
    }
    return true;
}

void OpeningBook::setAside(const std::string& why)
{
    const std::string aside = FreeAsideName(FileName);
    std::error_code error;
    std::filesystem::rename(FileName, aside, error);
    if (error) {
        m_saveBlocked = true;
        m_loadError
            = StrFormat("Book file \"%s\" is damaged (%s) and could not be renamed (%s); the book "
                        "is empty and will not be saved",
                FileName.c_str(), why.c_str(), error.message().c_str());
        return;
    }
    // After a successful rename saving stays allowed, and the next save writes a new file under
    // the old name.
    m_loadError
        = StrFormat("Book file \"%s\" is damaged (%s); it was renamed to \"%s\" and the book "
                    "starts empty",
            FileName.c_str(), why.c_str(), aside.c_str());
}

} // namespace korvane
