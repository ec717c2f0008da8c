// The next piece's landing squares, and the most it earns on one of them.
#include "solver/ceiling/next_piece.hpp"

#include <algorithm>

#include "game/rules.hpp"
#include "solver/core/placement.hpp"

namespace vantu::solve {

std::int32_t most_next_earns(const Packed& p, std::size_t kind, const LiveGroups& mine,
                             Bits& landings) {
    std::int32_t most = 0;
    const Bits taken = occupied(p);
    landings = 0;
    for (const Direction d : all_directions) {
        const std::int32_t square = landing_square(taken, p.cursor, d);
        if (square < 0) {
            continue;
        }
        landings |= square_bit[static_cast<std::size_t>(square)];
        most = std::max(most, group_score(joined_size(mine, p.kinds[kind], square)));
    }
    return most;
}

}  // namespace vantu::solve
