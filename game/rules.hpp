// The placement rule: send the next piece from the cursor, settle it, group it, score it.
#pragma once

#include "game/game_state.hpp"

namespace vantu {

struct MoveResult {
    GameState state;
    Highlight highlight;
};

// A move that places nothing returns `state` unchanged with an empty highlight.
MoveResult make_move(Direction d, const GameState& state);

// The squares holding `cell` connected to `start` through squares holding it, each once.
std::vector<Position> find_group(const Board& board, Position start, Cell cell);

}  // namespace vantu
