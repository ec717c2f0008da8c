// The proven ceiling on future points, and the beam's estimate of a position's promise.
#include "solver/outlook.hpp"

#include <algorithm>
#include <array>
#include <bit>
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

// A group that can be joined to another by the pieces of a kind, and the pieces of its own
// that takes (see future_bound): J / 2 for a group whose nearest other group is J empty squares
// away, and one more for one of the groups of each odd J joined.
struct Joinable {
    std::int32_t joins;   // J
    std::int32_t pieces;  // J / 2
    std::int32_t size;
};

// The most squares that groups of `joinable` (those whose J is at most `piece`) add to one group
// holding at most `piece` new pieces, with `odd` the odd J among them: a knapsack of the pieces
// each takes, small enough to solve exactly, each odd J taking its one piece more once.
std::int32_t most_joined(std::span<const Joinable> joinable, std::int32_t piece,
                         std::uint64_t odd) {
    using Best = std::array<std::int32_t, 64>;  // the most squares by the pieces they take
    const auto room = static_cast<std::size_t>(piece);
    Best best;
    std::fill(best.begin(), best.begin() + static_cast<std::ptrdiff_t>(room) + 1, 0);
    const auto take = [room](Best& into, const Joinable& a) {
        const auto own = static_cast<std::size_t>(a.pieces);
        for (std::size_t c = room + 1; c-- > own;) {
            into[c] = std::max(into[c], into[c - own] + a.size);
        }
    };
    for (const Joinable& a : joinable) {
        if (a.joins <= piece && a.joins % 2 == 0) {
            take(best, a);
        }
    }
    for (std::int32_t j = 1; j <= piece; j += 2) {
        if ((odd >> j & 1) == 0) {
            continue;
        }
        // Some of the groups of this J, one piece spent first; or none of them, as before.
        constexpr std::int32_t none = -100'000;
        Best with;
        with[0] = none;
        for (std::size_t c = 1; c <= room; ++c) {
            with[c] = best[c - 1];
        }
        for (const Joinable& a : joinable) {
            if (a.joins == j) {
                take(with, a);
            }
        }
        for (std::size_t c = 0; c <= room; ++c) {
            best[c] = std::max(best[c], with[c]);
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
    // The groups that can be joined, the pieces of their own they take all together, and their
    // odd J.
    std::array<Joinable, LiveGroups::most> joinable;
    std::size_t joinable_count = 0;
    std::int32_t all_take = 0;
    std::uint64_t odd = 0;
    if (count >= 2) {
        for (std::size_t g = 0; g < groups.count; ++g) {
            const std::int32_t joins = groups.all[g].joins;
            if (joins > pieces) {
                continue;
            }
            ready_at[static_cast<std::size_t>(std::min(joins, near - 1))] +=
                joins < near ? groups.all[g].size : 0;
            last_joining = std::max(last_joining, joins);
            if (apart && joins < 64) {
                joinable[joinable_count++] = {joins, joins / 2, groups.all[g].size};
                all_take += joins / 2;
                odd |= joins % 2 == 1 ? std::uint64_t{1} << joins : 0;
            }
        }
    }
    all_take += std::popcount(odd);
    const std::span<const Joinable> joinable_span(joinable.data(), joinable_count);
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
        if (all_take > piece && piece < 63) {
            // When the groups joinable by now take more pieces of their own than `piece`, only
            // the best of them that fit.
            const std::uint64_t odd_by_now = odd & ((std::uint64_t{2} << piece) - 1);
            std::int32_t take = std::popcount(odd_by_now);
            for (const Joinable& a : joinable_span) {
                take += a.joins <= piece ? a.pieces : 0;
            }
            if (take > piece) {
                joined = std::min(joined, most_joined(joinable_span, piece, odd_by_now));
            }
        }
        const std::int32_t n = piece + std::max(largest, joined);
        if (piece == 1) {
            first_term = 10 * n - 9;
        }
        total += 10 * n - 9;
        if (piece >= last_joining && piece >= all_take && 3 * piece + 1 >= count) {
            // Nothing joins any more, and every group fits in the pieces and the room: each
            // later piece adds one to n.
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
