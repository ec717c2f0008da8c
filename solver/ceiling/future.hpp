// The ceiling on the points still to come from a position: the sum over the four kinds of each
// kind's part (kind_part.hpp, with the argument it rests on).
#pragma once

#include <cstdint>
#include <span>

#include "game/game_state.hpp"
#include "solver/core/packed.hpp"

namespace vantu::solve {

// No way of placing the pieces of `rest` from `p` earns more than this many points: the four
// kinds' parts, each from its live groups found and walked from scratch.
std::int32_t future_bound(const Packed& p, std::span<const Cell> rest);

// The same without the paths between groups (every live group counts from the first piece on):
// a looser and cheaper ceiling, which the beams order their states by.
std::int32_t loose_bound(const Packed& p, std::span<const Cell> rest);

// The part of future_bound that the `pieces` pieces of one kind still to come add, where
// `mine` holds that kind's squares. With fewer empty squares a part only falls (groups lose
// empty neighbours, paths get longer), so after a placement the parts of kinds with no square
// next to the landing square may be kept from before: still a ceiling, if a looser one.
std::int32_t kind_bound(Bits mine, Bits empty, std::int32_t pieces, bool paths = true);

}  // namespace vantu::solve
