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

// One step of a walk over the empty squares, in two 64-bit halves: the compiler keeps these
// in registers where it spills 128-bit values, and the walk takes most of the ceiling's time.
// A step right or left that would wrap round a row's end lands on no empty square.
struct EmptySteps {
    std::uint64_t low;  // the empty squares
    std::uint64_t high;
    std::uint64_t right_low;  // the empty squares a step right may reach
    std::uint64_t right_high;
    std::uint64_t left_low;
    std::uint64_t left_high;

    explicit EmptySteps(Bits empty)
        : low(static_cast<std::uint64_t>(empty)),
          high(static_cast<std::uint64_t>(empty >> 64)),
          right_low(static_cast<std::uint64_t>(empty & ~first_column)),
          right_high(static_cast<std::uint64_t>((empty & ~first_column) >> 64)),
          left_low(static_cast<std::uint64_t>(empty & ~last_column)),
          left_high(static_cast<std::uint64_t>((empty & ~last_column) >> 64)) {}

    // The empty squares beside `squares`.
    Bits step(Bits squares) const {
        constexpr int row = board_columns;
        const auto lo = static_cast<std::uint64_t>(squares);
        const auto hi = static_cast<std::uint64_t>(squares >> 64);
        const std::uint64_t out_low =
            (((lo << 1) & right_low) | (((lo >> 1) | (hi << 63)) & left_low) |
             (((lo << row) | (lo >> row) | (hi << (64 - row))) & low));
        const std::uint64_t out_high =
            ((((hi << 1) | (lo >> 63)) & right_high) | ((hi >> 1) & left_high) |
             (((hi << row) | (lo >> (64 - row)) | (hi >> row)) & high));
        return (Bits{out_high} << 64) | out_low;
    }
};

