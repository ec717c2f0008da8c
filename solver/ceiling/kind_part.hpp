// A kind's part of the ceiling: a ceiling on what the pieces of one kind still to come earn,
// one term for each piece, summed.
//
// Why it holds. A new piece scores group_score(n), where n is the size of the group it then
// belongs to. Look at the j-th piece of kind k still to come, and at its group: it is made of
// some of the pieces 1 to j of kind k still to come (at most j of them, itself included) and of
// whole groups of kind k on the board now (call them S). So n <= j + the sizes of S.
// - Every group in S was touched by a new piece, so it has an empty neighbour now (nothing is
//   ever removed: a group with no empty neighbour now never gets one). Only live groups count.
// - When S holds two groups or more, each group g in S is joined to another one of S by a path
//   of new pieces of kind k, standing on squares that are empty now; so j is at least the
//   length of the shortest path through empty squares from g to another live group, its joins
//   (squares only fill, so paths only get longer). Only groups whose joins are at most j count.
// - At most 3 j + 1 of them (touch_limit.hpp), and only those whose own pieces fit in j
//   (groups_apart.hpp), and no more than clusters of near groups leave it (clusters.hpp).
// So n <= j + the largest of: the largest live group alone, and the squares of the groups that
// can count, capped so; and the term of the j-th piece is group_score of that.
#pragma once

#include <climits>
#include <cstdint>

#include "solver/ceiling/live_groups.hpp"
#include "solver/core/packed.hpp"

namespace vantu::solve {

// The rules of a part that can be switched off (each is sound on its own; a proof has them
// all): the touch limit, the pieces of their own that groups apart take, and those clusters of
// near groups take (only with groups apart).
struct PartRules {
    bool touch_limit = true;
    bool groups_apart = true;
    bool clusters_apart = true;
};

// The part of the `pieces` pieces of a kind still to come, from its live groups and their joins
// (walk_joins, over `empty`, the empty squares). `first_term` is set to the first piece's term,
// so that whoever learns a lower one for that piece may put it in its place. The clusters are
// not worked out when the part is at most `low_enough` without them. With `first_sizes`, the
// sizes of the groups the part allows its first pieces go there too.
std::int32_t kind_part(const LiveGroups& groups, Bits empty, std::int32_t pieces,
                       std::int32_t& first_term, const PartRules& rules = {},
                       std::int32_t low_enough = INT32_MIN, FirstSizes* first_sizes = nullptr);

}  // namespace vantu::solve
