/*
 * Checks a reported match against its record files by replaying each game under the league's rule.
 * ReplayRecordBytes parses a record's move lines and plays them on a Replay, which keeps a mark
 * board and a stone grid in step and decides wins, fouls, ties and the end of the game; a record
 * that stops before the game is over counts as a fault by the side to move. MatchRecordsProblem
 * looks up each expected record, checks its opening, replays it with the side that started it,
 * totals the counts per brain with Credit and compares them with the sums the result claims.
 */
#include "net/record_check.h"

#include "core/board.h"
#include "core/evaluator.h"
#include "core/rule_referee.h"
#include "core/text_util.h"
#include "platform/text_file.h"

#include <algorithm>
#include <map>

namespace korvane {

namespace {

// The moves of a record begin on its third line.
constexpr std::size_t FirstMoveLine = 2;

// A line ParseMoveLine rejects or throws on is no move; the time is written only for a move that
// parsed.
std::optional<Move> ParseRecordMove(const std::string& line, std::int32_t* timeMs = nullptr)
{
    std::int8_t x = -1, y = -1;
    std::int32_t t = 0;
    try {
        if (ParseMoveLine(line, x, y, t)) {
            if (timeMs)
                *timeMs = t;
            return Move { x, y };
        }
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

// One game on the board as the game itself judges it: the evaluator's five and tie proof for
// freestyle, the referee's for the other rules.
class Replay {
public:
    Replay(const GameJudging& judging, int startingSide)
        : m_judging(judging)
        , m_grid(judging.league.boardSize)
        , m_blackSide(startingSide)
    {
        ClearMarks(m_board);
        m_board.size = judging.league.boardSize;
    }

    // The stone of the side to move; why it cannot stand, or empty.
    std::string Play(Move move, RecordedGame& game)
    {
        // The mover follows from the stones played so far, so game.moves counts only this replay's
        // stones.
        const int side = SideAfter(game.moves);
        const Stone colour = side == m_blackSide ? Stone::Black : Stone::White;
        if (!m_board.OnBoard(move.x, move.y))
            return StrFormat("[%d,%d] is off the board", move.x, move.y);
        if (!IsFreeCell(m_board, move.x, move.y))
            return StrFormat("[%d,%d] is on a taken point", move.x, move.y);
        const GameRule rule = m_judging.league.rule;
        const StoneMark mark = StoneMark(side);
        bool wins = false;
        // Freestyle asks the evaluator about the cell before the stone is placed; other rules let
        // the referee judge, and a foul returns its reason with nothing placed.
        if (rule == GameRule::Freestyle) {
            wins = EvaluateCell(m_board, move.x, move.y, mark, nullptr);
        } else {
            const MoveVerdict verdict = JudgeMove(m_grid, rule, move.x, move.y, colour);
            if (verdict.foul != Foul::None)
                return ForbiddenMoveReason(move.x, move.y, verdict.foul);
            wins = verdict.wins;
        }
        // Both the mark board and the colour grid take the stone, so the evaluator and the referee
        // see the same position.
        m_board[move.x][move.y].Mark = mark;
        m_grid.Set(move.x, move.y, colour);
        ++game.stones[side];
        ++game.moves;
        if (wins)
            game.winner = side;
        // A tie is looked for only when nothing won and the board is not full; the game ends on a
        // win, a full board, a declared tie or the stone limit when one is set.
        game.tieDeclared = !wins && game.moves < m_board.CellCount() && tieDeclared(game.moves, mark);
        const bool drawnByStones = m_judging.drawAfterStones > 0 && game.moves >= m_judging.drawAfterStones;
        m_over = wins || game.moves >= m_board.CellCount() || game.tieDeclared || drawnByStones;
        return {};
    }
    bool Over() const { return m_over; }
    // The side to move after so many stones: black first.
    int SideAfter(int moves) const { return moves % 2 == 0 ? m_blackSide : 3 - m_blackSide; }

private:
    // Break on tie: from three quarters of the board on, a game neither side can win any more
    // is a tie.
    bool tieDeclared(int moves, StoneMark lastMark)
    {
        // Only past three quarters of the board: on 225 cells, 225 * 3 / 4 = 168, so from the
        // 169th stone on.
        if (!m_judging.breakOnTie || moves <= m_board.CellCount() * 3 / 4)
            return false;
        const GameRule rule = m_judging.league.rule;
        if (rule == GameRule::Freestyle)
            return NoCellScores(m_board, lastMark);
        // Under the other rules a tie needs both colours to be unable to win.
        return !CanStillWin(m_grid, rule, Stone::Black) && !CanStillWin(m_grid, rule, Stone::White);
    }

    const GameJudging& m_judging;
    Board m_board;
    StoneGrid m_grid;
    int m_blackSide;
    bool m_over = false;
};

// The counts of one brain of the match, as the result record holds them.
struct SideCounts {
    int winsAsStarter = 0;
    int winsAsSecond = 0;
    int lost = 0;
    int moves = 0;
    // Errors and timeouts together, as CountsOf adds them.
    int faults = 0;
    friend bool operator==(const SideCounts&, const SideCounts&) = default;
};

SideCounts CountsOf(const PlayerStats& s)
{
    return { s.WinStartSum, s.WinNotStartSum, s.LoseSum, s.MovesCount, s.ErrCount + s.TOCOunt };
}

std::string CountsText(const SideCounts& c)
{
    return StrFormat("won %d+%d, lost %d, %d moves, %d faults", c.winsAsStarter, c.winsAsSecond, c.lost, c.moves,
        c.faults);
}

void Credit(const RecordedGame& game, SideCounts counts[3])
{
    for (int side = 1; side <= 2; ++side)
        counts[side].moves += game.stones[side];
    // loser is 0 only for an undecided game, which returns before it is used.
    const int loser = game.winner ? 3 - game.winner : 0;
    // The fault goes to the side that did not win; ReplayRecordBytes names a winner for every game
    // it marks as a fault.
    if (game.fault)
        ++counts[game.winner == 1 ? 2 : 1].faults;
    if (!game.winner)
        return;
    // A game won with the last stone of an odd count is won by the side that started it.
    ++(game.moves % 2 == 1 ? counts[game.winner].winsAsStarter : counts[game.winner].winsAsSecond);
    ++counts[loser].lost;
}

// Why the record's first stones are not the opening; empty when they are.
std::string OpeningProblem(const std::string& bytes, const std::vector<Move>& opening)
{
    const std::vector<std::string> lines = SplitLines(bytes);
    for (std::size_t k = 0; k < opening.size(); ++k) {
        const Move& due = opening[k];
        const std::size_t line = FirstMoveLine + k;
        // A record too short for the whole opening fails at its first missing stone.
        const std::optional<Move> stone = line < lines.size() ? ParseRecordMove(lines[line]) : std::nullopt;
        if (!stone || !(*stone == due))
            return StrFormat("it does not begin with its opening: stone %zu of the opening is [%d,%d]", k + 1, due.x,
                due.y);
    }
    return {};
}

} // namespace

std::optional<RecordedGame> ReplayRecordBytes(
    const std::string& bytes, const GameJudging& judging, int startingSide, std::string& problem)
{
    std::vector<std::string> lines = SplitLines(bytes);
    // Trailing blank lines are dropped, but never the two header lines.
    while (lines.size() > FirstMoveLine && lines.back().empty())
        lines.pop_back();
    RecordedGame game;
    Replay replay(judging, startingSide);
    for (std::size_t k = FirstMoveLine; k < lines.size(); ++k) {
        // number is the 1-based move; k + 1 in problems is the 1-based line.
        const int number = int(k - FirstMoveLine) + 1;
        std::int32_t timeMs = 0;
        const std::optional<Move> move = ParseRecordMove(lines[k], &timeMs);
        if (!move) {
            problem = StrFormat("line %zu '%s' is no move", k + 1, lines[k].substr(0, 40).c_str());
            return std::nullopt;
        }
        // A move after a win, a full board, a tie or the stone limit makes the record invalid.
        if (replay.Over()) {
            problem = StrFormat("move %d comes after the end of the game", number);
            return std::nullopt;
        }
        // Taken before Play advances game.moves, so the time goes to the side that made the move;
        // negative times count as zero.
        const int side = replay.SideAfter(game.moves);
        if (std::string why = replay.Play(*move, game); !why.empty()) {
            problem = StrFormat("move %d: %s", number, why.c_str());
            return std::nullopt;
        }
        game.placed.push_back(*move);
        game.thinkMs[side] += std::max(0, timeMs);
    }
    // A record that ends with the game still going is a fault by the side to move, and the other
    // side wins: an empty record is lost by the starter.
    if (!replay.Over()) {
        game.fault = true;
        game.winner = 3 - replay.SideAfter(game.moves);
    }
    return game;
}

std::string MatchRecordsProblem(const MatchReport& report, const std::string& first, const std::string& second,
    const GameJudging& judging, const MatchOpenings& openings, int firstGame)
{
    const PairResult& r = report.result;
    const std::map<std::string, const std::string*> files = FilesByName(report);
    // As many names as the first brain's GamesCount, numbered from firstGame.
    const std::vector<std::string> names
        = MatchRecordNames(r.firstBrainIndex, r.secondBrainIndex, first, second, r.first.GamesCount, firstGame);
    SideCounts shown[3];
    for (std::size_t k = 0; k < names.size(); ++k) {
        const auto at = files.find(names[k]);
        if (at == files.end())
            return "the record '" + names[k] + "' is missing";
        // Openings cover the first games in order; games beyond the list are checked against none.
        if (k < openings.size())
            if (std::string problem = OpeningProblem(*at->second, openings[k]); !problem.empty())
                return "the record '" + names[k] + "': " + problem;
        // The sides take turns to start, side 1 (the brain of the smaller index) the odd games.
        const int startingSide = (firstGame + int(k)) % 2 == 1 ? 1 : 2;
        std::string problem;
        const std::optional<RecordedGame> game = ReplayRecordBytes(*at->second, judging, startingSide, problem);
        if (!game)
            return "the record '" + names[k] + "' does not replay: " + problem;
        Credit(*game, shown);
    }
    // The claim is read from the sums, not from the match bookkeeping that SettleMatch rewrites;
    // index 0 is unused, as in shown.
    const SideCounts claimed[3] = { {}, CountsOf(r.first), CountsOf(r.second) };
    for (int side = 1; side <= 2; ++side) {
        // The first brain whose replayed counts differ is reported with both sets of counts.
        if (shown[side] == claimed[side])
            continue;
        const int brain = side == 1 ? r.firstBrainIndex : r.secondBrainIndex;
        return StrFormat("the records show brain %d %s; the result says %s", brain, CountsText(shown[side]).c_str(),
            CountsText(claimed[side]).c_str());
    }
    return {};
}

} // namespace korvane
