/* filewin.exe: a Windows brain of the file protocol. Each run reads the board from "Plocha.dat"
 * and its own mark from "Tah.dat", then writes its move to "tah.dat", spelt in lower case as
 * Windows file brains spell it. */
#include "win_engine.h"

#include <stdio.h>
#include <string.h>

static int fail(const char* what)
{
    fprintf(stderr, "filewin: %s\n", what);
    return 2;
}

int main(void)
{
    char line[256];
    FILE* side = fopen("Tah.dat", "r");
    if (!side)
        return fail("no Tah.dat");
    char own = fgets(line, sizeof line, side) ? line[0] : '\0';
    fclose(side);
    if (own != 'x' && own != 'o')
        return fail("Tah.dat names no mark");

    FILE* plocha = fopen("Plocha.dat", "r");
    if (!plocha)
        return fail("no Plocha.dat");
    WinBoard board;
    win_clear(&board, 20);
    for (int y = 0; y < 20 && fgets(line, sizeof line, plocha); ++y) {
        for (int x = 0; x < 20 && line[x] != '\0'; ++x) {
            if (line[x] == 'x' || line[x] == 'o')
                board.cell[x][y] = line[x] == own ? 1 : 2;
        }
    }
    fclose(plocha);

    int x = 0, y = 0;
    if (!win_choose(&board, &x, &y))
        return fail("the board is full");
    FILE* out = fopen("tah.dat", "w");
    if (!out)
        return fail("cannot write tah.dat");
    fprintf(out, "%d,%d\n", x, y);
    return fclose(out) == 0 ? 0 : fail("cannot write tah.dat");
}
