// A kind's groups that can still grow, kept up to date placement by placement.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "game/game_state.hpp"
#include "solver/packed.hpp"

namespace vantu::solve {

// The groups of one kind's squares that have an empty neighbour, largest first. Groups of one
// kind never touch, so one square of each is a set of squares no two of which are neighbours:
// a 12 x 10 board holds at most 60 of them.
// Each group's neighbours are kept beside it: the ceiling walks from them at every state.
struct LiveGroups {
    static constexpr std::size_t most = board_squares / 2;
    std::array<Bits, most> squares;
    std::array<Bits, most> around;  // neighbours(squares[g])
    std::array<std::uint8_t, most> sizes;
    std::uint32_t count;
};

// The live groups of `mine`, flood-filled from scratch.
void find_live_groups(Bits mine, Bits empty, LiveGroups& out);

// The size of the group a piece of the kind forms on the empty square `square`: the square and
// the groups beside it (all live, since the square was empty).
std::int32_t joined_size(const LiveGroups& groups, std::int32_t square);

// The kind's live groups after a piece of it lands on `square`, with `empty` the empty squares
// after the placement: the groups beside the square become one with it, which stays live when
// it has an empty neighbour; the others lose no empty neighbour and stay as they were.
// Returns the size of the new group. `after` must not be `before`.
std::int32_t join_square(const LiveGroups& before, std::int32_t square, Bits empty,
                         LiveGroups& after);

// Another kind's live groups after a piece lands on `square`: a group beside it may have lost
// its last empty neighbour, and the rest stay as they were. `after` may be `before`.
void shut_beside(const LiveGroups& before, std::int32_t square, Bits empty, LiveGroups& after);

// The groups of `from` in `to`, copying only the groups held.
inline void copy_groups(const LiveGroups& from, LiveGroups& to) {
    for (std::uint32_t g = 0; g < from.count; ++g) {
        to.squares[g] = from.squares[g];
        to.around[g] = from.around[g];
        to.sizes[g] = from.sizes[g];
    }
    to.count = from.count;
}

}  // namespace vantu::solve
