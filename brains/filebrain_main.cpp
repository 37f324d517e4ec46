// korvane-filebrain: the engine behind the file protocol. It is run once per move in the folder
// that holds the organiser's files, answers into "tah.dat" and exits.
#include "engine/move_text.h"
#include "engine/search.h"
#include "engine/turn_files.h"

#include <iostream>

int main()
{
    using namespace korvane::brain;
    FileTurn turn;
    std::string error;
    if (!readTurnFiles(".", turn, error)) {
        std::cerr << "korvane-filebrain: " << error << '\n';
        return 2;
    }
    Searcher searcher(turn.position);
    const Move move
        = searcher.choose(turn.ownMark, { moveBudgetMs(turn.time), SearchLimits::kDefaultDepth })
              .move;
    if (!move.isValid()) {
        std::cerr << "korvane-filebrain: the board is full\n";
        return 2;
    }
    if (!writeMoveFile(".", formatMove(move), error)) {
        std::cerr << "korvane-filebrain: " << error << '\n';
        return 2;
    }
    return 0;
}
