// The rule "clusters of near groups take pieces of their own": ceilings on the squares of live
// groups that one new group of a kind can take in, from the groups gathered into clusters of
// near ones.
#pragma once

#include <array>
#include <cstdint>

#include "solver/ceiling/live_groups.hpp"
#include "solver/core/packed.hpp"

namespace vantu::solve {

// Sets most[j], for every j from 0 to `pieces` (at most 63), to a ceiling on the squares of the
// live groups in `groups` (their joins walked over `empty`) that the group of the j-th piece of
// the kind still to come holds, and returns true; returns false, setting nothing, when the
// clusters below cap nothing that the groups' own joins do not, or nothing below joined[j], the
// squares the groups' own joins leave the j-th piece's group.
//
// Why it holds. Gather the groups into clusters, any way at all, and call J(X) the fewest pieces
// that join cluster X to a group outside it (walked over the empty squares, as a group's joins
// are). The group of the j-th piece holds at most j new pieces. When it holds groups of one
// cluster only, it holds at most that cluster's squares. When it holds groups of two clusters or
// more, then from each such cluster X its new pieces run, one beside the next, from X to a group
// of another cluster, so that they pass through every ring of X: the empty squares r pieces away
// from X, for r = 1 to J(X). A square in ring a of X and in ring b of another cluster Y would join
// X to Y with a + b - 1 pieces, and J(X) and J(Y) are both at most the pieces that join X to Y;
// so the inner J(X) / 2 rings of X (rounded down) share no square with the inner J(Y) / 2 rings
// of Y. The pieces of the group in them are therefore the cluster's own: the clusters it holds
// take at least the sum of their J / 2 among its j pieces, and the most squares of clusters whose
// J / 2 fit in j (a knapsack) is a ceiling. Each way of gathering gives one; the lowest holds.
//
// The ways gathered here: the groups that share an empty neighbour with another (joined by one
// piece), as clusters; and then each of those clusters with the one nearest to it.
bool cluster_ceilings(const LiveGroups& groups, Bits empty, std::int32_t pieces,
                      const std::array<std::int32_t, 64>& joined,
                      std::array<std::int32_t, 64>& most);

}  // namespace vantu::solve
