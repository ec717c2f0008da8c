// The beams against an exhaustive search on shortened queues, their games replayed through
// make_move.
#include "solver/search/beam.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "solver/core/packed.hpp"
#include "solver/core/replay.hpp"
#include "solver/testkit/oracle.hpp"

namespace vantu::solve {
namespace {

using oracle::exhaustive_best;
using oracle::shortened;

std::int32_t replayed_score(const GameState& start, const Packed& game) {
    return replay(start, moves_of(game)).state.score;
}

TEST(Beam, MatchesTheExhaustiveOptimumOnShortQueues) {
    for (const std::size_t pieces : {8u, 10u, 12u}) {
        SCOPED_TRACE("first " + std::to_string(pieces) + " pieces");
        const GameState start = shortened(pieces);
        const std::int32_t optimum = exhaustive_best(start);

        // Every state kept: the optimum, proven.
        const SearchResult all = search(start, {.merge = true, .threads = 3}, {});
        EXPECT_TRUE(all.exact);
        EXPECT_EQ(all.best.score, optimum);
        EXPECT_EQ(all.bound, optimum);
        EXPECT_EQ(replayed_score(start, all.best), optimum);

        // Narrow beams drop states: never more than the optimum, and a bound no lower.
        for (const Ranking ranking : {Ranking::Score, Ranking::Ceiling}) {
            const SearchResult narrow =
                search(start, {.width = 20, .ranking = ranking, .weight = 0.5f}, {});
            EXPECT_LE(narrow.best.score, optimum);
            EXPECT_GE(narrow.bound, optimum);
            EXPECT_FALSE(narrow.exact);
            EXPECT_EQ(replayed_score(start, narrow.best), narrow.best.score);
        }
    }
}

TEST(Beam, WholeQueueGamesReplayToTheirScores) {
    const GameState start = initial_state();
    for (const bool merge : {false, true}) {
        const SearchResult r = search(start, {.width = 300, .merge = merge, .threads = 4}, {});
        EXPECT_EQ(r.best.placed, start.queue.size());
        EXPECT_EQ(replayed_score(start, r.best), r.best.score);
        EXPECT_GE(r.bound, r.best.score);
    }
}

TEST(Beam, KeepsTheSameStatesOnAnyNumberOfThreads) {
    // The threads each pick their part of the kept states, ties at the edge going to the
    // earliest over all parts: whatever the threads, the same game and ceiling. Ranked by score
    // alone, many states tie at every edge.
    const GameState start = initial_state();
    for (const Ranking ranking : {Ranking::Score, Ranking::Ceiling}) {
        for (const std::size_t width : {1u, 7u, 300u, 5000u}) {
            SCOPED_TRACE("width " + std::to_string(width));
            const SearchOptions o{.width = width, .ranking = ranking, .weight = 0.05f};
            const SearchResult one = search(start, o, {});
            for (const unsigned threads : {2u, 3u, 8u}) {
                SearchOptions many = o;
                many.threads = threads;
                const SearchResult r = search(start, many, {});
                EXPECT_EQ(r.best, one.best) << threads << " threads";
                EXPECT_EQ(r.bound, one.bound) << threads << " threads";
                EXPECT_EQ(r.states, one.states) << threads << " threads";
            }
        }
    }
}

TEST(Beam, StopsWhenAsked) {
    std::atomic<bool> stop{true};
    const SearchResult r = search(initial_state(), {.width = 1000}, {.stop = &stop});
    EXPECT_TRUE(r.stopped);
    EXPECT_GE(r.bound, r.best.score);
}

}  // namespace
}  // namespace vantu::solve
