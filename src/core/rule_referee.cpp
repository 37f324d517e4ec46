#include "core/rule_referee.h"

#include "core/text_util.h"

#include <algorithm>

namespace korvane {

namespace {

    struct Direction {
        int dx;
        int dy;
    };
    constexpr std::array<Direction, 4> Directions { { { 1, 0 }, { 0, 1 }, { 1, 1 }, { 1, -1 } } };

    // How deep the completing points of threes are judged in turn. Each level adds a stone next
    // to the ones before, so real positions never come near it; beyond it a point counts as
    // allowed, which keeps a pathological position from costing more than a bounded search.
    constexpr int MaxThreeDepth = 8;

    // The stones of one colour in an unbroken row through a point, the point counted as one.
    struct Run {
        int back = 0;
        int ahead = 0;
        int Length() const { return back + ahead + 1; }
        bool Holds(int offset) const { return offset >= -back && offset <= ahead; }
    };

    Run runThrough(const StoneGrid& grid, int x, int y, Direction d, Stone colour)
    {
        Run run;
        while (grid.At(x - (run.back + 1) * d.dx, y - (run.back + 1) * d.dy) == colour)
            ++run.back;
        while (grid.At(x + (run.ahead + 1) * d.dx, y + (run.ahead + 1) * d.dy) == colour)
            ++run.ahead;
        return run;
    }

    // Puts a stone on an empty point for the life of the object.
    class TrialStone {
    public:
        TrialStone(StoneGrid& grid, int x, int y, Stone colour)
            : m_grid(grid)
            , m_x(x)
            , m_y(y)
        {
            m_grid.Set(x, y, colour);
        }
        ~TrialStone() { m_grid.Set(m_x, m_y, Stone::Empty); }
        TrialStone(const TrialStone&) = delete;
        TrialStone& operator=(const TrialStone&) = delete;

    private:
        StoneGrid& m_grid;
        int m_x;
        int m_y;
    };

    bool isEmptyPoint(const StoneGrid& grid, int x, int y)
    {
        return grid.OnBoard(x, y) && grid.At(x, y) == Stone::Empty;
    }

    // The direction whose row through (x, y) wins for the stone already placed there, or -1.
    int winningDirection(const StoneGrid& grid, int x, int y, Stone colour, bool exactFive)
    {
        for (int i = 0; i < int(Directions.size()); ++i) {
            const int length = runThrough(grid, x, y, Directions[i], colour).Length();
            if (exactFive ? length == 5 : length >= 5)
                return i;
        }
        return -1;
    }

    bool makesOverline(const StoneGrid& grid, int x, int y)
    {
        return std::any_of(Directions.begin(), Directions.end(),
            [&](Direction d) { return runThrough(grid, x, y, d, Stone::Black).Length() >= 6; });
    }

    // The fours of black along one line through the black stone at (x, y): sets of four black
    // stones, this one among them, that one more black stone on the line turns into exactly
    // five. A straight four is one set with two such points; "X.XXX.X" made at its middle is
    // two. Counts up to two.
    int foursOnLine(StoneGrid& grid, int x, int y, Direction d)
    {
        std::array<unsigned, 2> seen {};
        int count = 0;
        for (int k = -4; k <= 4 && count < 2; ++k) {
            const int qx = x + k * d.dx, qy = y + k * d.dy;
            if (k == 0 || !isEmptyPoint(grid, qx, qy))
                continue;
            Run run;
            {
                TrialStone completing(grid, qx, qy, Stone::Black);
                run = runThrough(grid, qx, qy, d, Stone::Black);
            }
            if (run.Length() != 5 || !run.Holds(-k))
                continue;
            unsigned stones = 0; // offsets from (x, y), shifted to be positive
            for (int o = k - run.back; o <= k + run.ahead; ++o)
                if (o != k)
                    stones |= 1u << (o + 8);
            if (count == 0 || seen[0] != stones)
                seen[count++] = stones;
        }
        return count;
    }

    // Four black stones in an unbroken row through (x, y), holding the point k steps along the
    // line, with an empty point at each end that makes exactly five.
    bool straightFourHolding(const StoneGrid& grid, int x, int y, Direction d, int k)
    {
        const Run run = runThrough(grid, x, y, d, Stone::Black);
        if (run.Length() != 4 || !run.Holds(k))
            return false;
        const auto at = [&](int o) { return std::array<int, 2> { x + o * d.dx, y + o * d.dy }; };
        const auto [bx, by] = at(-run.back - 1);
        const auto [ax, ay] = at(run.ahead + 1);
        const auto [bbx, bby] = at(-run.back - 2);
        const auto [aax, aay] = at(run.ahead + 2);
        return isEmptyPoint(grid, bx, by) && isEmptyPoint(grid, ax, ay)
            && grid.At(bbx, bby) != Stone::Black && grid.At(aax, aay) != Stone::Black;
    }

    Foul forbiddenAt(StoneGrid& grid, int x, int y, int depth);

