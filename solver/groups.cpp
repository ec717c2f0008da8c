// Live groups found from scratch and kept up to date at a placement.
#include "solver/groups.hpp"

namespace vantu::solve {

namespace {

// Puts a group of `size` squares into `groups` where the largest-first order wants it.
void insert_group(LiveGroups& groups, Bits squares, Bits around, std::uint8_t size) {
    std::uint32_t at = groups.count;
    while (at > 0 && groups.sizes[at - 1] < size) {
        groups.squares[at] = groups.squares[at - 1];
        groups.around[at] = groups.around[at - 1];
        groups.sizes[at] = groups.sizes[at - 1];
        --at;
    }
    groups.squares[at] = squares;
    groups.around[at] = around;
    groups.sizes[at] = size;
    ++groups.count;
}

}  // namespace

void find_live_groups(Bits mine, Bits empty, LiveGroups& out) {
    out.count = 0;
    // Each group is grown from one of its squares next to an empty one, so the groups shut in
    // for good (most of them, late in a game) cost nothing.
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
        insert_group(out, group, neighbours(group), static_cast<std::uint8_t>(popcount(group)));
    }
}

std::int32_t joined_size(const LiveGroups& groups, std::int32_t square) {
    const Bits next_to = square_neighbours[static_cast<std::size_t>(square)];
    std::int32_t size = 1;
    for (std::uint32_t g = 0; g < groups.count; ++g) {
        if ((groups.squares[g] & next_to) != 0) {
            size += groups.sizes[g];
        }
    }
    return size;
}

std::int32_t join_square(const LiveGroups& before, std::int32_t square, Bits empty,
                         LiveGroups& after) {
    const Bits at = one_bit << square;
    const Bits next_to = square_neighbours[static_cast<std::size_t>(square)];
    Bits joined = at;
    Bits beside = next_to;  // the neighbours of a union are the union of the neighbours
    std::int32_t size = 1;
    after.count = 0;
    for (std::uint32_t g = 0; g < before.count; ++g) {
        if ((before.squares[g] & next_to) != 0) {
            joined |= before.squares[g];
            beside |= before.around[g];
            size += before.sizes[g];
        } else {
            after.squares[after.count] = before.squares[g];
            after.around[after.count] = before.around[g];
            after.sizes[after.count] = before.sizes[g];
            ++after.count;
        }
    }
    if ((beside & empty) != 0) {
        insert_group(after, joined, beside, static_cast<std::uint8_t>(size));
    }
    return size;
}

void shut_beside(const LiveGroups& before, std::int32_t square, Bits empty, LiveGroups& after) {
    const Bits next_to = square_neighbours[static_cast<std::size_t>(square)];
    std::uint32_t kept = 0;
    for (std::uint32_t g = 0; g < before.count; ++g) {
        const Bits squares = before.squares[g];
        if ((squares & next_to) == 0 || (before.around[g] & empty) != 0) {
            after.squares[kept] = squares;
            after.around[kept] = before.around[g];
            after.sizes[kept] = before.sizes[g];
            ++kept;
        }
    }
    after.count = kept;
}

}  // namespace vantu::solve
