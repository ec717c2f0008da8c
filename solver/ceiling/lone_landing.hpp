// The rule "a next piece that lands alone leaves its kind's later pieces less": when no square
// the next piece can land on has a square of its kind beside it, the kind's next few pieces
// after it each earn at most what the part allows the piece before them.
//
// Why it holds. The next piece lands alone on one of `landings`, s. Take the j-th piece of the
// kind still to come (the next piece the first) and n_j, the size of its group. If that group
// holds s and a live group, its new pieces run one beside the next from s to a square beside
// that group; the walk from the squares beside the landings (over the empty squares, s among
// them, which makes no path longer) meets the groups' neighbours at the r-th piece, so the group
// holds at least r + 1 new pieces, and for j <= r it holds s and no live group: n_j <= j.
// Otherwise it holds at most the j - 1 new pieces 2 to j, and the part's ceiling for a group of
// j - 1 new pieces holds: n_j <= n_{j-1}, the size the part allows piece j - 1, which is at
// least j when the kind has a live group. So for j = 2 to r, the term of piece j is at most the
// part's term of piece j - 1. A child whose own piece landed alone caps its kind's later terms
// the same way, from the one square it took.
#pragma once

#include <cstdint>

#include "solver/ceiling/live_groups.hpp"
#include "solver/core/empty_walk.hpp"
#include "solver/core/packed.hpp"

namespace vantu::solve {

// When the next piece, of a kind whose live groups are `mine`, lands alone wherever it lands (on
// one of `landings`, none of them beside a square of its kind), the last of the kind's pieces
// whose terms alone_saving caps, the second piece being the first of them: at most `pieces` and
// 16, and 0 or 1 for none. `empty` holds the empty squares.
std::int32_t alone_after_next(Bits landings, const LiveGroups& mine, Bits empty,
                              std::int32_t pieces);

// The same, with the walk itself in `walk` (no pieces, nothing covered, when none was taken):
// from the square of a piece that landed alone, it is the walk that finds the joins of the group
// of one the piece made.
std::int32_t alone_after_next(Bits landings, const LiveGroups& mine, Bits empty,
                              std::int32_t pieces, Walked& walk);

// What a part whose first pieces `sizes` allows (see kind_part) falls by when the terms of its
// pieces 2 to `upto` are those of the pieces before them (alone_after_next): the first term less
// the term of piece `upto`, and nothing for a kind with no live group, whose j-th piece's
// ceiling is j already.
std::int32_t alone_saving(const FirstSizes& sizes, std::int32_t upto);

}  // namespace vantu::solve
