// The ceiling on future points from scratch: each kind's live groups found, walked and summed.
#include "solver/ceiling/future.hpp"

#include <array>
#include <cstddef>

#include "solver/ceiling/kind_part.hpp"
#include "solver/ceiling/live_groups.hpp"

namespace vantu::solve {

namespace {

// Only the low two bits of a cell choose the counter, so the index stays within the four kinds;
// the order of the pieces is dropped.
std::array<std::int32_t, 4> counts_of(std::span<const Cell> rest) {
    std::array<std::int32_t, 4> counts{};
    for (const Cell c : rest) {
        ++counts[static_cast<std::size_t>(c) & 3];
    }
    return counts;
}

// Each kind is bounded as if it had all the empty squares to itself, so the parts can simply be
// added and the sum stays a ceiling.
std::int32_t sum_of_kinds(const Packed& p, std::span<const Cell> rest, bool paths) {
    const Bits empty = ~occupied(p) & all_squares;
    const std::array<std::int32_t, 4> counts = counts_of(rest);
    std::int32_t total = 0;
    for (std::size_t k = 0; k < 4; ++k) {
        total += kind_bound(p.kinds[k], empty, counts[k], paths);
    }
    return total;
}

}  // namespace

std::int32_t kind_bound(Bits mine, Bits empty, std::int32_t pieces, bool paths) {
    LiveGroups groups;
    find_live_groups(mine, empty, groups);
    if (paths) {
        walk_joins(groups, all_squares, empty, pieces);
    } else {
        // With joins of 1 every group is ready at the first piece: groups of 5, 3 and 2 squares
        // give it a group of 1 + 10 = 11.
        for (std::uint32_t g = 0; g < groups.count; ++g) {
            groups.all[g].joins = 1;
        }
    }
    std::int32_t first_term = 0;
    // Both rules rest on walked distances, so they are off when the joins were merely set to 1.
    return kind_part(groups, empty, pieces, first_term,
                     {.groups_apart = paths, .clusters_apart = paths});
}

std::int32_t future_bound(const Packed& p, std::span<const Cell> rest) {
    return sum_of_kinds(p, rest, true);
}

std::int32_t loose_bound(const Packed& p, std::span<const Cell> rest) {
    return sum_of_kinds(p, rest, false);
}

}  // namespace vantu::solve
