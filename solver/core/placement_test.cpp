// The packed placement against make_move, move by move, from the start and inside random games.
#include "solver/core/placement.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "game/rules.hpp"
#include "solver/core/packed.hpp"
#include "solver/testkit/random_games.hpp"

namespace vantu::solve {
namespace {

using random_games::random_game;

// Every state of the games from `s`, its packed twin stepped with place beside make_move.
std::size_t compare_steps(const GameState& s, const Packed& p, std::size_t depth) {
    std::size_t failures = 0;
    for (const Direction d : all_directions) {
        const MoveResult r = make_move(d, s);
        Packed next{};
        const bool placed = !s.queue.empty() && place(p, d, s.queue.front(), next);
        const bool moved = r.state.queue.size() != s.queue.size();
        if (placed != moved) {
            ++failures;
            continue;
        }
        if (!moved) {
            continue;
        }
        const Packed whole = after_placement(p, d, r.state);
        if (next != whole) {
            ++failures;
        } else if (depth > 1) {
            failures += compare_steps(r.state, next, depth - 1);
        }
    }
    return failures;
}

TEST(PackedStep, PlacesAsMakeMoveDoesMoveByMove) {
    // Every game of the first eight pieces, and the next five moves of every way on from
    // random points of random games (full rows and columns, edges, the jumps over long runs).
    const GameState start = initial_state();
    EXPECT_EQ(compare_steps(start, pack(start), 8), 0u);
    const std::uint32_t seed = 21;
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    for (int game = 0; game < 40; ++game) {
        const GameState s = random_game(random, 5 + random() % 34);
        EXPECT_EQ(compare_steps(s, pack(s), 5), 0u) << "game " << game;
    }
}
}  // namespace
}  // namespace vantu::solve
