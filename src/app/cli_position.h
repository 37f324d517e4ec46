#pragma once

#include "app/cli_options.h"

namespace korvane {

// korvane-cli position: the board of --moves under --rule on a --board-size board, the side to
// move, whether the position is won and, under renju, black's forbidden points as "x,y kind".
// Exit status 0, or 2 with a message for stones that cannot be read or played.
int RunPositionCommand(const CliOptions& options);

} // namespace korvane
