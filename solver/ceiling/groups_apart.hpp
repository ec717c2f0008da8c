// The rule "groups far apart take pieces of their own": the group of a piece that takes in
// groups far from each other must spend pieces on each of them, so the j-th piece's group takes
// in only the groups whose own pieces fit in j.
//
// Why it holds. Call J(g) the fewest empty squares on a path from a live group g to another
// live group (its joins, walked over the empty squares), and the ring of an empty square its
// distance through empty squares from g's empty neighbours (0 for those). Take the group of the
// j-th piece of the kind, holding the groups S of the board, two or more. The new pieces that
// join g to the first other group of S they meet have a square in every ring from 0 to
// J(g) - 1, since another group's neighbours lie at J(g) - 1 or further. Give g a radius r(g):
// J(g) / 2 - 1 when J(g) is even; for odd J(g), (J(g) - 1) / 2 for one group of S of that J and
// (J(g) - 3) / 2 for the others. Then g's path has at least r(g) + 1 new pieces in rings 0 to
// r(g) of g, and those rings of two groups g and h of S never share a square x: the walks from
// g to x and from x to h would make a path of at most r(g) + r(h) + 1 empty squares, which the
// radii keep below the longer of J(g) and J(h) (for two groups of the same odd J, one radius is
// the smaller). So the new pieces number at least the sum of r(g) + 1 over S: J(g) / 2 (rounded
// down) for each group, and one more for one group of each odd J in S; and they are at most j.
// The most squares of groups whose own pieces add up to at most j (a knapsack) bound the
// squares the j-th piece's group takes in.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "solver/ceiling/live_groups.hpp"

namespace vantu::solve {

// The pieces of its own a group at `joins` takes: J / 2, and one more for the first of its odd J.
constexpr std::int32_t own_pieces(std::int32_t joins, bool first_of_its_odd_joins) {
    return joins / 2 + (joins % 2 == 1 && first_of_its_odd_joins ? 1 : 0);
}

// The knapsack: the most squares of groups that take at most c pieces of their own, for every
// c, the groups of one J added at a time, in the order of J, so that it serves every piece in
// turn. Small enough to solve exactly.
class GroupsApart {
  public:
    // Empty, for at most `pieces` pieces.
    void clear(std::int32_t pieces) {
        most_ = static_cast<std::size_t>(pieces);
        std::fill(best_.begin(), best_.begin() + static_cast<std::ptrdiff_t>(most_) + 1, 0);
    }

    // Adds the groups of `groups` whose J is `joins`.
    void add(const LiveGroups& groups, std::int32_t joins) {
        const auto own = static_cast<std::size_t>(own_pieces(joins, false));
        if (joins % 2 == 0) {
            for (std::uint32_t g = 0; g < groups.count; ++g) {
                if (groups.all[g].joins == joins) {
                    take(best_, own, groups.all[g].size);
                }
            }
            return;
        }
        // Some of them, one piece spent first for all; or none of them, as before.
        Best with;
        with[0] = none;
        for (std::size_t c = 1; c <= most_; ++c) {
            with[c] = best_[c - 1];
        }
        for (std::uint32_t g = 0; g < groups.count; ++g) {
            if (groups.all[g].joins == joins) {
                take(with, own, groups.all[g].size);
            }
        }
        for (std::size_t c = 0; c <= most_; ++c) {
            best_[c] = std::max(best_[c], with[c]);
        }
    }

    // The most squares of the groups added that take at most `pieces` pieces.
    std::int32_t within(std::int32_t pieces) const {
        return best_[static_cast<std::size_t>(pieces)];
    }

  private:
    using Best = std::array<std::int32_t, 64>;
    static constexpr std::int32_t none = -100'000;

    void take(Best& into, std::size_t own, std::int32_t size) const {
        for (std::size_t c = most_ + 1; c-- > own;) {
            into[c] = std::max(into[c], into[c - own] + size);
        }
    }

    std::size_t most_ = 0;
    Best best_;
};

}  // namespace vantu::solve
