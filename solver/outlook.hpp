// What a position promises: a proven ceiling on the points still to come, and the beam's guess.
#pragma once

#include <climits>
#include <cstdint>
#include <span>

#include "game/game_state.hpp"
#include "solver/groups.hpp"
#include "solver/packed.hpp"

namespace vantu::solve {

// No way of placing the pieces of `rest` from `p` earns more than this many points.
//
// Why it holds. A new piece of kind k scores 10 n - 9, where n is the size of the group it
// then belongs to. Look at the j-th piece of kind k still to come, and at its group: it is made
// of some of the pieces 1 to j of kind k still to come (at most j of them, itself included)
// and of whole groups of kind k on the board now (call them S). So n <= j + the sizes of S.
// - Every group in S was touched by a new piece, so it has an empty neighbour now (nothing is
//   ever removed: a group with no empty neighbour now never gets one). Only live groups count.
// - Groups on the board are not next to each other, so a tree linking the m new pieces and
//   the groups of S has |S| + m - 1 links, each with a new piece at one end; m pieces have at
//   most 4 m neighbours, so |S| <= 3 m + 1 <= 3 j + 1.
// - When S holds two groups or more, each group g in S is joined to another one of S by a
//   path of new pieces of kind k, standing on squares that are empty now; so j is at least
//   the length of the shortest path through empty squares from g to another live group
//   (squares only fill, so paths only get longer).
// - Groups apart take pieces of their own. Call J(g) that shortest path's length (its empty
//   squares), and the ring of an empty square its distance through empty squares from g's
//   empty neighbours (0 for those). The path of new pieces from g to the first other group of
//   S it meets has a square in every ring from 0 to J(g) - 1, since another group's neighbours
//   lie at J(g) - 1 or further. Give g a radius r(g): J(g) / 2 - 1 when J(g) is even; for odd
//   J(g), (J(g) - 1) / 2 for one group of S of that J and (J(g) - 3) / 2 for the others. Then
//   g's path has at least r(g) + 1 new pieces in rings 0 to r(g) of g, and those rings of two
//   groups g and h of S never share a square x: the walks from g to x and from x to h would
//   make a path of at most r(g) + r(h) + 1 empty squares, which the radii keep below the longer
//   of J(g) and J(h) (for two groups of the same odd J, one radius is the smaller). So the new
//   pieces number at least the sum of r(g) + 1 over S: J(g) / 2 (rounded down) for each group,
//   and one more for each odd J in S; and that is at most j.
// So n <= j + the largest of: the largest live group alone, and the most squares of live
// groups whose shortest path to another live group is at most j, at most 3 j + 1 of them, and
// whose pieces of their own add up to at most j; and no more than clusters of near groups
// leave it, by the same rings around each cluster (cluster_ceilings). This sums that over every
// piece to come, kind by kind (kind_bound; the squares as the lowest of three ceilings: the
// 3 j + 1 largest, the groups whose pieces fit in j as a small knapsack, and the clusters').
std::int32_t future_bound(const Packed& p, std::span<const Cell> rest);

// The same without the paths between groups (every live group counts from the first piece on):
// a looser ceiling, at less than half the cost, which the beams order their states by.
std::int32_t loose_bound(const Packed& p, std::span<const Cell> rest);

// The part of future_bound that the `pieces` pieces of one kind still to come add, where
// `mine` holds that kind's squares. future_bound is the sum of this over the four kinds. With
// fewer empty squares a part only falls (groups lose empty neighbours, paths get longer), so
// after a placement the parts of kinds with no square next to the landing square may be kept
// from before: still a ceiling, if a looser one.
std::int32_t kind_bound(Bits mine, Bits empty, std::int32_t pieces, bool paths = true);

// kind_bound from the kind's live groups and their joins (walk_joins), for whoever keeps them
// up to date. The part is a sum of one ceiling for each piece: `first_term` is set to the first
// piece's, so that whoever learns a lower one for that piece may put it in its place. Without
// `apart`, groups apart take no pieces of their own (a looser ceiling, to measure what that
// gives), nor do the clusters of near groups (cluster_ceilings, walked over `empty`, the empty
// squares) without `clusters` or when the part is at most `low_enough` without them. With
// `first_sizes`, the sizes of the groups the part allows its first pieces go there too.
std::int32_t kind_part(const LiveGroups& groups, Bits empty, std::int32_t pieces,
                       std::int32_t& first_term, bool apart = true, bool clusters = true,
                       std::int32_t low_enough = INT32_MIN, FirstSizes* first_sizes = nullptr);

// When the next piece, of a kind whose live groups are `mine`, lands alone wherever it lands (on
// one of `landings`, none of them beside a square of its kind), the last of the kind's pieces
// whose terms alone_saving caps, the second piece being the first of them: at most `pieces` and
// 16, and 0 or 1 for none. `empty` holds the empty squares.
//
// Why it holds. The next piece lands alone on one of `landings`, s. Take the j-th piece of the
// kind still to come (the next piece the first) and n_j, the size of its group. If that group
// holds s and a live group, its new pieces run one beside the next from s to a square beside that
// group; the walk from the squares beside the landings (over the empty squares, s among them,
// which makes no path longer) meets the groups' neighbours at the r-th piece, so the group holds
// at least r + 1 new pieces, and for j <= r it holds s and no live group: n_j <= j. Otherwise it
// holds at most the j - 1 new pieces 2 to j, and the part's ceiling for a group of j - 1 new
// pieces holds: n_j <= n_{j-1}, the size the part allows piece j - 1, which is at least j when
// the kind has a live group. So for j = 2 to r, the term of piece j is at most the part's term
// of piece j - 1.
std::int32_t alone_after_next(Bits landings, const LiveGroups& mine, Bits empty,
                              std::int32_t pieces);

// What a part whose first pieces `sizes` allows (see kind_part) falls by when the terms of its
// pieces 2 to `upto` are those of the pieces before them (alone_after_next): 10 (n_upto - n_1),
// and nothing for a kind with no live group, whose j-th piece's ceiling is j already.
std::int32_t alone_saving(const FirstSizes& sizes, std::int32_t upto);

// The beam's estimate of what `p` is worth beyond its score: for each kind, the pieces of it
// still to come times the size of its largest live group.
float potential(const Packed& p, std::span<const Cell> rest);

}  // namespace vantu::solve
