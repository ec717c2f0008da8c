// The proven ceiling on future points, and the beam's estimate of a position's promise.
#include "solver/outlook.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>

namespace vantu::solve {

namespace {

struct Group {
    std::int32_t size;
    Bits squares;
};

struct KindGroups {
    std::array<Group, board_squares> live;  // largest first
    std::size_t count = 0;
};

// The groups of `mine` that have an empty neighbour. Each is grown from one of its squares next
// to an empty one, so the groups shut in for good (most of them, late in a game) cost nothing.
KindGroups live_groups(Bits mine, Bits empty) {
    KindGroups out;
    Bits left = mine & neighbours(empty);
    while (left != 0) {
        Bits group = left & (~left + 1);  // the lowest square left
        for (;;) {
            const Bits grown = (group | neighbours(group)) & mine;
            if (grown == group) {
                break;
            }
            group = grown;
        }
        left &= ~group;
        out.live[out.count++] = {popcount(group), group};
    }
    std::sort(out.live.begin(), out.live.begin() + static_cast<std::ptrdiff_t>(out.count),
              [](const Group& a, const Group& b) { return a.size > b.size; });
    return out;
}

// The fewest pieces of its kind that can join the group whose squares are `g` to a group next to
// `others`: the squares on the shortest path through empty squares from a neighbour of the one
// to a neighbour of the other (1 when they share an empty neighbour). Squares only ever fill,
// so paths only get longer. More than `most` counts as never.
std::int32_t pieces_to_join(Bits g, Bits others, Bits empty, std::int32_t most) {
    Bits reached = neighbours(g) & empty;
    for (std::int32_t pieces = 1; pieces <= most; ++pieces) {
        if ((reached & others) != 0) {
            return pieces;
        }
        const Bits grown = reached | (neighbours(reached) & empty);
        if (grown == reached) {
            break;
        }
        reached = grown;
    }
    return INT32_MAX;
}

std::array<std::int32_t, 4> counts_of(std::span<const Cell> rest) {
    std::array<std::int32_t, 4> counts{};
    for (const Cell c : rest) {
        ++counts[static_cast<std::size_t>(c) & 3];
    }
    return counts;
}

}  // namespace

std::int32_t kind_bound(Bits mine, Bits empty, std::int32_t pieces, bool paths) {
    if (pieces == 0) {
        return 0;
    }
    const KindGroups groups = live_groups(mine, empty);
    // A piece whose group holds two of these groups has needed, with the earlier pieces of its
    // kind, a path of its kind between them: it is at least the path's length-th piece.
    std::array<std::int32_t, board_squares> joinable_at;
    std::int32_t last_joining = 0;  // from this piece on, every group that can join has done so
    if (groups.count >= 2 && !paths) {
        std::fill_n(joinable_at.begin(), groups.count, 1);
        last_joining = 1;
    } else if (groups.count >= 2) {
        std::array<Bits, board_squares> after;  // the neighbours of the groups after each
        after[groups.count - 1] = 0;
        for (std::size_t g = groups.count - 1; g > 0; --g) {
            after[g - 1] = after[g] | neighbours(groups.live[g].squares);
        }
        Bits before = 0;
        for (std::size_t g = 0; g < groups.count; ++g) {
            const Bits squares = groups.live[g].squares;
            joinable_at[g] = pieces_to_join(squares, before | after[g], empty, pieces);
            if (joinable_at[g] != INT32_MAX) {
                last_joining = std::max(last_joining, joinable_at[g]);
            }
            before |= neighbours(squares);
        }
    }
    const std::int32_t largest = groups.count > 0 ? groups.live[0].size : 0;
    std::int32_t total = 0;
    for (std::int32_t piece = 1; piece <= pieces; ++piece) {
        // Pieces 1 to `piece` of this kind touch at most 3 piece + 1 groups between them.
        std::int32_t joined = 0;
        std::int32_t room = 3 * piece + 1;
        for (std::size_t g = 0; groups.count >= 2 && g < groups.count && room > 0; ++g) {
            if (joinable_at[g] <= piece) {
                joined += groups.live[g].size;
                --room;
            }
        }
        const std::int32_t n = piece + std::max(largest, joined);
        total += 10 * n - 9;
        if (piece >= last_joining && 3 * piece + 1 >= static_cast<std::int32_t>(groups.count)) {
            // Nothing joins any more and there is room for every group: each later piece adds
            // one to n. The rest in closed form, since this runs for every state the beams see.
            const std::int32_t later = pieces - piece;
            const std::int32_t sum_of_later_pieces = later * (piece + 1 + pieces) / 2;
            return total + 10 * sum_of_later_pieces + (10 * (n - piece) - 9) * later;
        }
    }
    return total;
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
        const KindGroups groups = live_groups(p.kinds[k], empty);
        const std::int32_t largest = groups.count > 0 ? groups.live[0].size : 0;
        total += static_cast<float>(counts[k] * largest);
    }
    return total;
}

}  // namespace vantu::solve
