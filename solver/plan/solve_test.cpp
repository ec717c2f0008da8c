// solve from positions of short queues and late in whole games, against every game followed to
// its end with make_move.
#include "solver/plan/solve.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "game/rules.hpp"
#include "solver/testkit/best_game.hpp"
#include "solver/testkit/oracle.hpp"
#include "solver/testkit/positions.hpp"

namespace vantu::solve {
namespace {

using namespace positions;
using oracle::exhaustive_best;
using oracle::shortened;

TEST(Solve, ProvesTheBestGameFromEveryKindOfPosition) {
    for (const Case& c : cases()) {
        for (const std::size_t played : {std::size_t{0}, c.moves.size() / 2}) {
            const std::vector<Direction> given(c.moves.begin(),
                                               c.moves.begin() + static_cast<long>(played));
            const GameState position = after(c.start, given);
            SCOPED_TRACE(c.name + ", after " + std::to_string(played) + " moves");
            const std::int32_t optimum = exhaustive_best(position);
            const Solution s = solve(position, {.threads = 3}, {});
            EXPECT_EQ(s.best.score, optimum);
            EXPECT_EQ(s.bound, optimum);
            EXPECT_TRUE(s.proven());
            const GameState end = after(position, moves_of(s.best));
            EXPECT_EQ(end.score, s.best.score);
            EXPECT_TRUE(ends_there(end));
        }
    }
}

TEST(Solve, HoldsAWholeGameWithoutSearchingOrPastItsDeadline) {
    // The quick game alone, and a search whose time is up before it starts: a game of every
    // piece, true figures.
    const std::atomic<bool> stop{true};
    const Control stopped{.stop = &stop};
    const Control late{.deadline = std::chrono::steady_clock::now()};
    for (const GameState& position : {initial_state(), shortened(11)}) {
        const std::int32_t optimum =
            position.queue.size() < 20 ? exhaustive_best(position) : std::int32_t{1099};
        SolvePlan quick;
        quick.search = false;
        for (const Solution& s : {solve(position, quick, {}), solve(position, {}, stopped),
                                  solve(position, {}, late)}) {
            EXPECT_EQ(s.best.placed, position.queue.size());
            EXPECT_EQ(after(position, moves_of(s.best)).score, s.best.score);
            EXPECT_LE(s.best.score, optimum);
            EXPECT_GE(s.bound, optimum);
            EXPECT_FALSE(s.out_of_memory);
        }
    }
}

TEST(Solve, ProvesTheScoreItHoldsBeforeAnyBeam) {
    // Late in the best game its own line is the best from there: held from the start of the
    // solve (given, or found by the quick game), its proof is the one search after the quick
    // game, and no beam runs.
    for (const std::size_t played : {std::size_t{24}, std::size_t{30}}) {
        const Late late = late_in(best_game, played);
        SCOPED_TRACE("after " + std::to_string(played) + " moves of the best game");
        const Solution given = solve(late.start, {.threads = 2, .known = late.moves}, {});
        EXPECT_TRUE(given.proven());
        EXPECT_EQ(given.best.score, testkit::best_score);
        EXPECT_EQ(given.searches, (std::vector<std::string>{"quick game", "proof at 1099"}));
        const Solution quick = solve(late.start, {.threads = 2}, {});
        EXPECT_TRUE(quick.proven());
        EXPECT_EQ(quick.best.score, testkit::best_score);
        ASSERT_EQ(quick.searches.size(), 2u);
        EXPECT_EQ(quick.searches[1].rfind("proof at ", 0), 0u) << quick.searches[1];
    }
}

// What every review must hold, proven or not: each figure a true range of the exhaustive
}  // namespace
}  // namespace vantu::solve
