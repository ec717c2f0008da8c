// The next piece's landing squares, and the most it earns on one of them.
#include "solver/ceiling/next_piece.hpp"

#include <algorithm>

#include "game/rules.hpp"
#include "solver/core/placement.hpp"

namespace vantu::solve {

std::int32_t most_next_earns(const Packed& p, std::size_t kind, const LiveGroups& mine,
                             NextLandings& landings) {
    // Read once and kept in registers: the writes to `landings` could be to `p`, for all the
    // compiler knows, and would have it read them again at each direction.
    const Bits taken = occupied(p);
    const std::uint8_t cursor = p.cursor;
    const Bits squares = p.kinds[kind];
    std::int32_t most = 0;
    Bits all = 0;
    for (std::size_t i = 0; i < all_directions.size(); ++i) {
        const std::int32_t square = landing_square(taken, cursor, all_directions[i]);
        landings.square[i] = square;
        if (square < 0) {
            continue;
        }
        all |= square_bit[static_cast<std::size_t>(square)];
        const std::int32_t size = joined_size(mine, squares, square);
        landings.size[i] = size;
        most = std::max(most, group_score(size));
    }
    landings.all = all;
    return most;
}

}  // namespace vantu::solve
