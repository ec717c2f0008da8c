// The placement rule: send the next piece from the cursor, settle it, group it, score it.
#pragma once

#include <concepts>

#include "game/game_state.hpp"

namespace vantu {

// The points a piece earns: ten for each square of the group it then belongs to (its own
// square among them), less nine, so a piece alone earns 1. The solver scores with this too.
template <std::integral Size>
constexpr Size group_score(Size group_size) {
    return 10 * group_size - 9;
}

struct MoveResult {
    GameState state;
    Highlight highlight;
};

// A move that places nothing returns `state` unchanged with an empty highlight.
MoveResult make_move(Direction d, const GameState& state);

// The squares holding `cell` connected to `start` through squares holding it, each once.
std::vector<Position> find_group(const Board& board, Position start, Cell cell);

}  // namespace vantu
