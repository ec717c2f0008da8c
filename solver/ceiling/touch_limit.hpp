// The rule "j pieces touch at most 3 j + 1 groups": how many of a kind's live groups the group
// of its j-th piece still to come can hold.
//
// Why it holds. Groups of one kind on the board are never next to each other (they would be
// one group). The group of the j-th piece of the kind still to come is made of m <= j new
// pieces and of some groups S of the board. Take a tree inside it linking those m pieces and
// |S| groups by squares side by side: |S| + m nodes, so |S| + m - 1 links, each with a new piece
// at one end at least, since no two groups touch. A piece has four sides, so the m pieces have
// at most 4 m links between them: |S| + m - 1 <= 4 m, |S| <= 3 m + 1 <= 3 j + 1. The limit is
// met: a lone piece with a group on each of its four sides holds four, 3 + 1.
#pragma once

#include <cstdint>

#include "solver/ceiling/live_groups.hpp"

namespace vantu::solve {

// The most live groups that `pieces` new pieces of one kind can touch together.
constexpr std::int32_t most_groups_touched(std::int32_t pieces) {
    return 3 * pieces + 1;
}

// The squares of the largest most_groups_touched(piece) groups that the `piece`-th piece can
// reach (their joins at most `piece`): groups are kept largest first.
inline std::int32_t largest_touched(const LiveGroups& groups, std::int32_t piece) {
    std::int32_t joined = 0;
    std::int32_t room = most_groups_touched(piece);
    for (std::uint32_t g = 0; g < groups.count && room > 0; ++g) {
        if (groups.all[g].joins <= piece) {
            joined += groups.all[g].size;
            --room;
        }
    }
    return joined;
}

}  // namespace vantu::solve
