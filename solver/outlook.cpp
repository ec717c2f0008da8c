// The proven ceiling on future points, and the beam's estimate of a position's promise.
#include "solver/outlook.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>

namespace vantu::solve {

namespace {

struct KindGroups {
    std::array<std::int32_t, board_squares> live_sizes;  // largest first
    std::size_t live = 0;
};

// Sizes of the groups of `mine` that have an empty neighbour.
KindGroups live_groups(Bits mine, Bits empty) {
    KindGroups out;
    Bits left = mine;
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
        if ((neighbours(group) & empty) != 0) {
            out.live_sizes[out.live++] = popcount(group);
        }
    }
    std::sort(out.live_sizes.begin(),
              out.live_sizes.begin() + static_cast<std::ptrdiff_t>(out.live), std::greater<>());
    return out;
}

std::array<std::int32_t, 4> counts_of(std::span<const Cell> rest) {
    std::array<std::int32_t, 4> counts{};
    for (const Cell c : rest) {
        ++counts[static_cast<std::size_t>(c) & 3];
    }
    return counts;
}

}  // namespace

std::int32_t future_bound(const Packed& p, std::span<const Cell> rest) {
    const Bits empty = ~occupied(p) & all_squares;
    const std::array<std::int32_t, 4> counts = counts_of(rest);
    std::int32_t total = 0;
    for (std::size_t k = 0; k < 4; ++k) {
        if (counts[k] == 0) {
            continue;
        }
        const KindGroups groups = live_groups(p.kinds[k], empty);
        std::size_t next = 0;
        std::int32_t built = 0;  // the group the previous piece of this kind made, 0 at first
        for (std::int32_t piece = 0; piece < counts[k]; ++piece) {
            std::int32_t n = 1 + built;
            for (std::size_t free = built == 0 ? 4 : 3; free > 0 && next < groups.live; --free) {
                n += groups.live_sizes[next++];
            }
            built = n;
            total += 10 * n - 9;
        }
    }
    return total;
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
        const std::int32_t largest = groups.live > 0 ? groups.live_sizes[0] : 0;
        total += static_cast<float>(counts[k] * largest);
    }
    return total;
}

}  // namespace vantu::solve
