// What a position promises: a proven ceiling on the points still to come, and the beam's guess.
#pragma once

#include <cstdint>
#include <span>

#include "game/game_state.hpp"
#include "solver/packed.hpp"

namespace vantu::solve {

// No way of placing the pieces of `rest` from `p` earns more than this many points.
//
// Why it holds. A new piece of kind k scores 10 n - 9, where n is 1 plus the sizes of the
// groups of kind k it touches. It lands on an empty square, which has four neighbours, so it
// touches at most four groups. A group none of whose neighbours is empty never touches a new
// piece again: nothing is ever removed, so its neighbours stay occupied. Relax the game: let
// every piece of kind k touch whichever live groups of kind k it likes, up to four, wherever
// they are. In the relaxed game merging never hurts (a merged group is worth at least its parts
// to every later piece), so the best play is greedy: each piece joins the group built by the
// previous piece of its kind and as many of the largest remaining live groups as it has
// neighbours left. The points of that greedy play are what this returns; every real game is
// also a relaxed game, so it earns no more.
std::int32_t future_bound(const Packed& p, std::span<const Cell> rest);

// The part of future_bound that the `pieces` pieces of one kind still to come add, where
// `mine` holds that kind's squares. future_bound is the sum of this over the four kinds, so a
// placement changes only its own kind's part and the parts of kinds with a square next to the
// landing square (the only groups that can have lost an empty neighbour).
std::int32_t kind_bound(Bits mine, Bits empty, std::int32_t pieces);

// The beam's estimate of what `p` is worth beyond its score: for each kind, the pieces of it
// still to come times the size of its largest live group.
float potential(const Packed& p, std::span<const Cell> rest);

}  // namespace vantu::solve
