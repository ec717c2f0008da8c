// Live groups found from scratch and kept up to date at a placement.
#include "solver/ceiling/live_groups.hpp"

#include "solver/core/empty_walk.hpp"

namespace vantu::solve {

namespace {

// Puts a group of `size` squares into `groups` where the largest-first order wants it.
// Its joins are unknown: every square counts as walked, so that the next walk_joins walks them.
void insert_group(LiveGroups& groups, Bits squares, Bits around, std::uint8_t size) {
    std::uint32_t at = groups.count;
    while (at > 0 && groups.all[at - 1].size < size) {
        groups.all[at] = groups.all[at - 1];
        --at;
    }
    groups.all[at] = {squares, around, all_squares, size, LiveGroups::out_of_reach};
    ++groups.count;
    groups.reach |= around;
}

// The walk from group g (see walk_joins), where `others` holds the other groups' neighbours.
void walk_from(LiveGroups& groups, std::uint32_t g, Bits others, const EmptySquares& squares,
               Bits empty, std::int32_t pieces) {
    LiveGroup& group = groups.all[g];
    if (others == 0) {
        // A group alone joins nothing; it is walked again for nothing at the next filling.
        group.joins = LiveGroups::out_of_reach;
        group.walked = all_squares;
        return;
    }
    const Walked walk = walk_until(group.around & empty, others, squares, pieces);
    group.joins =
        walk.pieces > 0 ? static_cast<std::uint8_t>(walk.pieces) : LiveGroups::out_of_reach;
    group.walked = walk.covered;
}

}  // namespace

void find_live_groups(Bits mine, Bits empty, LiveGroups& out) {
    out.count = 0;
    out.part_pieces = -1;
    out.reach = 0;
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

std::int32_t joined_size_beside(const LiveGroups& groups, Bits beside) {
    std::int32_t size = 1;
    for (std::uint32_t g = 0; g < groups.count; ++g) {
        if ((groups.all[g].squares & beside) != 0) {
            size += groups.all[g].size;
            beside &= ~groups.all[g].squares;
            if (beside == 0) {
                break;
            }
        }
    }
    return size;
}

std::int32_t join_square(const LiveGroups& before, std::int32_t square, Bits empty,
                         LiveGroups& after) {
    const Bits at = square_bit[static_cast<std::size_t>(square)];
    const Bits next_to = square_neighbours[static_cast<std::size_t>(square)];
    Bits joined = at;
    Bits beside = next_to;  // the neighbours of a union are the union of the neighbours
    std::int32_t size = 1;
    after.count = 0;
    after.part_pieces = -1;
    after.reach = 0;
    for (std::uint32_t g = 0; g < before.count; ++g) {
        if ((before.all[g].squares & next_to) != 0) {
            joined |= before.all[g].squares;
            beside |= before.all[g].around;
            size += before.all[g].size;
        } else {
            after.all[after.count] = before.all[g];
            after.reach |= before.all[g].around;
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
    Bits reach = 0;
    for (std::uint32_t g = 0; g < before.count; ++g) {
        const LiveGroup& group = before.all[g];
        if ((group.squares & next_to) == 0 || (group.around & empty) != 0) {
            after.all[kept] = group;
            reach |= group.around;
            ++kept;
        }
    }
    after.reach = reach;
    after.part_pieces = kept == before.count ? before.part_pieces : -1;
    after.part = before.part;
    after.part_first = before.part_first;
    after.part_sizes = before.part_sizes;
    after.count = kept;
}

void walk_joins(LiveGroups& groups, Bits filled, Bits empty, std::int32_t pieces) {
    std::uint32_t stale = 0;
    while (stale < groups.count && (groups.all[stale].walked & filled) == 0) {
        ++stale;
    }
    if (stale == groups.count) {
        return;
    }
    const EmptySquares squares(empty);
    for (std::uint32_t g = stale; g < groups.count; ++g) {
        if ((groups.all[g].walked & filled) == 0) {
            continue;
        }
        Bits others = 0;
        for (std::uint32_t h = 0; h < groups.count; ++h) {
            others |= h != g ? groups.all[h].around : 0;
        }
        const std::uint8_t joins = groups.all[g].joins;
        walk_from(groups, g, others, squares, empty, pieces);
        if (groups.all[g].joins != joins) {
            groups.part_pieces = -1;
        }
    }
}

}  // namespace vantu::solve
