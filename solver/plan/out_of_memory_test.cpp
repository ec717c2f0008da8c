// Memory running out in the middle of a search, on whichever thread: the answer is the game in
// hand, and nothing aborts. This program's operator new fails one allocation on request.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <thread>

#include "game/rules.hpp"
#include "solver/core/replay.hpp"
#include "solver/plan/review.hpp"
#include "solver/plan/solve.hpp"
#include "solver/proof/prove.hpp"
#include "solver/testkit/best_game.hpp"

namespace {

// Allocations still to succeed before one fails; below zero, none fails.
std::atomic<long> countdown{-1};
// When set, only allocations on other threads than this one count down (and fail).
std::atomic<std::thread::id> only_off{};
std::atomic<bool> failed_off{false};

// Counts an allocation down, and throws when it is the one to fail.
void count_down() {
    const std::thread::id off = only_off.load(std::memory_order_relaxed);
    const bool counted = off == std::thread::id{} || off != std::this_thread::get_id();
    if (counted && countdown.load(std::memory_order_relaxed) >= 0 && countdown.fetch_sub(1) == 0) {
        if (off != std::thread::id{}) {
            failed_off.store(true);
        }
        throw std::bad_alloc();
    }
}

}  // namespace

void* operator new(std::size_t size) {
    count_down();
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}

// The searches' states hold 128-bit masks: where the default alignment of new is less than
// theirs (8 bytes in wasm), their buffers come from here, and must be able to fail as well.
void* operator new(std::size_t size, std::align_val_t align) {
    count_down();
    const auto a = static_cast<std::size_t>(align);
    if (void* p = std::aligned_alloc(a, (std::max<std::size_t>(size, 1) + a - 1) / a * a)) {
        return p;
    }
    throw std::bad_alloc();
}

// GCC's optimiser sees free() reach memory from operator new and cannot tell that this
// program's operator new is malloc: the pairing is right, the warning is not.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void operator delete(void* p) noexcept {
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}

void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace vantu::solve {
namespace {

TEST(OutOfMemory, ASearchThatFailsOnAnyThreadKeepsTheGameInHand) {
    SolvePlan quick;
    quick.search = false;
    const Solution alone = solve(initial_state(), quick, {});
    // The failure falls on a thread the searches start (the quick game runs on the caller's, and
    // so do the starts of threads, which fall back to the threads already started when one
    // fails). The searches allocate there seldom: a short first proof and the beam after it
    // take about thirty allocations in their first half second, and the proof at the beam's
    // 1099 then a few more, a minute later. So the failures fall in the first two searches,
    // which keeps the case short.
    SolvePlan plan{.threads = 4};
    plan.first_proof_states = 100'000;
    for (const long later : {0L, 10L, 20L, 27L}) {
        SCOPED_TRACE("allocation " + std::to_string(later) + " on the searches' threads fails");
        only_off.store(std::this_thread::get_id());
        failed_off.store(false);
        countdown.store(later);
        const Solution s = solve(initial_state(), plan, {});
        countdown.store(-1);
        only_off.store(std::thread::id{});
        EXPECT_TRUE(failed_off.load());
        EXPECT_TRUE(s.out_of_memory);
        EXPECT_GE(s.best.score, alone.best.score);
        EXPECT_EQ(s.best.placed, 39);
        EXPECT_EQ(replay(initial_state(), moves_of(s.best)).state.score, s.best.score);
        EXPECT_GE(s.bound, 1099);
    }
}

TEST(OutOfMemory, AProofWhoseThreadsFailEndsWithTheGameInHand) {
    // A position where a proof on four threads hands work over (and gathers it back) a few
    // hundred times, each time with an allocation or two; the k-th allocation from the proof's
    // start, on whichever thread, fails. The walk must end (no thread waits for one that is
    // gone), throw, and leave nothing behind that spoils the next proof. Its walk, some 130 000
    // states, lasts long enough for threads that start late on a busy machine to take part:
    // after 15 moves the 7 000 states were at times done before them, and nothing failed.
    const std::vector<Direction> best = parse_moves(testkit::best_game_keys);
    const auto after_moves = [&](long moves) {
        return replay(initial_state(), std::vector<Direction>(best.begin(), best.begin() + moves))
            .state;
    };
    const GameState walked = after_moves(10);
    const auto optimum = std::int32_t{1099};
    ProofTable table(table_size_for(walked));
    std::size_t failures = 0;
    for (const long k : {10L, 30L, 100L}) {
        SCOPED_TRACE("allocation " + std::to_string(k) + " of the proof fails");
        countdown.store(k);
        try {
            // Threads that start late may find the walk done: then nothing fails.
            const Proof p = prove_at_most(walked, optimum - 30, 4, {}, &table);
            EXPECT_EQ(p.bound, optimum);
        } catch (const std::bad_alloc&) {
            ++failures;
        }
        countdown.store(-1);
        const Proof after = prove_at_most(walked, optimum - 30, 4, {}, &table);
        EXPECT_TRUE(after.done);
        EXPECT_EQ(after.bound, optimum);
    }
    EXPECT_GE(failures, 1u);

    // The same in a solve, failing only on the threads it starts (the quick game runs on the
    // caller's): the whole game in hand, and proven only when nothing failed.
    const GameState position = after_moves(15);
    const std::vector<Direction> rest(best.begin() + 15, best.end());
    for (const long k : {0L, 3L, 30L, 300L}) {
        SCOPED_TRACE("allocation " + std::to_string(k) + " on the solve's threads fails");
        ProofTable shared(table_size_for(position));
        only_off.store(std::this_thread::get_id());
        failed_off.store(false);
        countdown.store(k);
        const Solution s = solve(position, {.threads = 4, .known = rest, .table = &shared}, {});
        countdown.store(-1);
        only_off.store(std::thread::id{});
        EXPECT_EQ(s.out_of_memory, failed_off.load());
        EXPECT_EQ(s.best.placed, rest.size());
        EXPECT_EQ(replay(position, moves_of(s.best)).state.score, s.best.score);
        EXPECT_EQ(s.best.score, optimum);
        EXPECT_GE(s.bound, optimum);
        EXPECT_EQ(s.proven(), !s.out_of_memory);
    }
}

TEST(OutOfMemory, AReviewThatFailsEndsWithTrueFiguresAndSaysSo) {
    // Failing on the searches' threads only, and soon: on the caller's, an allocation may fall
    // in a quick game, which no search precedes; and a late failure leaves the review to run
    // almost whole, which under a slow build takes minutes. One narrow beam a position, whose
    // threads each take a share of every layer and allocate as it grows: the failure comes a
    // few positions from the end, however the threads are scheduled (a proof's threads
    // allocate only when one hands work to another).
    const std::vector<Direction> game = parse_moves(testkit::best_game_keys);
    only_off.store(std::this_thread::get_id());
    countdown.store(10);
    const Review r = review(initial_state(), game, {.threads = 3, .width = 1000}, {});
    countdown.store(-1);
    only_off.store(std::thread::id{});
    EXPECT_TRUE(r.out_of_memory);
    ASSERT_EQ(r.moves.size(), game.size());
    for (const MoveReview& m : r.moves) {
        EXPECT_LE(m.before.low, 1099);
        EXPECT_GE(m.before.high, 1099);  // every move of the best game keeps 1099 in reach
    }
}

}  // namespace
}  // namespace vantu::solve