// kind_bound, with the paths between groups or without them; or, when paths count and some
// ceiling on the part at least as high as kind_bound is found to be at most `enough` on the
// way, that one.
//
// The path from a group to the nearest other one is walked for every group at once, one
// square further at each piece: piece p learns which groups are p empty squares from another
// (the fewest pieces of the kind that join them: 1 when two share an empty neighbour; squares
// only fill, so paths only get longer), and adds 10 n - 9 for its n. After piece p the pieces
// still to come add at most what they would if every group not yet out of reach could join at
// once, in closed form: so a part that is already low enough is settled without walking the
// longer paths.
std::int32_t part_of(const LiveGroups& groups, Bits empty, std::int32_t pieces, bool paths,
                     std::int32_t enough, std::int32_t& first_term) {
    if (pieces == 0) {
        first_term = 0;
        return 0;
    }
    const auto count = static_cast<std::int32_t>(groups.count);
    const std::int32_t largest = count > 0 ? groups.sizes[0] : 0;
    constexpr std::int32_t never = INT32_MAX;
    constexpr std::int32_t unknown = INT32_MAX - 1;
    // When each group can first be joined to another (1 for all without paths), and what the
    // walk from it has reached; the neighbours of the other groups are where it ends.
    std::array<std::int32_t, LiveGroups::most> joinable_at;
    std::array<Bits, LiveGroups::most> reached;
    std::array<Bits, LiveGroups::most> others;
    std::array<std::uint8_t, LiveGroups::most> walking;  // the groups whose walk goes on
    std::int32_t open = 0;                               // how many of them
    std::int32_t in_reach = 0;  // squares of the groups not known to be out of reach
    std::int32_t ready = 0;     // squares of the groups that can be joined by now
    std::int32_t last_joining = 0;
    if (count >= 2) {
        for (std::size_t g = 0; g < groups.count; ++g) {
            in_reach += groups.sizes[g];
        }
        if (paths && enough > INT32_MIN) {
            // The first piece's test below, before the walk is laid out: every group joined
            // from the first piece on.
            const std::int32_t m = std::max(largest, in_reach);
            first_term = 10 * (1 + m) - 9;
            const std::int32_t most = first_term + sum_over_pieces(2, pieces, m);
            if (most <= enough) {
                return most;
            }
        }
        Bits after = 0;
        for (std::int32_t g = count - 1; g >= 0; --g) {
            const auto at = static_cast<std::size_t>(g);
            others[at] = after;
            after |= groups.around[at];
        }
        Bits before = 0;
        for (std::size_t g = 0; g < groups.count; ++g) {
            others[g] |= before;
            before |= groups.around[g];
            reached[g] = groups.around[g] & empty;
            joinable_at[g] = paths ? unknown : 1;
            walking[g] = static_cast<std::uint8_t>(g);
        }
        open = paths ? count : 0;
        ready = paths ? 0 : in_reach;
        last_joining = paths ? 0 : 1;
    }
    const EmptySteps walk(empty);
    std::int32_t total = 0;
    for (std::int32_t piece = 1; piece <= pieces; ++piece) {
        if (piece > 1 && open > 0 && enough > INT32_MIN) {
            // Every group still in reach joined from this piece on: no lower than the part.
            const std::int32_t m = std::max(largest, in_reach);
            const std::int32_t most = total + sum_over_pieces(piece, pieces, m);
            if (most <= enough) {
                return most;
            }
        }
        std::int32_t still = 0;
        for (std::int32_t i = 0; i < open; ++i) {
            const std::size_t g = walking[static_cast<std::size_t>(i)];
            if ((reached[g] & others[g]) != 0) {
                joinable_at[g] = piece;
                last_joining = piece;
                ready += groups.sizes[g];
                continue;
            }
            // At the last piece no piece of the kind is left to walk further.
            const Bits grown = piece < pieces ? reached[g] | walk.step(reached[g]) : reached[g];
            if (grown == reached[g]) {
                joinable_at[g] = never;
                in_reach -= groups.sizes[g];
                continue;
            }
            reached[g] = grown;
            walking[static_cast<std::size_t>(still++)] = static_cast<std::uint8_t>(g);
        }
        open = still;
        // Pieces 1 to `piece` of this kind touch at most 3 piece + 1 groups between them: the
        // largest that many of those that can be joined by now, all of them when room allows.
        std::int32_t joined = ready;
        if (3 * piece + 1 < count) {
            joined = 0;
            std::int32_t room = 3 * piece + 1;
            for (std::size_t g = 0; g < groups.count && room > 0; ++g) {
                if (joinable_at[g] <= piece) {
                    joined += groups.sizes[g];
                    --room;
                }
            }
        }
        const std::int32_t n = piece + std::max(largest, joined);
        if (piece == 1) {
            first_term = 10 * n - 9;
        }
        total += 10 * n - 9;
        if (open == 0 && piece >= last_joining && 3 * piece + 1 >= count) {
            // Nothing joins any more and there is room for every group: each later piece adds
            // one to n. The rest in closed form, since this runs for every state the beams see.
            return total + sum_over_pieces(piece + 1, pieces, n - piece);
        }
    }
    return total;
}

}  // namespace

std::int32_t kind_bound(Bits mine, Bits empty, std::int32_t pieces, bool paths) {
    LiveGroups groups;
    find_live_groups(mine, empty, groups);
    std::int32_t first_term = 0;
    return part_of(groups, empty, pieces, paths, INT32_MIN, first_term);
}

std::int32_t kind_bound_unless(Bits mine, Bits empty, std::int32_t pieces, std::int32_t enough,
                               std::int32_t& first_term) {
    LiveGroups groups;
    find_live_groups(mine, empty, groups);
    return part_of(groups, empty, pieces, true, enough, first_term);
}

std::int32_t kind_bound_unless(const LiveGroups& groups, Bits empty, std::int32_t pieces,
                               std::int32_t enough, std::int32_t& first_term) {
    return part_of(groups, empty, pieces, true, enough, first_term);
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
        const std::int32_t largest = groups.count > 0 ? groups.sizes[0] : 0;
        total += static_cast<float>(counts[k] * largest);
    }
    return total;
}

}  // namespace vantu::solve
