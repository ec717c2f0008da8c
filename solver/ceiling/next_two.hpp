// What the next two pieces can earn together, placed move by move: a cap on two kinds' first
// terms at once, tighter than each piece's most on its own.
#pragma once

#include <cstdint>

#include "solver/ceiling/live_groups.hpp"
#include "solver/core/packed.hpp"

namespace vantu::solve {

// A kind's squares as a coming piece meets them: its live groups and its squares, and a piece
// of it placed since the groups were found (`fresh`, -1 for none), which joined the groups
// beside its square into one of `fresh_size` squares.
struct KindSquares {
    const LiveGroups* groups = nullptr;
    Bits squares = 0;
    std::int32_t fresh = -1;
    std::int32_t fresh_size = 0;
};

// The size of the group a piece of the kind makes on the empty square `square`: the square, the
// live groups beside it, and the fresh piece's whole group when the square or one of those
// groups touches it. (The groups beside an empty square are all live.)
std::int32_t group_made(const KindSquares& kind, std::int32_t square);

// Whether no way of placing the next two pieces from `p` earns more than `limit` for both
// together: the first a piece of `first`, then the second, of `second`, sent from where the
// first landed; with `same_kind`, the second is of the first's kind and meets the first where it
// landed (`second` is then ignored, and `first` has no fresh piece). When no move places the first
// piece, no game earns anything more; when none places the second, the first piece's points are
// all. `second_most` is a ceiling on what the second piece earns wherever it lands (its term in its
// kind's sum): landings of the first that leave room for it need no look at the second's.
bool next_two_earn_at_most(const Packed& p, const KindSquares& first, const KindSquares& second,
                           bool same_kind, std::int32_t second_most, std::int32_t limit);

}  // namespace vantu::solve
