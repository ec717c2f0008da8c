// The walk from a lone landing to the kind's groups, and what it saves the kind's later terms.
#include "solver/ceiling/lone_landing.hpp"

#include <algorithm>
#include <tuple>

#include "game/rules.hpp"
#include "solver/core/empty_walk.hpp"

namespace vantu::solve {

std::int32_t alone_after_next(Bits landings, const LiveGroups& mine, Bits empty,
                              std::int32_t pieces) {
    Walked walk{};
    return alone_after_next(landings, mine, empty, pieces, walk);
}

std::int32_t alone_after_next(Bits landings, const LiveGroups& mine, Bits empty,
                              std::int32_t pieces, Walked& walk) {
    walk = {0, 0};
    // alone_saving reads entry upto - 1 of the sizes, so the result must not pass the 16 that
    // FirstSizes holds.
    const std::int32_t last =
        std::min(pieces, static_cast<std::int32_t>(std::tuple_size_v<FirstSizes>));
    if (landings == 0 || mine.count == 0 || last < 2) {
        return 0;
    }
    walk = walk_until(neighbours(landings) & empty, mine.reach, EmptySquares(empty), last);
    // No pieces means the walk met no group's neighbours within `last` pieces, so the cap holds
    // right up to `last`.
    return walk.pieces > 0 ? walk.pieces : last;
}

std::int32_t alone_saving(const FirstSizes& sizes, std::int32_t upto) {
    // Also keeps upto - 1 from going below zero when upto is 0.
    if (upto < 2 || sizes[0] < 2) {
        return 0;
    }
    // The capped terms telescope: with upto 3, t1 + t2 + t3 becomes t1 + t1 + t2, a fall of t3 -
    // t1.
    return group_score(std::int32_t{sizes[static_cast<std::size_t>(upto - 1)]}) -
           group_score(std::int32_t{sizes[0]});
}

}  // namespace vantu::solve
