// A next piece that lands alone, against every placing of its kind's later pieces.
#include "solver/ceiling/lone_landing.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "game/rules.hpp"
#include "solver/ceiling/kind_part.hpp"
#include "solver/ceiling/live_groups.hpp"
#include "solver/core/packed.hpp"
#include "solver/testkit/boards.hpp"
#include "solver/testkit/oracle.hpp"

namespace vantu::solve {
namespace {

using boards::crowded_board;
using oracle::best_anywhere;

TEST(Ceiling, APieceThatLandsAloneLeavesItsKindLess) {
    // Crowded boards, and a next piece that can land only on a few empty squares with no square
    // of its kind beside them: wherever it lands, the rest of its kind's pieces placed in every
    // way there is on the empty squares earn no more than the part with the pieces after it
    // capped (and the next piece's own term 1). Kind 2 has no square at all, so no live group.
    const std::uint32_t seed = 13;
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::size_t lowered = 0;  // parts the lone landing lowers, so that the case is seen
    for (int board = 0; board < 300; ++board) {
        const Packed p = crowded_board(random, static_cast<std::uint32_t>(80 + board % 10));
        const Bits empty = ~occupied(p) & all_squares;
        for (std::size_t k = 0; k < 3; ++k) {
            // Up to four of the empty squares with no square of the kind beside them.
            const Bits lone = empty & ~neighbours(p.kinds[k]);
            Bits landings = 0;
            for (std::int32_t square = 0; square < board_squares && popcount(landings) < 4;
                 ++square) {
                const Bits at = one_bit << square;
                landings |= (lone & at) != 0 && random() % 3 == 0 ? at : 0;
            }
            if (landings == 0) {
                continue;
            }
            for (const std::int32_t pieces : {2, 3, 4}) {
                if (pieces == 4 && popcount(empty) > 16) {
                    continue;
                }
                std::int32_t best = 0;
                for (std::int32_t square = 0; square < board_squares; ++square) {
                    const Bits at = one_bit << square;
                    if ((landings & at) != 0) {
                        best = std::max(
                            best, 1 + best_anywhere(p.kinds[k] | at, empty & ~at, pieces - 1));
                    }
                }
                LiveGroups groups;
                find_live_groups(p.kinds[k], empty, groups);
                walk_joins(groups, all_squares, empty, pieces);
                std::int32_t first = 0;
                FirstSizes sizes{};
                const std::int32_t part =
                    kind_part(groups, empty, pieces, first, {}, INT32_MIN, &sizes);
                const std::int32_t upto = alone_after_next(landings, groups, empty, pieces);
                const std::int32_t capped = part - (first - 1) - alone_saving(sizes, upto);
                EXPECT_GE(capped, best) << "board " << board << " kind " << k << " pieces "
                                        << pieces << " capped up to piece " << upto;
                lowered += capped < part - (first - 1) ? 1 : 0;
            }
        }
    }
    EXPECT_GT(lowered, 20u);
    // A kind whose last live group the landing shut in, while the walk went from the groups it
    // had before: its part allows the j-th piece j squares, and no piece fewer.
    LiveGroups none;
    find_live_groups(0, all_squares, none);
    std::int32_t first = 0;
    FirstSizes sizes{};
    kind_part(none, all_squares, 4, first, {}, INT32_MIN, &sizes);
    EXPECT_EQ(alone_saving(sizes, 4), 0);
}
}  // namespace
}  // namespace vantu::solve
