// The rule "the next two pieces' landings together cap their two terms": what the next two
// pieces earn together, placed move by move, takes the place of their two terms in their kinds'
// sums, tighter than each piece's most on its own.
//
// Why it holds. Each kind's sum is one term for each of its pieces to come, each holding for
// every game through the state; so the two kinds' parts together are at most their sums less
// the terms t1 and t2 of the next piece and the one after it, plus what those two pieces earn,
// e1 + e2. The first lands on one of at most four squares and earns e1 there exactly; the second
// is sent from where the first landed, and earns e2 exactly on its landing square. So when
// e1 + e2 <= L for every placing of the one and then the other, where L is what the level
// leaves the two pieces once every other term and part is counted, the state is dropped.
//
// The second piece's ceiling `second_most` lets a landing of the first with e1 + second_most
// <= limit pass without a look at the second's landings. The caller may give for it s, the
// second piece's term or less (second_term understates it for a kind with no live group), and
// then it raises the terms it counts by the same t2 - s, so that `limit` is L - (t2 - s). That
// cancels: a landing that passes by the shortcut has e1 + e2 <= e1 + t2 = e1 + s + (t2 - s) <=
// limit + (t2 - s) = L, since e2 <= t2; a landing looked at has e1 + e2 <= limit <= L. Only an
// s above t2 would be unsound, and second_term is never above it.
#pragma once

#include <cstdint>

#include "solver/ceiling/live_groups.hpp"
#include "solver/ceiling/next_piece.hpp"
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
// all. A landing of the first that earns e1 with e1 + `second_most` <= limit passes without a
// look at the second's landings (see above for what `second_most` may be).
bool next_two_earn_at_most(const Packed& p, const KindSquares& first, const KindSquares& second,
                           bool same_kind, std::int32_t second_most, std::int32_t limit);

// The same, for a first piece whose landings from `p` and the groups it makes on them are known
// already (most_next_earns over `first`'s groups and squares, with no fresh piece).
bool next_two_earn_at_most(const Packed& p, const NextLandings& landings, const KindSquares& first,
                           const KindSquares& second, bool same_kind, std::int32_t second_most,
                           std::int32_t limit);

}  // namespace vantu::solve
