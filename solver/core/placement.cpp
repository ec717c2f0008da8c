// Placing a piece on packed states with bit operations only.
#include "solver/core/placement.hpp"

#include "game/rules.hpp"

namespace vantu::solve {

// Grows the group outwards from `square`, one ring of touching squares a pass, until a pass adds
// nothing.
Bits group_of(Bits mine, std::int32_t square) {
    Bits group = square_bit[static_cast<std::size_t>(square)];
    for (;;) {
        const Bits grown = (group | neighbours(group)) & mine;
        if (grown == group) {
            return group;
        }
        group = grown;
    }
}

bool place(const Packed& before, Direction d, Cell piece, Packed& after) {
    const std::int32_t square = landing_square(occupied(before), before.cursor, d);
    if (square < 0) {
        return false;
    }
    const auto kind = static_cast<std::size_t>(piece) & 3;
    // The landing square is still empty in `before`, so it is added first: group_of masks each
    // pass with its first argument and would otherwise drop the square, counting one too few.
    const Bits group =
        group_of(before.kinds[kind] | square_bit[static_cast<std::size_t>(square)], square);
    place_on(before, d, piece, square, popcount(group), after);
    return true;
}

}  // namespace vantu::solve
