// Clusters of near groups against every placing of a kind's pieces, on a board drawn by hand.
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

using boards::drawn;
using boards::Drawn;
using oracle::best_anywhere;

TEST(Ceiling, ClustersApartTakePiecesOfTheirOwn) {
    // Two pairs of groups of kind 0, each pair one piece apart, on a board the other kinds fill
    // but for a column of three empty squares ('.') between the pairs. The pairs are three
    // pieces apart: each takes one piece of its own, not two (the middle square lies on both
    // their rings), and three pieces placed from the bottom up earn 21 + 31 + 61.
    const Drawn d = drawn({"0.0", "x.x", "0.0"});
    const std::int32_t best = best_anywhere(d.mine, d.empty, 3);
    ASSERT_EQ(best, 21 + 31 + 61);
    LiveGroups groups;
    find_live_groups(d.mine, d.empty, groups);
    walk_joins(groups, all_squares, d.empty, 3);
    std::int32_t first = 0;
    const std::int32_t part = kind_part(groups, d.empty, 3, first);
    EXPECT_GE(part, best);
    EXPECT_LT(part, kind_part(groups, d.empty, 3, first, {.clusters_apart = false}));
}
}  // namespace
}  // namespace vantu::solve
