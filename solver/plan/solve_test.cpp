// solve from positions of short queues and late in whole games, against every game followed to
// its end with make_move.
#include "solver/plan/solve.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "game/rules.hpp"
#include "solver/proof/prove.hpp"
#include "solver/proof/table.hpp"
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
    // The first proof given as many states as it takes is the one search after the quick
    // game: at the best score when the quick game holds it, and below it when not, where the
    // walk meets a better game and proves the best of all.
    SolvePlan unlimited{.threads = 2};
    unlimited.first_proof_states = UINT64_MAX;
    SolvePlan quick;
    quick.search = false;
    const auto one_proof = [&](const GameState& position, std::int32_t optimum) {
        const Solution held = solve(position, quick, {});
        const Solution s = solve(position, unlimited, {});
        EXPECT_EQ(s.searches, (std::vector<std::string>{
                                  "quick game", "proof at " + std::to_string(held.best.score)}));
        EXPECT_TRUE(s.proven());
        EXPECT_EQ(s.best.score, optimum);
        EXPECT_EQ(after(position, moves_of(s.best)).score, optimum);
        return held.best.score;
    };
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        one_proof(c.start, exhaustive_best(c.start));
    }
    // Fourteen moves into random game 5, where the quick game holds 709 of the best 729: too
    // many pieces for every game to be followed, so the best is the one a proof from far below
    // finds.
    const Late random = late_in(random_game(5), 14);
    SCOPED_TRACE("random game 5 after 14 moves");
    const Proof far_below = prove_at_most(random.start, 0, 2, {});
    ASSERT_TRUE(far_below.done);
    EXPECT_LT(one_proof(random.start, far_below.bound), far_below.bound)
        << "the quick game no longer falls short of the best here";

    // Late in the best game, its own line given: the one proof is at its score.
    for (const std::size_t played : {std::size_t{24}, std::size_t{30}}) {
        SCOPED_TRACE("after " + std::to_string(played) + " moves of the best game");
        const Late late = late_in(best_game, played);
        SolvePlan given = unlimited;
        given.known = late.moves;
        const Solution s = solve(late.start, given, {});
        EXPECT_EQ(s.searches, (std::vector<std::string>{"quick game", "proof at 1099"}));
        EXPECT_TRUE(s.proven());
        EXPECT_EQ(s.best.score, testkit::best_score);
    }
}

TEST(Solve, TriesABeamOnlyWhenTheFirstProofRunsOutOfStates) {
    // Ten moves into the best game the proof walks about a hundred thousand states; allowed
    // one, the first is cut short at once, a beam looks for a better game and, finding none
    // above the 1099 held, leaves the proof at 1099 to finish. With the played line given, the
    // same.
    const Late late = late_in(best_game, 10);
    for (const bool given : {false, true}) {
        SCOPED_TRACE(given ? "the line given" : "the line not given");
        SolvePlan plan{.threads = 2, .descent = std::chrono::hours(1)};
        plan.first_proof_states = 1;
        if (given) {
            plan.known = late.moves;
        }
        const SolvePlan quick{.search = false};
        const std::int32_t held = solve(late.start, quick, {}).best.score;
        const Solution s = solve(late.start, plan, {});
        ASSERT_GE(s.searches.size(), 4u);
        EXPECT_EQ(std::vector<std::string>(s.searches.begin(), s.searches.begin() + 3),
                  (std::vector<std::string>{"quick game", "proof at " + std::to_string(held),
                                            "beam of width 40000"}));
        EXPECT_EQ(s.searches.back(), "proof at 1099");
        EXPECT_TRUE(s.proven());
        EXPECT_EQ(s.best.score, testkit::best_score);
        EXPECT_EQ(after(late.start, moves_of(s.best)).score, testkit::best_score);
    }
}

