// A kind's part of the ceiling against every placing of its pieces on the empty squares:
// crowded boards, and rows of groups drawn by hand.
#include "solver/ceiling/kind_part.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "game/rules.hpp"
#include "solver/ceiling/future.hpp"
#include "solver/ceiling/live_groups.hpp"
#include "solver/core/packed.hpp"
#include "solver/testkit/boards.hpp"
#include "solver/testkit/oracle.hpp"

namespace vantu::solve {
namespace {

using boards::crowded_board;
using boards::drawn;
using boards::Drawn;
using oracle::best_anywhere;

TEST(Ceiling, NoPlacementOfAKindsPiecesAnywhereEarnsMore) {
    // The part of a kind bounds what its pieces earn wherever they go, the cursor aside: crowded
    // boards, whose few empty squares the pieces may fill in every order, so that groups a path
    // of two, three or four pieces apart are joined in every way there is.
    const std::uint32_t seed = 11;
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::size_t apart = 0;      // parts that groups apart lower, so that the case is seen
    std::size_t clustered = 0;  // and parts that clusters of groups lower
    for (int board = 0; board < 200; ++board) {
        const Packed p = crowded_board(random, static_cast<std::uint32_t>(82 + board % 8));
        const Bits empty = ~occupied(p) & all_squares;
        for (std::size_t k = 0; k < 2; ++k) {
            for (const std::int32_t pieces : {1, 2, 3, 4}) {
                if (pieces == 4 && popcount(empty) > 16) {
                    continue;
                }
                const std::int32_t best = best_anywhere(p.kinds[k], empty, pieces);
                const std::int32_t part = kind_bound(p.kinds[k], empty, pieces);
                EXPECT_GE(part, best) << "board " << board << " kind " << k << " pieces " << pieces;
                LiveGroups groups;
                find_live_groups(p.kinds[k], empty, groups);
                walk_joins(groups, all_squares, empty, pieces);
                std::int32_t first = 0;
                if (part < kind_part(groups, empty, pieces, first, {.groups_apart = false})) {
                    ++apart;
                }
                if (part < kind_part(groups, empty, pieces, first, {.clusters_apart = false})) {
                    ++clustered;
                }
            }
        }
    }
    EXPECT_GT(apart, 5u);
    EXPECT_GT(clustered, 5u);
}

TEST(Ceiling, GroupsApartTakePiecesOfTheirOwn) {
    // One row of a board the other kind fills: groups of one square of kind 0 ('0') with runs
    // of empty squares ('.') between them. Three pieces join two groups three squares apart
    // (each takes one piece of its own, and their odd distance one more); two pieces cannot
    // join three groups two squares apart (each takes one), nor three pieces three groups two
    // and three squares apart (one each, and one for the odd distance), nor three pieces two
    // clusters of groups far apart; and the ceiling is the best placing of the pieces on each.
    struct Case {
        const char* row;
        std::int32_t pieces;
        std::int32_t best;  // worked out by hand: group_score(n) for each piece in turn
    };
    for (const Case& c :
         {Case{"0...0", 3, 11 + 21 + 41}, Case{"0..0..0", 2, 11 + 31},
          Case{"0..0...0", 3, 11 + 31 + 41},
          // Clusters: pairs of groups one piece apart, four pieces from the other
          // pair (each pair takes two of its own), and pairs two pieces apart,
          // gathered with the nearest one; three pieces grow one pair only.
          Case{"0.0....0.0", 3, 21 + 31 + 41}, Case{"0..0....0..0", 3, 11 + 31 + 41}}) {
        const Drawn d = drawn({c.row});
        SCOPED_TRACE(std::string(c.row) + ", " + std::to_string(c.pieces) + " pieces");
        ASSERT_EQ(best_anywhere(d.mine, d.empty, c.pieces), c.best);
        EXPECT_EQ(kind_bound(d.mine, d.empty, c.pieces), c.best);
    }
}
}  // namespace
}  // namespace vantu::solve
