/*
 * Releases the players held in slots 1 and 2.
 */
#include "controller/controller.h"

namespace korvane {

void TForm_Ostrevan::FreePlayers()
{
    for (int side = 1; side <= 2; ++side)
        GomoPlayers[side].reset();
}

} // namespace korvane
