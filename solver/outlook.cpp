// The proven ceiling on future points, and the beam's estimate of a position's promise.
#include "solver/outlook.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>

#include "solver/groups.hpp"

namespace vantu::solve {

namespace {

std::array<std::int32_t, 4> counts_of(std::span<const Cell> rest) {
    std::array<std::int32_t, 4> counts{};
    for (const Cell c : rest) {
        ++counts[static_cast<std::size_t>(c) & 3];
    }
    return counts;
}

}  // namespace

namespace {

// The sum of 10 (q + m) - 9 over the pieces q = first .. last.
std::int32_t sum_over_pieces(std::int32_t first, std::int32_t last, std::int32_t m) {
    if (last < first) {
        return 0;
    }
    const std::int32_t count = last - first + 1;
    return 10 * (count * (first + last) / 2) + (10 * m - 9) * count;
}

// A group that takes pieces of its own to join another: what it adds and what it takes.
struct Apart {
    std::int32_t joins;
    std::int32_t pieces;  // joins / 2
    std::int32_t size;
};

// The most squares a set of the groups in `apart` (those whose joins are at most `piece`) can
// add to one group that holds at most `piece` new pieces: a knapsack of the pieces each takes,
// small enough to solve exactly.
std::int32_t most_apart(std::span<const Apart> apart, std::int32_t piece) {
    std::array<std::int32_t, 64> best;
    const auto room = static_cast<std::size_t>(piece);
    std::fill(best.begin(), best.begin() + static_cast<std::ptrdiff_t>(room) + 1, 0);
    for (const Apart& a : apart) {
        if (a.joins > piece) {
            continue;
        }
        for (std::size_t c = room; c >= static_cast<std::size_t>(a.pieces); --c) {
            best[c] = std::max(best[c], best[c - static_cast<std::size_t>(a.pieces)] + a.size);
        }
    }
    return best[room];
}

}  // namespace

std::int32_t kind_part(const LiveGroups& groups, std::int32_t pieces, std::int32_t& first_term,
                       bool apart) {
    if (pieces == 0) {
        first_term = 0;
        return 0;
    }
    const auto count = static_cast<std::int32_t>(groups.count);
    const std::int32_t largest = count > 0 ? groups.all[0].size : 0;
    // The squares of the groups that piece p can join first, by p: a short table (clearing a
    // long one at every state costs more than the rest), the groups beyond it looked up.
    constexpr std::int32_t near = 16;
    std::array<std::int32_t, near> ready_at{};
    std::int32_t last_joining = 0;
    // The groups that take pieces of their own, and all the pieces they take.
    std::array<Apart, LiveGroups::most> far_ones;
    std::size_t far_count = 0;
    std::int32_t far_pieces = 0;
    if (count >= 2) {
        for (std::size_t g = 0; g < groups.count; ++g) {
            const std::int32_t joins = groups.all[g].joins;
            if (joins > pieces) {
                continue;
            }
            ready_at[static_cast<std::size_t>(std::min(joins, near - 1))] +=
                joins < near ? groups.all[g].size : 0;
            last_joining = std::max(last_joining, joins);
            if (apart && joins >= 2) {
                far_ones[far_count++] = {joins, joins / 2, groups.all[g].size};
                far_pieces += joins / 2;
            }
        }
    }
    const std::span<const Apart> far_span(far_ones.data(), far_count);
    const auto joining_at = [&](std::int32_t piece) {
        if (piece < near) {
            return ready_at[static_cast<std::size_t>(piece)];
        }
        std::int32_t squares = 0;
        for (std::size_t g = 0; g < groups.count; ++g) {
            squares += groups.all[g].joins == piece ? groups.all[g].size : 0;
        }
        return squares;
    };
    std::int32_t total = 0;
    std::int32_t ready = 0;
    for (std::int32_t piece = 1; piece <= pieces; ++piece) {
        ready += count >= 2 ? joining_at(piece) : 0;
        // Pieces 1 to `piece` of this kind touch at most 3 piece + 1 groups between them: the
        // largest that many of those that can be joined by now, all of them when room allows.
        std::int32_t joined = ready;
        if (3 * piece + 1 < count) {
            joined = 0;
            std::int32_t room = 3 * piece + 1;
            for (std::size_t g = 0; g < groups.count && room > 0; ++g) {
                if (groups.all[g].joins <= piece) {
                    joined += groups.all[g].size;
                    --room;
                }
            }
        }
        if (far_pieces > piece && piece < 64) {
            // Not every group apart fits in `piece` pieces: the best that do, with the others.
            std::int32_t near_ones = ready;
            std::int32_t taken = 0;
            for (const Apart& a : far_span) {
                near_ones -= a.joins <= piece ? a.size : 0;
                taken += a.joins <= piece ? a.pieces : 0;
            }
            if (taken > piece) {
                joined = std::min(joined, near_ones + most_apart(far_span, piece));
            }
        }
        const std::int32_t n = piece + std::max(largest, joined);
        if (piece == 1) {
            first_term = 10 * n - 9;
        }
        total += 10 * n - 9;
        if (piece >= last_joining && piece >= far_pieces && 3 * piece + 1 >= count) {
            // Nothing joins any more, every group apart fits and there is room for every
            // group: each later piece adds one to n.
            return total + sum_over_pieces(piece + 1, pieces, n - piece);
        }
    }
    return total;
}

std::int32_t kind_bound(Bits mine, Bits empty, std::int32_t pieces, bool paths) {
    LiveGroups groups;
    find_live_groups(mine, empty, groups);
    if (paths) {
        walk_joins(groups, all_squares, empty, pieces);
    } else {
        for (std::uint32_t g = 0; g < groups.count; ++g) {
            groups.all[g].joins = 1;
        }
    }
    std::int32_t first_term = 0;
    return kind_part(groups, pieces, first_term, paths);
}

namespace {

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

std::int32_t future_bound(const Packed& p, std::span<const Cell> rest) {
    return sum_of_kinds(p, rest, true);
}

std::int32_t loose_bound(const Packed& p, std::span<const Cell> rest) {
    return sum_of_kinds(p, rest, false);
}

float potential(const Packed& p, std::span<const Cell> rest) {
    const Bits empty = ~occupied(p) & all_squares;
    const std::array<std::int32_t, 4> counts = counts_of(rest);
    float total = 0;
    for (std::size_t k = 0; k < 4; ++k) {
        if (counts[k] == 0) {
            continue;
        }
        LiveGroups groups;
        find_live_groups(p.kinds[k], empty, groups);
        const std::int32_t largest = groups.count > 0 ? groups.all[0].size : 0;
        total += static_cast<float>(counts[k] * largest);
    }
    return total;
}

}  // namespace vantu::solve
