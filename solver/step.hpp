// The placement rule on packed states, without allocating: what the proof walks with.
#pragma once

#include <cstdint>

#include "game/game_state.hpp"
#include "solver/packed.hpp"

namespace vantu::solve {

// The square a piece sent from `cursor` towards `d` settles on over the squares `taken`, or -1
// when the walk leaves the board first: the nearest empty square on the line from the cursor,
// since the piece passes over occupied squares and stops on the first free one.
std::int32_t landing_square(Bits taken, std::uint8_t cursor, Direction d);

// Squares of `mine` connected to `square` through squares of `mine`, `square` included.
Bits group_of(Bits mine, std::int32_t square);

// The packed state after sending `piece` from `before` towards `d`, with the move recorded as
// after_placement records it; false when the move places nothing. It gives what make_move
// gives (the tests compare the two move by move), for states a game reaches, where scores are
// far from overflowing.
bool place(const Packed& before, Direction d, Cell piece, Packed& after);

// The same for a move `d` known to land on `square`, where the piece forms a group of
// `group_size` squares: for whoever knows the groups beside the square already.
void place_on(const Packed& before, Direction d, Cell piece, std::int32_t square,
              std::int32_t group_size, Packed& after);

}  // namespace vantu::solve
