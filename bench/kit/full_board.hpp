// The most a frame ever draws, shared by the frame timings on the dummy driver and under X.
#pragma once

#include "game/game_state.hpp"

namespace vantu::bench {

// Every square filled, a group of 24 to highlight, the cursor inside it, ten queued pieces and
// a five-digit score.
GameState full_board();
Highlight full_board_group();

}  // namespace vantu::bench