    // A three of black along one line through the black stone at (x, y): one more black stone
    // on the line, on a point not itself forbidden, makes a straight four.
    bool threeOnLine(StoneGrid& grid, int x, int y, Direction d, int depth)
    {
        for (int k = -4; k <= 4; ++k) {
            const int qx = x + k * d.dx, qy = y + k * d.dy;
            if (k == 0 || !isEmptyPoint(grid, qx, qy))
                continue;
            bool straightFour = false;
            {
                TrialStone completing(grid, qx, qy, Stone::Black);
                straightFour = straightFourHolding(grid, x, y, d, k);
            }
            if (straightFour && forbiddenAt(grid, qx, qy, depth + 1) == Foul::None)
                return true;
        }
        return false;
    }

    Foul forbiddenAt(StoneGrid& grid, int x, int y, int depth)
    {
        if (depth > MaxThreeDepth)
            return Foul::None;
        TrialStone stone(grid, x, y, Stone::Black);
        if (winningDirection(grid, x, y, Stone::Black, true) >= 0)
            return Foul::None;
        if (makesOverline(grid, x, y))
            return Foul::Overline;
        std::array<int, 4> fours {};
        for (std::size_t i = 0; i < Directions.size(); ++i)
            fours[i] = foursOnLine(grid, x, y, Directions[i]);
        if (fours[0] + fours[1] + fours[2] + fours[3] >= 2)
            return Foul::DoubleFour;
        int threes = 0;
        for (std::size_t i = 0; i < Directions.size() && threes < 2; ++i)
            if (fours[i] == 0 && threeOnLine(grid, x, y, Directions[i], depth))
                ++threes;
        return threes >= 2 ? Foul::DoubleThree : Foul::None;
    }

    bool exactFiveRule(GameRule rule, Stone colour)
    {
        return rule == GameRule::Standard || (rule == GameRule::Renju && colour == Stone::Black);
    }

    // Five points from (x, y) along d, none holding the other colour, and for an exact five no
    // own stone just before or after them.
    bool liveWindow(const StoneGrid& grid, int x, int y, Direction d, Stone colour, bool exact)
    {
        for (int i = 0; i < 5; ++i) {
            const int px = x + i * d.dx, py = y + i * d.dy;
            if (!grid.OnBoard(px, py) || (grid.At(px, py) != Stone::Empty && grid.At(px, py) != colour))
                return false;
        }
        return !exact
            || (grid.At(x - d.dx, y - d.dy) != colour && grid.At(x + 5 * d.dx, y + 5 * d.dy) != colour);
    }

} // namespace

StoneGrid::StoneGrid(int size)
    : m_size(size)
    , m_cells(std::size_t(size) * std::size_t(size), Stone::Empty)
{
}

Stone StoneGrid::SideToMove() const
{
    const auto stones = std::count_if(m_cells.begin(), m_cells.end(), [](Stone s) { return s != Stone::Empty; });
    return stones % 2 == 0 ? Stone::Black : Stone::White;
}

const char* FoulName(Foul foul)
{
    switch (foul) {
    case Foul::Overline:
        return "overline";
    case Foul::DoubleFour:
        return "double four";
    case Foul::DoubleThree:
        return "double three";
    default:
        return "";
    }
}

MoveVerdict JudgeMove(StoneGrid& grid, GameRule rule, int x, int y, Stone colour)
{
    MoveVerdict verdict;
    const bool exact = exactFiveRule(rule, colour);
    int direction = -1;
    {
        TrialStone stone(grid, x, y, colour);
        direction = winningDirection(grid, x, y, colour, exact);
        if (direction >= 0) {
            const Direction d = Directions[direction];
            const Run run = runThrough(grid, x, y, d, colour);
            for (int i = 0; i < 5; ++i)
                verdict.row[i] = { x + (i - run.back) * d.dx, y + (i - run.back) * d.dy };
        }
    }
    verdict.wins = direction >= 0;
    if (!verdict.wins && rule == GameRule::Renju && colour == Stone::Black)
        verdict.foul = forbiddenAt(grid, x, y, 0);
    return verdict;
}

Foul ForbiddenForBlack(StoneGrid& grid, int x, int y)
{
    if (!isEmptyPoint(grid, x, y))
        return Foul::None;
    return forbiddenAt(grid, x, y, 0);
}

std::vector<ForbiddenPoint> ForbiddenPoints(StoneGrid& grid)
{
    std::vector<ForbiddenPoint> points;
    for (int y = 0; y < grid.Size(); ++y)
        for (int x = 0; x < grid.Size(); ++x)
            if (const Foul foul = ForbiddenForBlack(grid, x, y); foul != Foul::None)
                points.push_back(ForbiddenPoint { x, y, foul });
    return points;
}

bool CanStillWin(const StoneGrid& grid, GameRule rule, Stone colour)
{
    const bool exact = exactFiveRule(rule, colour);
    for (int y = 0; y < grid.Size(); ++y)
        for (int x = 0; x < grid.Size(); ++x)
            for (Direction d : Directions)
                if (liveWindow(grid, x, y, d, colour, exact))
                    return true;
    return false;
}

std::string ForbiddenMoveReason(int x, int y, Foul foul)
{
    return StrFormat("move [%d,%d] is forbidden for black (%s)", x, y, FoulName(foul));
}

} // namespace korvane
