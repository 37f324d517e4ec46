#include "book/book_merge.h"
#include "book/opening_books.h"
#include "core/board.h"

namespace korvane {

namespace {

// The first move line of a record; the two lines before it name the brains.
constexpr std::size_t FirstMoveLine = 2;
// After the first position, this many deeper ones, each two stones further on.
constexpr int DeeperPositions = 5;
// A won game weighs 1 at the first position; a lost one 3, losses counting heavier.
constexpr std::uint32_t FirstWinWeight = 1;
constexpr std::uint32_t FirstLossWeight = 3;

// Reads a finished game's record move by move into the openings it teaches.
class RecordCursor {
public:
    explicit RecordCursor(const std::vector<std::string>& lines)
        : m_lines(lines)
    {
    }

    // The move at the cursor; false when the line is missing or holds no move.
    bool Peek(std::int8_t& x, std::int8_t& y) const
    {
        if (m_next >= m_lines.size())
            return false;
        std::int32_t t = 0;
        try {
            return ParseMoveLine(m_lines[m_next], x, y, t);
        } catch (const std::exception&) {
            return false;
        }
    }

    bool Take(SideStones& moves)
    {
        StoneCoord stone;
        if (!Peek(stone.X, stone.Y))
            return false;
        moves.Add(stone);
        ++m_next;
        return true;
    }

private:
    const std::vector<std::string>& m_lines;
    std::size_t m_next = FirstMoveLine;
};

// The owner's next move becomes the opening's result, and the position is merged.
bool MergePosition(OpeningBook& book, BookOpening& opening, const RecordCursor& cursor)
{
    if (!cursor.Peek(opening.nextMove.X, opening.nextMove.Y))
        return false;
    opening.frame.MovesCount = std::int8_t(opening.StoneCount());
    AddOrMerge(book, opening, MergeMode::Accumulate);
    return true;
}

void Deepen(NextMoveResult& result)
{
    if (result.wins != 0)
        ++result.wins;
    else
        ++result.losses;
}

} // namespace

bool OpeningBooks::learn(
    const std::vector<std::string>& lines, bool ownerStarted, bool ownerMovedLast)
{
    OpeningBook& book = ownerStarted ? Book1 : Book2;
    BookOpening opening;
    opening.nextMove.wins = ownerMovedLast ? FirstWinWeight : 0;
    opening.nextMove.losses = ownerMovedLast ? 0 : FirstLossWeight;
    RecordCursor cursor(lines);
    SideStones& mine = opening.ownerStones;
    SideStones& his = opening.opponentStones;
    const bool opened = ownerStarted ? cursor.Take(mine) && cursor.Take(his)
                                     : cursor.Take(his) && cursor.Take(mine) && cursor.Take(his);
    if (!opened || !MergePosition(book, opening, cursor))
        return false;
    for (int i = 0; i < DeeperPositions; ++i) {
        Deepen(opening.nextMove);
        if (!cursor.Take(mine) || !cursor.Take(his) || !MergePosition(book, opening, cursor))
            return false;
    }
    return true;
}

LearnReport OpeningBooks::AddGameToBook(const std::vector<std::string>& recordLines,
    bool ownerStarted, bool ownerMovedLast, int playedGames, const BookSettings& settings)
{
    // A short game teaches the positions it reached; they are saved like those of a long one.
    learn(recordLines, ownerStarted, ownerMovedLast);
    const int count1 = Book1.Count();
    const int count2 = Book2.Count();
    // A failed save leaves the old file; the next save writes what was learnt since.
    (ownerStarted ? Book1 : Book2).SaveToFile();
    LearnReport report = AutoAdjust(playedGames, settings);
    report.count1 = count1;
    report.count2 = count2;
    return report;
}

} // namespace korvane
