// The next piece's landing squares, and the most it earns on one of them.
#include "solver/ceiling/next_piece.hpp"

#include <algorithm>

#include "game/rules.hpp"
#include "solver/core/placement.hpp"

namespace vantu::solve {

std::int32_t most_next_earns(const Packed& p, std::size_t kind, const LiveGroups& mine,
                             NextLandings& landings) {
    std::int32_t most = 0;
    const Bits taken = occupied(p);
    landings.all = 0;
    for (std::size_t i = 0; i < all_directions.size(); ++i) {
        const std::int32_t square = landing_square(taken, p.cursor, all_directions[i]);
        landings.square[i] = square;
        if (square < 0) {
            continue;
        }
        landings.all |= square_bit[static_cast<std::size_t>(square)];
        landings.size[i] = joined_size(mine, p.kinds[kind], square);
        most = std::max(most, group_score(landings.size[i]));
    }
    return most;
}

}  // namespace vantu::solve
