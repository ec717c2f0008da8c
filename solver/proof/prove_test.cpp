// Proofs with every rule on, each off and all off against an exhaustive search, on shortened
// queues and from positions inside whole games, and on any number of threads.
#include "solver/proof/prove.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "game/rules.hpp"
#include "solver/core/replay.hpp"
#include "solver/proof/rules.hpp"
#include "solver/testkit/oracle.hpp"
#include "solver/testkit/random_games.hpp"

namespace vantu::solve {
namespace {

using oracle::exhaustive_best;
using oracle::shortened;
using random_games::random_game;

// Every rule of the proof off in turn, all on, and all off (the plain walk).
std::vector<std::pair<std::string, Rules>> every_parts() {
    std::vector<std::pair<std::string, Rules>> out{{"all", {}}};
    for (const RuleRow& row : proof_rules) {
        out.push_back({"without " + std::string(row.name), Rules{}.without(row.rule)});
    }
    out.push_back({"none", plain_walk});
    return out;
}

// The proofs from `start` at targets around its exhaustive optimum, with every set of parts.
void expect_proofs_agree(const GameState& start, std::int32_t optimum, const std::string& where) {
    for (const auto& [name, parts] : every_parts()) {
        for (const unsigned threads : {1u, 3u}) {
            SCOPED_TRACE(where + ", " + name + ", " + std::to_string(threads) + " threads");
            // Just below the optimum the walk must reach the best game: any unsound drop on
            // its way, by a single point, loses it.
            for (const std::int32_t target : {optimum - 1, optimum - 30}) {
                const Proof found = prove_at_most(start, target, threads, {}, nullptr, parts);
                EXPECT_TRUE(found.done);
                EXPECT_EQ(found.bound, optimum);
                EXPECT_EQ(found.best.score, optimum);
                EXPECT_EQ(replay(start, moves_of(found.best)).state.score, optimum);
            }
            const Proof proven = prove_at_most(start, optimum, threads, {}, nullptr, parts);
            EXPECT_TRUE(proven.done);
            EXPECT_EQ(proven.bound, optimum);
            EXPECT_LE(proven.best.score, optimum);
        }
    }
}

TEST(Proof, AgreesWithTheExhaustiveOptimumOnShortQueues) {
    for (const std::size_t pieces : {6u, 9u, 12u}) {
        const GameState start = shortened(pieces);
        expect_proofs_agree(start, exhaustive_best(start),
                            "first " + std::to_string(pieces) + " pieces");
    }
}

TEST(Proof, AgreesWithTheExhaustiveOptimumInsideWholeGames) {
    // Late positions, where groups lie far apart and squares run out, with the queue's last
    // pieces; and middle ones with the next eight pieces.
    const std::uint32_t seed = 5;
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    for (int game = 0; game < 12; ++game) {
        GameState s = random_game(random, game % 2 == 0 ? 31 : 12 + random() % 14);
        s.queue.resize(std::min<std::size_t>(s.queue.size(), 8));
        expect_proofs_agree(s, exhaustive_best(s), "game " + std::to_string(game));
    }
}

TEST(Proof, AgreesWithTheExhaustiveOptimumOnTheLastPieces) {
    // Late positions with their next three to five pieces only, where the ceilings come close
    // to what the games earn: a state dropped by a few points too many loses the best game.
    const std::uint32_t seed = 17;
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    for (int game = 0; game < 400; ++game) {
        GameState s = random_game(random, 20 + random() % 16);
        s.queue.resize(
            std::min<std::size_t>(s.queue.size(), 3 + static_cast<std::size_t>(game % 3)));
        const std::int32_t optimum = exhaustive_best(s);
        const Proof found = prove_at_most(s, optimum - 1, 1, {});
        EXPECT_EQ(found.best.score, optimum) << "game " << game;
        EXPECT_EQ(found.bound, optimum) << "game " << game;
    }
}

TEST(Proof, AgreesWithThePlainWalkOnLongerQueues) {
    // Too long for the exhaustive search: every part on against every part off, which walks
    // the states the plain depth-first proof walks.
    for (const std::size_t pieces : {16u, 21u, 26u}) {
        SCOPED_TRACE("first " + std::to_string(pieces) + " pieces");
        const GameState start = shortened(pieces);
        // Just below a good game's score, which a narrow beam finds.
        const std::int32_t target = oracle::good_score(start) - 1;
        const Proof slow = prove_at_most(start, target, 4, {}, nullptr, plain_walk);
        ASSERT_TRUE(slow.done);
        const Proof fast = prove_at_most(start, target, 4, {});
        EXPECT_TRUE(fast.done);
        EXPECT_EQ(fast.best.score, slow.best.score);
        EXPECT_EQ(fast.bound, slow.bound);
        EXPECT_LE(fast.states, slow.states);
        EXPECT_EQ(replay(start, moves_of(fast.best)).state.score, fast.best.score);
    }
}

TEST(Proof, WalksEveryStateOnceOnAnyNumberOfThreads) {
    // Without the table and without raising the target, which states the walk visits depends
    // on nothing but the target, so it is the same count on any number of threads: a child
    // handed over and walked by its own thread as well counts twice, one that nobody takes
    // goes missing. Idle threads take over the walks of busy ones all along, most from the
    // states nearest the start of what the busy one walks.
    const Rules fixed = Rules{}.without(Rule::position_table).without(Rule::raised_target);
    for (const std::size_t pieces : {16u, 26u}) {
        const GameState start = shortened(pieces);
        const std::int32_t target = oracle::good_score(start) - 1;
        const Proof alone = prove_at_most(start, target, 1, {}, nullptr, fixed);
        ASSERT_TRUE(alone.done);
        for (const unsigned threads : {2u, 8u}) {
            SCOPED_TRACE("first " + std::to_string(pieces) + " pieces, " + std::to_string(threads) +
                         " threads");
            const Proof shared = prove_at_most(start, target, threads, {}, nullptr, fixed);
            EXPECT_TRUE(shared.done);
            EXPECT_EQ(shared.states, alone.states);
            EXPECT_EQ(shared.bound, alone.bound);
            EXPECT_EQ(shared.best.score, alone.best.score);
        }
    }
}

TEST(Proof, FollowsGamesToTheirEndOnEveryThread) {
    // Each move of a game the walk follows keeps its open children on the stack, about 63 KB,
    // so a thread handed a state near the start needs some 2.5 MB to reach the game's end: more
    // than a browser gives its threads unless told. At a target far below what the start
    // allows few states are dropped, and every thread soon follows games to their end. Cut
    // short then, the proof ends as any other stopped proof.
    Telemetry telemetry;
    Control control;
    control.telemetry = &telemetry;
    control.states_until = 200'000;
    const Proof cut = prove_at_most(initial_state(), 600, 8, control);
    EXPECT_FALSE(cut.done);
    EXPECT_GE(cut.states, control.states_until);
    EXPECT_EQ(replay(initial_state(), moves_of(cut.best)).state.score, cut.best.score);
}

}  // namespace
}  // namespace vantu::solve
