/*
 * Picks a move for the Windows brains by scanning every empty cell and scoring the longest line
 * each side would have through it, with nearness to the centre as a tie-break.
 */
#include "win_engine.h"

#include <string.h>

void win_clear(WinBoard* board, int size)
{
    memset(board, 0, sizeof *board);
    /* A size outside 1..WIN_MAX_SIZE falls back to 20. */
    board->size = size > 0 && size <= WIN_MAX_SIZE ? size : 20;
}

static int run_length(const WinBoard* board, int x, int y, int dx, int dy, int owner)
{
    /* Counts the owner's stones from one step beyond (x, y) onward, stopping at the edge or at any
       other cell. */
    int n = 0;
    x += dx;
    y += dy;
    while (x >= 0 && y >= 0 && x < board->size && y < board->size && board->cell[x][y] == owner) {
        ++n;
        x += dx;
        y += dy;
    }
    return n;
}

/* The longest line the owner would have through (x, y) after playing there. */
static int line_through(const WinBoard* board, int x, int y, int owner)
{
    static const int dirs[4][2] = { { 1, 0 }, { 0, 1 }, { 1, 1 }, { 1, -1 } };
    int best = 0;
    for (int d = 0; d < 4; ++d) {
        int n = 1 + run_length(board, x, y, dirs[d][0], dirs[d][1], owner)
            + run_length(board, x, y, -dirs[d][0], -dirs[d][1], owner);
        if (n > best)
            best = n;
    }
    return best;
}

static int centre_distance(const WinBoard* board, int x, int y)
{
    int c = board->size / 2;
    int dx = x > c ? x - c : c - x;
    int dy = y > c ? y - c : c - y;
    return dx > dy ? dx : dy;
}

int win_choose(const WinBoard* board, int* x, int* y)
{
    int bestScore = -1;
    for (int cy = 0; cy < board->size; ++cy) {
        for (int cx = 0; cx < board->size; ++cx) {
            if (board->cell[cx][cy] != 0)
                continue;
            int own = line_through(board, cx, cy, 1);
            int other = line_through(board, cx, cy, 2);
            /* A five wins at once; blocking the opponent's four comes next. */
            int score = own >= 5 ? 1000 : other >= 5 ? 900 : own * 20 + other * 15;
            score = score * 64 + (63 - centre_distance(board, cx, cy));
            /* The strict comparison keeps the first of equal cells in row-major order. */
            if (score > bestScore) {
                bestScore = score;
                *x = cx;
                *y = cy;
            }
        }
    }
    /* Every empty cell scores at least 0, so -1 remains only on a full board. */
    return bestScore >= 0;
}
