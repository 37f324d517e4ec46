/*
 * Prints a position for the position command. The --moves stones are parsed for the board size,
 * then played one by one in alternating colours from black, and each stone is judged under the
 * rule. The board, the side to move and the result are then printed. Unreadable notation, or a
 * game that ends before its last stone, is refused with exit status 2. Under renju, a position
 * still open also lists black's forbidden points.
 */
#include "app/cli_position.h"

#include "core/opening_notation.h"
#include "core/rule_referee.h"
#include "core/text_util.h"

#include <cstdio>

namespace korvane {

namespace {

    const char* colourName(Stone colour) { return colour == Stone::Black ? "black" : "white"; }

    Stone otherColour(Stone colour) { return colour == Stone::Black ? Stone::White : Stone::Black; }

    // Black prints as 'x', white as 'o', and any other value of a point as '-'.
    char stoneChar(Stone stone)
    {
        return stone == Stone::Black ? 'x' : stone == Stone::White ? 'o' : '-';
    }

    // Prints one text row per y: y right-aligned in two columns, then one character per x.
    void printBoard(const StoneGrid& grid)
    {
        for (int y = 0; y < grid.Size(); ++y) {
            std::string row = StrFormat("%2d ", y);
            for (int x = 0; x < grid.Size(); ++x)
                row += stoneChar(grid.At(x, y));
            std::printf("%s\n", row.c_str());
        }
    }

    // Plays the stones in turn; the text of how the game ended, or "" while it goes on.
    std::string playStones(StoneGrid& grid, GameRule rule, const std::vector<Move>& stones, std::string& error)
    {
        Stone colour = Stone::Black;
        for (std::size_t i = 0; i < stones.size(); ++i) {
            const Move m = stones[i];
            // The move is judged on the grid before its stone is set, and the stone is set even
            // when the verdict ends the game, so the printed board shows the winning or fouling
            // stone.
            const MoveVerdict verdict = JudgeMove(grid, rule, m.x, m.y, colour);
            grid.Set(m.x, m.y, colour);
            std::string result;
            if (verdict.wins)
                result = StrFormat("%s wins by five at [%d,%d]", colourName(colour), m.x, m.y);
            else if (verdict.foul != Foul::None)
                result = StrFormat("white wins: %s", ForbiddenMoveReason(m.x, m.y, verdict.foul).c_str());
            if (!result.empty()) {
                // Only a stone that ends the game with stones still after it is an error; ending
                // on the last stone is a result. For example, with six stones whose fifth makes
                // five, the error names stone 5.
                if (i + 1 < stones.size())
                    error = StrFormat("the game ended at stone %d (%s); stones follow it", int(i) + 1, result.c_str());
                return result;
            }
            colour = otherColour(colour);
        }
        return {};
    }

} // namespace

int RunPositionCommand(const CliOptions& options)
{
    const int size = options.boardSize.value_or(DefaultBoardSize);
    const GameRule rule = options.rule.value_or(GameRule::Freestyle);
    // No --moves, or an empty one, gives no stones: an empty board, black to move, not won.
    const ParsedOpening parsed = options.moves && !options.moves->empty()
        ? ParseStonesLine(*options.moves, size)
        : ParsedOpening {};
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "korvane-cli: --moves: %s\n", parsed.error.c_str());
        return 2;
    }
    StoneGrid grid(size);
    std::string error;
    const std::string result = playStones(grid, rule, parsed.stones, error);
    if (!error.empty()) {
        std::fprintf(stderr, "korvane-cli: --moves: %s\n", error.c_str());
        return 2;
    }
    std::printf("board: %d x %d, rule: %s, stones: %d\n", size, size, RuleName(rule), int(parsed.stones.size()));
    printBoard(grid);
    // A finished game has no side to move, so "nobody" is printed.
    std::printf("to move: %s\n", result.empty() ? colourName(grid.SideToMove()) : "nobody");
    std::printf("result: %s\n", result.empty() ? "not won" : result.c_str());
    if (rule == GameRule::Renju && result.empty()) {
        const auto points = ForbiddenPoints(grid);
        std::printf("forbidden to black: %d\n", int(points.size()));
        for (const ForbiddenPoint& p : points)
            std::printf("%d,%d %s\n", p.x, p.y, FoulName(p.foul));
    }
    return 0;
}

} // namespace korvane
