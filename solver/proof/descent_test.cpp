// The depth-first proof and the descent against an exhaustive search on shortened queues.
#include "solver/proof/descent.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "solver/ceiling/future.hpp"
#include "solver/core/packed.hpp"
#include "solver/core/replay.hpp"
#include "solver/proof/prove.hpp"
#include "solver/testkit/oracle.hpp"

namespace vantu::solve {
namespace {

using oracle::exhaustive_best;
using oracle::shortened;

TEST(Descent, EndsAtTheExhaustiveOptimumOnShortQueues) {
    for (const std::size_t pieces : {8u, 10u, 12u}) {
        SCOPED_TRACE("first " + std::to_string(pieces) + " pieces");
        const GameState start = shortened(pieces);
        const std::int32_t optimum = exhaustive_best(start);
        // Below the optimum the proof finds the best game, from the optimum up it proves its
        // target; the descent ends at the optimum, found and proven.
        const Proof found = prove_at_most(start, optimum - 10, 3, {});
        EXPECT_TRUE(found.done);
        EXPECT_EQ(found.bound, optimum);
        EXPECT_EQ(found.best.score, optimum);
        EXPECT_EQ(replay(start, moves_of(found.best)).state.score, optimum);
        for (const std::int32_t target : {optimum, optimum + 10}) {
            const Proof proven = prove_at_most(start, target, 2, {});
            EXPECT_TRUE(proven.done);
            EXPECT_EQ(proven.bound, target);
            EXPECT_LE(proven.best.score, optimum);
        }
        const Descent descent = descend(start, start.score + future_bound(pack(start), start.queue),
                                        optimum - 40, 2, {});
        EXPECT_TRUE(descent.optimum);
        EXPECT_EQ(descent.bound, optimum);
        EXPECT_EQ(descent.best.score, optimum);
    }
}

TEST(Descent, StopsWhenAsked) {
    std::atomic<bool> stop{true};
    EXPECT_FALSE(prove_at_most(initial_state(), 1000, 2, {.stop = &stop}).done);
    const Descent d = descend(initial_state(), 1839, 1099, 2, {.stop = &stop});
    EXPECT_FALSE(d.optimum);
    EXPECT_EQ(d.bound, INT32_MAX);
}

}  // namespace
}  // namespace vantu::solve