TEST(Solve, FromTheFirstMovesTheBeamGoesBeforeAnyProof) {
    // Where the proof at the quick game's score cannot finish in its states, the beam comes
    // first, and the first proof is at the best score it finds: from the start, 1099. The
    // solve is stopped once that proof begins. In slices, the first gives the quick game's
    // answer at once, and the next one runs the beam.
    const auto searches_until_the_proof = [](const SolvePlan& plan) {
        std::atomic<bool> stop{false};
        Telemetry telemetry;
        Control control{.stop = &stop, .telemetry = &telemetry};
        std::thread watcher([&] {
            while (!stop && phase_of(telemetry.phase.load()) != Phase::Proof) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            stop = true;
        });
        const Solution s = solve(initial_state(), plan, control);
        stop = true;
        watcher.join();
        return s;
    };
    const Solution whole = searches_until_the_proof({.threads = 2});
    EXPECT_EQ(whole.searches,
              (std::vector<std::string>{"quick game", "beam of width 40000", "proof at 1099"}));
    EXPECT_EQ(whole.best.score, testkit::best_score);
    EXPECT_EQ(whole.found_by, "beam of width 40000");

    SliceProgress progress;
    SolvePlan sliced{.threads = 2, .slices = &progress};
    const Solution first = searches_until_the_proof(sliced);
    EXPECT_EQ(first.searches, (std::vector<std::string>{"quick game"}));
    EXPECT_FALSE(progress.beam_ran);
    sliced.known = moves_of(first.best);
    const Solution next = searches_until_the_proof(sliced);
    EXPECT_EQ(next.searches, (std::vector<std::string>{"beam of width 40000", "proof at 1099"}));
    EXPECT_TRUE(progress.beam_ran);
    EXPECT_EQ(next.best.score, testkit::best_score);
}

TEST(Solve, InSlicesTheGameGivenStandsForTheQuickGameAndTheProofHasTheTime) {
    // A slice handed the best line ten moves into the best game runs no quick game and no
    // beam: the one search is the proof at the line's score.
    const Late best = late_in(best_game, 10);
    SliceProgress progress;
    SolvePlan given{.threads = 2, .known = best.moves, .slices = &progress};
    const Solution s = solve(best.start, given, {});
    EXPECT_EQ(s.searches, (std::vector<std::string>{"proof at 1099"}));
    EXPECT_TRUE(s.proven());

    // Slices far shorter than the proof, each starting from the best game the ones before it
    // found and sharing their table, still end proven, at the figure of one uninterrupted
    // solve: what a cut-short proof walked to the end is not walked again. Fourteen moves into
    // random game 5 the quick game falls short of the best, so the slices must find it too.
    const Late random = late_in(random_game(5), 14);
    const Solution whole = solve(random.start, {.threads = 1}, {});
    ASSERT_TRUE(whole.proven());
    ProofTable table{table_size_for(initial_state())};
    SliceProgress progress_there;
    SolvePlan sliced{.threads = 1, .table = &table, .slices = &progress_there};
    Solution last{};
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    do {
        Control control;
        control.deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(5);
        last = solve(random.start, sliced, control);
        sliced.known = moves_of(last.best);
    } while (!last.proven() && std::chrono::steady_clock::now() < give_up);
    EXPECT_TRUE(last.proven());
    EXPECT_EQ(last.best.score, whole.best.score);
    EXPECT_EQ(after(random.start, moves_of(last.best)).score, whole.best.score);
}

TEST(Solve, InSlicesTheBeamRunsWholeOnceTheProofAtTheHeldScoreHasWalkedItsStates) {
    // From the start the quick game holds less than the best, and the proof at its score costs
    // many times the proof at the best. Slices far shorter than the beam walk the proof's states
    // first (the proof tried even from the start here), slice after slice; then one slice runs
    // the beam, to its end though its deadline passes long before, and the beam finds the best;
    // the slices after it are the proof at the best score alone.
    ProofTable table{table_size_for(initial_state())};
    SliceProgress progress;
    SolvePlan plan{.threads = 2,
                   .table = &table,
                   .first_proof_states = 20'000,
                   .first_proof_pieces = initial_state().queue.size(),
                   .slices = &progress};
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    const auto one_slice = [&] {
        Control control;
        control.deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
        const Solution s = solve(initial_state(), plan, control);
        plan.known = moves_of(s.best);
        return s;
    };
    const std::string beam = "beam of width 40000";
    Solution s = one_slice();
    ASSERT_LT(s.best.score, testkit::best_score);
    while (std::find(s.searches.begin(), s.searches.end(), beam) == s.searches.end()) {
        for (const std::string& search : s.searches) {
            ASSERT_TRUE(search == "quick game" || search.rfind("proof at ", 0) == 0) << search;
        }
        ASSERT_LT(std::chrono::steady_clock::now(), give_up);
        s = one_slice();
    }
    EXPECT_EQ(s.best.score, testkit::best_score);
    EXPECT_EQ(s.found_by, beam);
    EXPECT_EQ(one_slice().searches, (std::vector<std::string>{"proof at 1099"}));
}

}  // namespace
}  // namespace vantu::solve
