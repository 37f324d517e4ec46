/*
 * Converts between played games and gomoku SGF text. MakeSgfGame and SgfGameOfRecord build an
 * SgfGame from a GameRecord, choosing which seat is black and what result string to record.
 * SgfText writes that game as a single game tree with one node per stone. ParseSgf reads such a
 * tree back through SgfReader, which first splits the text into nodes of name/value pairs that
 * ParseSgf then interprets. Move comments carry a shared convention: opening stones carry the
 * opening marker and later stones their think time as "N ms", which ParseSgf turns back into
 * openingStones and timeMs.
 */
#include "game/sgf.h"

#include "core/int_text.h"
#include "core/text_util.h"

#include <cctype>
#include <utility>

namespace korvane {

namespace {

// The comment that marks a stone as part of the opening; SgfText writes it and ParseSgf counts the
// leading moves that carry it.
constexpr const char* OpeningComment = "opening";

// "]" and "\" are escaped inside a value.
std::string SgfValue(const std::string& text)
{
    std::string out;
    for (char c : text) {
        // A backslash goes before each, so "a]b" becomes "a\]b", which SgfReader's escape handling
        // turns back into "a]b".
        if (c == ']' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

char Coordinate(int index)
{
    // Index 0 becomes 'a', 1 becomes 'b', and so on; ParseMove reverses this by subtracting 'a'.
    return char('a' + index);
}

std::string MoveComment(const SgfGame& game, std::size_t index)
{
    // Moves with an index below openingStones are the opening; every later move records its think
    // time, e.g. 1520 as "1520 ms".
    if (int(index) < game.openingStones)
        return OpeningComment;
    return StrFormat("%d ms", game.moves[index].timeMs);
}

// The properties of one node, in the order they appear.
using Properties = std::vector<std::pair<std::string, std::string>>;

// Splits SGF text into the nodes of one game tree without variations. It keeps a reference to the
// text, so the text must outlive the reader, and m_at is the read position that only moves forward
// through it.
class SgfReader {
public:
    explicit SgfReader(const std::string& text)
        : m_text(text)
    {
    }

    // Expects '(' then one or more ';' nodes then ')', with blanks allowed between them. Any other
    // character, a nested '(' for a variation, or a tree without nodes sets error and returns
    // nothing.
    std::optional<std::vector<Properties>> Nodes(std::string& error)
    {
        skipBlanks();
        if (!take('(')) {
            error = "no SGF game tree: it does not start with '('";
            return std::nullopt;
        }
        std::vector<Properties> nodes;
        skipBlanks();
        while (take(';')) {
            Properties node;
            if (!readProperties(node, error))
                return std::nullopt;
            nodes.push_back(std::move(node));
            skipBlanks();
        }
        if (nodes.empty() || !take(')')) {
            error = "the SGF game tree is not closed by ')' after its nodes (variations are not "
                    "read)";
            return std::nullopt;
        }
        return nodes;
    }

private:
    bool readProperties(Properties& node, std::string& error)
    {
        // Reads property after property until no uppercase name follows. A name ends at the first
        // character that is not uppercase, and an empty name ends the node without error, leaving
        // the next character for Nodes to judge.
        for (;;) {
            skipBlanks();
            std::string name;
            while (m_at < m_text.size() && std::isupper(static_cast<unsigned char>(m_text[m_at])))
                name += m_text[m_at++];
            if (name.empty())
                return true;
            skipBlanks();
            if (m_at >= m_text.size() || m_text[m_at] != '[') {
                error = "SGF property " + name + " has no value";
                return false;
            }
            // The comma runs skipBlanks before each take, so values may be separated by blanks;
            // each value of a multi-valued property becomes its own pair under the same name.
            while (skipBlanks(), take('[')) {
                std::string value;
                bool closed = false;
                while (m_at < m_text.size()) {
                    char c = m_text[m_at++];
                    // A backslash keeps the next character literally, so "\]" does not close the
                    // value; a backslash at the very end falls through and leaves the value
                    // unclosed.
                    if (c == '\\' && m_at < m_text.size()) {
                        value += m_text[m_at++];
                    } else if (c == ']') {
                        closed = true;
                        break;
                    } else {
                        value += c;
                    }
                }
                if (!closed) {
                    error = "SGF property " + name + " has an unclosed value";
                    return false;
                }
                node.emplace_back(name, value);
            }
        }
    }

    void skipBlanks()
    {
        while (m_at < m_text.size() && std::isspace(static_cast<unsigned char>(m_text[m_at])))
            ++m_at;
    }

    bool take(char c)
    {
        if (m_at < m_text.size() && m_text[m_at] == c) {
            ++m_at;
            return true;
        }
        return false;
    }

    const std::string& m_text;
    std::size_t m_at = 0;
};

// Only exactly two letters within the board make a move, e.g. "cd" on size 20 gives x 2, y 3.
// Think time starts at 0 for ParseSgf to fill in from the comment.
std::optional<RecordedMove> ParseMove(const std::string& value, int size)
{
    if (value.size() != 2)
        return std::nullopt;
    const int x = value[0] - 'a';
    const int y = value[1] - 'a';
    if (x < 0 || y < 0 || x >= size || y >= size)
        return std::nullopt;
    return RecordedMove { x, y, 0 };
}

// "B+", "W+" and for a game lost by a fault or the clock "B+F", "W+T"; "0" for a draw.
std::string ResultText(int winnerColour, GameOutcome::Kind kind)
{
    if (kind == GameOutcome::Kind::Tie)
        return "0";
    // With no winner and no tie the result stays empty, and SgfText then leaves out RE.
    if (winnerColour == 0)
        return {};
    std::string text = winnerColour == 1 ? "B+" : "W+";
    if (kind == GameOutcome::Kind::Error)
        text += "F";
    else if (kind == GameOutcome::Kind::Timeout)
        text += "T";
    return text;
}

// The last stone stands in a line of five or more of its colour.
bool LastStoneMakesFive(const std::vector<RecordedMove>& moves, int size)
{
    if (moves.empty())
        return false;
    // Builds the board from all moves: 1 for even indices (black) and 2 for odd ones (white).
    // Coordinates off the board are skipped.
    std::vector<int> colour(std::size_t(size * size), 0);
    const auto at = [&](int x, int y) -> int& { return colour[std::size_t(y * size + x)]; };
    for (std::size_t i = 0; i < moves.size(); ++i)
        if (moves[i].x >= 0 && moves[i].y >= 0 && moves[i].x < size && moves[i].y < size)
            at(moves[i].x, moves[i].y) = 1 + int(i % 2);
    const RecordedMove& last = moves.back();
    // The last stone's colour follows from its index: with 9 moves the last index is 8, so the
    // colour is 1.
    const int mine = 1 + int((moves.size() - 1) % 2);
    const int directions[4][2] = { { 1, 0 }, { 0, 1 }, { 1, 1 }, { 1, -1 } };
    for (const auto& d : directions) {
        // Counts the last stone itself, then walks outward both ways along each of the four lines
        // while the stones match; four matching behind and none ahead give 5.
        int count = 1;
        for (int sign : { 1, -1 })
            for (int x = last.x + sign * d[0], y = last.y + sign * d[1];
                 x >= 0 && y >= 0 && x < size && y < size && at(x, y) == mine;
                 x += sign * d[0], y += sign * d[1])
                ++count;
        if (count >= 5)
            return true;
    }
    return false;
}

} // namespace

// Seat numbers are 1 and 2, and any starting side other than 2 puts the first seat on black.
// openingStones is capped at the number of moves, and boardSize keeps its default.
SgfGame MakeSgfGame(
    const GameRecord& record, int startingSide, int openingStones, const GameOutcome& outcome)
{
    SgfGame game;
    const bool firstSeatBlack = startingSide != 2;
    game.black = firstSeatBlack ? record.FirstName() : record.SecondName();
    game.white = firstSeatBlack ? record.SecondName() : record.FirstName();
    game.moves = record.Moves();
    game.openingStones = std::min<int>(openingStones, int(game.moves.size()));
    // Maps the winner's seat to a colour: the starting seat is black (1) and the other is white
    // (2). For example, startingSide 2 with winner 2 gives 1 and so "B+".
    const int winnerColour = outcome.winner == 0 ? 0 : (outcome.winner == startingSide ? 1 : 2);
    game.result = ResultText(winnerColour, outcome.kind);
    return game;
}

SgfGame SgfGameOfRecord(const GameRecord& record, int gameNumber, int boardSize)
{
    SgfGame game;
    game.boardSize = boardSize;
    // Odd game numbers are started by the first seat, so in game 1 it plays black and in game 2
    // white.
    const bool firstSeatBlack = gameNumber % 2 == 1;
    game.black = firstSeatBlack ? record.FirstName() : record.SecondName();
    game.white = firstSeatBlack ? record.SecondName() : record.FirstName();
    game.moves = record.Moves();
    // An odd move count means black placed the last stone. A full board without such a five is a
    // draw; otherwise the result stays empty.
    if (LastStoneMakesFive(game.moves, boardSize))
        game.result = game.moves.size() % 2 == 1 ? "B+" : "W+";
    else if (int(game.moves.size()) >= boardSize * boardSize)
        game.result = "0";
    return game;
}

std::string SgfText(const SgfGame& game)
{
    // The root node carries the game type, format, charset, application and size. The result is
    // written only when known, and the opening count goes into a game comment.
    std::string text = StrFormat("(;GM[4]FF[4]CA[UTF-8]AP[Korvane]SZ[%d]", game.boardSize);
    text += "PB[" + SgfValue(game.black) + "]PW[" + SgfValue(game.white) + "]";
    if (!game.result.empty())
        text += "RE[" + SgfValue(game.result) + "]";
    text += "RU[" + SgfValue(game.rule) + "]";
    if (game.openingStones > 0)
        text += StrFormat("GC[the first %d stones are the opening]", game.openingStones);
    text += "\n";
    for (std::size_t i = 0; i < game.moves.size(); ++i) {
        const RecordedMove& move = game.moves[i];
        text += StrFormat(";%c[%c%c]C[%s]", i % 2 == 0 ? 'B' : 'W', Coordinate(move.x),
            Coordinate(move.y), SgfValue(MoveComment(game, i)).c_str());
        // A line break after every eighth move keeps the text readable; SgfReader skips it as a
        // blank.
        if (i % 8 == 7)
            text += "\n";
    }
    return text + ")\n";
}

std::optional<SgfGame> ParseSgf(const std::string& text, std::string& error)
{
    SgfReader reader(text);
    const auto nodes = reader.Nodes(error);
    if (!nodes)
        return std::nullopt;
    SgfGame game;
    // Clearing the default rule leaves it empty when the text has no RU property.
    game.rule.clear();
    bool openingDone = false;
    for (const Properties& node : *nodes) {
        std::optional<RecordedMove> move;
        std::string comment;
        for (const auto& [name, value] : node) {
            if (name == "SZ")
                game.boardSize = StrToIntDef(value, 0);
            else if (name == "PB")
                game.black = value;
            else if (name == "PW")
                game.white = value;
            else if (name == "RE")
                game.result = value;
            else if (name == "RU")
                game.rule = value;
            else if (name == "C")
                comment = value;
            else if (name == "B" || name == "W") {
                // Black must move when the count of stones so far is even and white when it is
                // odd, so two black moves in a row are refused.
                if ((name == "B") != (game.moves.size() % 2 == 0)) {
                    error = "SGF move " + name + "[" + value + "] out of turn";
                    return std::nullopt;
                }
                // The move is checked against the size known at this point, which is the default
                // 20 until an SZ property has been read.
                move = ParseMove(value, game.boardSize);
                if (!move) {
                    error = "SGF move " + name + "[" + value + "] is not on the board";
                    return std::nullopt;
                }
            }
        }
        if (!move)
            continue;
        // Only the unbroken run of opening-marked moves from the start counts; the first move
        // without the marker ends the run for good.
        if (comment == OpeningComment && !openingDone)
            ++game.openingStones;
        else
            openingDone = true;
        // A comment like "1520 ms" gives timeMs 1520; any other comment leaves it at 0.
        const auto ms = comment.find(" ms");
        if (ms != std::string::npos)
            move->timeMs = StrToIntDef(comment.substr(0, ms), 0);
        game.moves.push_back(*move);
    }
    // A missing or unreadable SZ gives 0 here and fails this range check, as does a size beyond
    // the 26 letters a coordinate can use.
    if (game.boardSize < 5 || game.boardSize > 26) {
        error = "SGF board size SZ[" + std::to_string(game.boardSize) + "] is not one of 5..26";
        return std::nullopt;
    }
    return game;
}

} // namespace korvane
