// The whole ceiling against every game followed to its end with make_move: at every state of
// short queues, and of the next seven pieces after random games, whose groups lie far apart.
#include "solver/ceiling/future.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "solver/core/packed.hpp"
#include "solver/testkit/oracle.hpp"
#include "solver/testkit/random_games.hpp"

namespace vantu::solve {
namespace {

using oracle::CheckedExhaustive;
using oracle::shortened;

TEST(Ceiling, HoldsAtEveryStateOfShortQueues) {
    for (const std::size_t pieces : {8u, 10u, 12u}) {
        SCOPED_TRACE("first " + std::to_string(pieces) + " pieces");
        const GameState start = shortened(pieces);
        CheckedExhaustive oracle;
        oracle.best_from(start, pack(start));
        EXPECT_EQ(oracle.ceiling_failures, 0u);
        EXPECT_EQ(oracle.packing_failures, 0u);
    }
}

TEST(Ceiling, HoldsOnScatteredBoards) {
    // Random games leave groups of a kind far apart, which the ceiling's paths between groups
    // must not undercount; from each, every way of placing the next seven pieces.
    const std::uint32_t seed = 14;
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    for (int game = 0; game < 16; ++game) {
        GameState s = random_games::random_game(random, 12 + random() % 20);
        s.queue.resize(7);
        CheckedExhaustive oracle;
        oracle.best_from(s, pack(s));
        EXPECT_EQ(oracle.ceiling_failures, 0u) << "game " << game;
    }
}

}  // namespace
}  // namespace vantu::solve
