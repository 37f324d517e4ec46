/* The move choice shared by our Windows test brains: plain C on the C runtime only, so that the
 * cross compiler builds it without any library of ours. Deterministic: the same position always
 * gives the same move. */
#ifndef KORVANE_WIN_ENGINE_H
#define KORVANE_WIN_ENGINE_H

#define WIN_MAX_SIZE 32

/* Cells hold 0 (empty), 1 (the brain's own stone) or 2 (the opponent's). */
typedef struct {
    int size;
    unsigned char cell[WIN_MAX_SIZE][WIN_MAX_SIZE];
} WinBoard;

void win_clear(WinBoard* board, int size);

/* Picks the empty cell that best extends the brain's own lines or blocks the opponent's;
 * returns 0 when the board is full. */
int win_choose(const WinBoard* board, int* x, int* y);

#endif
