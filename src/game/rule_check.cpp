// The game's questions to the rule referee: is the stone forbidden, does it win, can either side
// still win. Freestyle keeps the evaluator's answers, which name the same fives.

#include "game/game.h"

#include "core/rule_referee.h"

namespace korvane {

Stone Game::moverColour() const { return MoveCount % 2 == 0 ? Stone::Black : Stone::White; }

StoneGrid Game::refereeGrid() const
{
    // Black is the side that made the first stone.
    const StoneMark blackMark = MarkOfSide(m_blackSide);
    StoneGrid grid(board.size);
    for (int x = 0; x < board.size; ++x)
        for (int y = 0; y < board.size; ++y)
            if (const StoneMark mark = board[x][y].Mark; mark != 0)
                grid.Set(x, y, mark == blackMark ? Stone::Black : Stone::White);
    return grid;
}

Foul Game::foulOf(int x, int y) const
{
    if (m_settings.league.rule != GameRule::Renju || moverColour() != Stone::Black)
        return Foul::None;
    StoneGrid grid = refereeGrid();
    return JudgeMove(grid, GameRule::Renju, x, y, Stone::Black).foul;
}

bool Game::completesWinningRow(int x, int y, StoneMark mark, FiveCells& five)
{
    if (m_settings.league.rule == GameRule::Freestyle)
        return EvaluateCell(board, x, y, mark, &five);
    StoneGrid grid = refereeGrid();
    const MoveVerdict verdict = JudgeMove(grid, m_settings.league.rule, x, y, moverColour());
    for (std::size_t i = 0; i < five.cells.size(); ++i)
        five.cells[i] = Move { verdict.row[i][0], verdict.row[i][1] };
    return verdict.wins;
}

bool Game::neitherSideCanWin(StoneMark lastMark)
{
    if (m_settings.league.rule == GameRule::Freestyle)
        return NoCellScores(board, lastMark);
    const StoneGrid grid = refereeGrid();
    return !CanStillWin(grid, m_settings.league.rule, Stone::Black)
        && !CanStillWin(grid, m_settings.league.rule, Stone::White);
}

std::vector<ForbiddenPoint> Game::BlackForbiddenPoints() const
{
    if (m_settings.league.rule != GameRule::Renju || moverColour() != Stone::Black)
        return {};
    StoneGrid grid = refereeGrid();
    return ForbiddenPoints(grid);
}

int Game::TieCheckFrom() const { return board.CellCount() * 3 / 4; }

} // namespace korvane
