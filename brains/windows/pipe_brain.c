/* pbrain-win.exe: a Windows brain of the pipe protocol. It answers START, INFO, BEGIN, TURN,
 * BOARD ... DONE, RESTART, ABOUT and END, one line at a time, and flushes every answer. */
#include "win_engine.h"

#include <stdio.h>
#include <string.h>

/* One board is shared by every handler; its size survives RESTART and BOARD and changes only on a
   START that passes the size check. */
static WinBoard board;

static void answer(const char* text)
{
    fputs(text, stdout);
    fputs("\n", stdout);
    fflush(stdout);
}

static void play_own_move(void)
{
    int x = 0, y = 0;
    if (!win_choose(&board, &x, &y)) {
        answer("ERROR the board is full");
        return;
    }
    /* The brain's own stone is recorded before the move is printed, so later choices see it. */
    board.cell[x][y] = 1;
    printf("%d,%d\n", x, y);
    fflush(stdout);
}

static void trim(char* line)
{
    size_t n = strlen(line);
    /* Trailing CR, LF and spaces are stripped, so CRLF and LF input compare alike. */
    while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r' || line[n - 1] == ' '))
        line[--n] = '\0';
}

static int in_board(int x, int y)
{
    return x >= 0 && y >= 0 && x < board.size && y < board.size;
}

static void read_board(void)
{
    char line[256];
    while (fgets(line, sizeof line, stdin)) {
        trim(line);
        if (strcmp(line, "DONE") == 0)
            break;
        int x = 0, y = 0, owner = 0;
        /* Lines that do not parse, fall off the board or name another owner are skipped. */
        if (sscanf(line, "%d,%d,%d", &x, &y, &owner) == 3 && in_board(x, y)
            && (owner == 1 || owner == 2))
            board.cell[x][y] = (unsigned char)owner;
    }
    /* The brain moves after DONE, and also when the input ends before DONE. */
    play_own_move();
}

int main(void)
{
    char line[4096];
    win_clear(&board, 20);
    while (fgets(line, sizeof line, stdin)) {
        trim(line);
        int size = 0, x = 0, y = 0;
        if (sscanf(line, "START %d", &size) == 1) {
            /* A rejected size leaves the board and its size as they were. */
            if (size < 5 || size > WIN_MAX_SIZE) {
                answer("ERROR unsupported size");
                continue;
            }
            win_clear(&board, size);
            answer("OK");
        } else if (strcmp(line, "RESTART") == 0) {
            win_clear(&board, board.size);
            answer("OK");
        } else if (strcmp(line, "BEGIN") == 0) {
            play_own_move();
        } else if (sscanf(line, "TURN %d,%d", &x, &y) == 2) {
            /* A TURN off the board is not recorded but still gets a move. */
            if (in_board(x, y))
                board.cell[x][y] = 2;
            play_own_move();
        } else if (strcmp(line, "BOARD") == 0) {
            win_clear(&board, board.size);
            read_board();
        } else if (strcmp(line, "ABOUT") == 0) {
            answer("name=\"pbrain-win\", version=\"1.0\", author=\"Korvane\", country=\"CZ\"");
        } else if (strcmp(line, "END") == 0) {
            return 0;
        } else if (strncmp(line, "INFO", 4) == 0 || line[0] == '\0') {
            /* Nothing to answer. */
        } else {
            /* Anything else, lower-case commands included, gets UNKNOWN, because the comparisons
               are case-sensitive. */
            answer("UNKNOWN command");
        }
    }
    return 0;
}
