// solve and review from positions of short queues and late in whole games, against every game
// followed to its end with make_move.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "game/rules.hpp"
#include "solver/replay.hpp"
#include "solver/review.hpp"
#include "solver/solve.hpp"
#include "solver/tests/oracle.hpp"
#include "solver/threads.hpp"

namespace vantu::solve {
namespace {

using oracle::exhaustive_best;
using oracle::shortened;

bool ends_there(const GameState& s) {
    return std::none_of(all_directions.begin(), all_directions.end(), [&](Direction d) {
        return make_move(d, s).state.queue.size() != s.queue.size();
    });
}

GameState after(const GameState& start, const std::vector<Direction>& moves) {
    return replay(start, moves).state;
}

std::vector<Direction> then(std::vector<Direction> first, const std::vector<Direction>& more) {
    first.insert(first.end(), more.begin(), more.end());
    return first;
}

std::vector<Direction> random_moves(std::uint32_t seed, std::size_t count) {
    std::mt19937 random(seed);
    std::vector<Direction> moves;
    for (std::size_t i = 0; i < count; ++i) {
        moves.push_back(all_directions[random() % 4]);
    }
    return moves;
}

// A game's position some moves before its end, and the moves from there.
struct Late {
    GameState start;
    std::vector<Direction> moves;
};

Late late_in(const std::vector<Direction>& game, std::size_t from) {
    const std::vector<Direction> first(game.begin(), game.begin() + static_cast<long>(from));
    return {after(initial_state(), first),
            std::vector<Direction>(game.begin() + static_cast<long>(from), game.end())};
}

const std::vector<Direction> best_game = parse_moves("RRUURUDURRDLDDURLDRURUDUDLURULLURRDUUDL");

std::vector<Direction> greedy_game() {
    return moves_of(whole_game(initial_state(), {}));
}

// A random whole game: random moves until none places anything.
std::vector<Direction> random_game(std::uint32_t seed) {
    std::mt19937 random(seed);
    GameState s = initial_state();
    std::vector<Direction> moves;
    while (!ends_there(s)) {
        const Direction d = all_directions[random() % 4];
        MoveResult r = make_move(d, s);
        if (r.state.queue.size() != s.queue.size()) {
            moves.push_back(d);
            s = std::move(r.state);
        }
    }
    return moves;
}

struct Case {
    std::string name;
    GameState start;
    std::vector<Direction> moves;
};

std::vector<Case> cases() {
    std::vector<Case> all{
        {"greedy, first 10 pieces", shortened(10), moves_of(whole_game(shortened(10), {}))},
        // Left and Down place nothing at the start: they are listed, and change nothing.
        {"random with idle moves, first 9 pieces", shortened(9),
         then(parse_moves("L D"), random_moves(5, 7))},
        {"half a game, first 10 pieces", shortened(10), random_moves(8, 5)},
    };
    const Late best = late_in(best_game, 30);
    all.push_back({"the best game's last 9 moves", best.start, best.moves});
    const std::vector<Direction> greedy = greedy_game();
    const Late g = late_in(greedy, greedy.size() - 9);
    all.push_back({"a greedy game's last 9 moves", g.start, g.moves});
    for (const std::uint32_t seed : {3u, 11u}) {
        const std::vector<Direction> game = random_game(seed);
        const Late r = late_in(game, game.size() - 9);
        all.push_back(
            {"random game " + std::to_string(seed) + "'s last 9 moves", r.start, r.moves});
    }
    return all;
}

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

// What every review must hold, proven or not: each figure a true range of the exhaustive
// best, each game it names reaching its low end, each suggested move reaching what it claims.
void expect_true_review(const Case& c, const Review& r, bool proven) {
    ASSERT_EQ(r.moves.size(), c.moves.size());
    GameState position = c.start;
    const std::int32_t optimum = exhaustive_best(c.start);
    EXPECT_LE(r.best.low, optimum);
    EXPECT_GE(r.best.high, optimum);
    for (std::size_t i = 0; i < c.moves.size(); ++i) {
        SCOPED_TRACE("move " + std::to_string(i + 1));
        const MoveReview& m = r.moves[i];
        const MoveResult next = make_move(c.moves[i], position);
        const std::int32_t before = exhaustive_best(position);
        const std::int32_t then = exhaustive_best(next.state);
        EXPECT_EQ(m.key, c.moves[i]);
        EXPECT_EQ(m.placed, next.state.queue.size() != position.queue.size());
        EXPECT_EQ(m.points, next.state.score - position.score);
        EXPECT_LE(m.before.low, before);
        EXPECT_GE(m.before.high, before);
        EXPECT_LE(m.after.low, then);
        EXPECT_GE(m.after.high, then);
        EXPECT_LE(m.lost_low, before - then);
        EXPECT_GE(m.lost_high, before - then);
        EXPECT_EQ(after(position, moves_of(m.before.game)).score, m.before.low);
        EXPECT_EQ(after(next.state, moves_of(m.after.game)).score, m.after.low);
        if (!m.placed) {
            EXPECT_EQ(m.points, 0);
            EXPECT_EQ(m.before.low, m.after.low);
            EXPECT_EQ(m.before.high, m.after.high);
            EXPECT_EQ(m.lost_low, 0);
            EXPECT_EQ(m.lost_high, 0);
            EXPECT_FALSE(m.better);
        }
        if (m.better) {
            EXPECT_NE(*m.better, c.moves[i]);
            EXPECT_GE(exhaustive_best(make_move(*m.better, position).state), m.before.low);
        }
        if (proven) {
            EXPECT_TRUE(m.before.proven() && m.after.proven());
            EXPECT_EQ(m.before.low, before);
            EXPECT_EQ(m.after.low, then);
            EXPECT_EQ(m.lost_low, before - then);
            EXPECT_EQ(m.lost_high, before - then);
            // A move that gives points away is shown the one that keeps them.
            EXPECT_EQ(m.better.has_value(), before > then);
            if (m.better) {
                EXPECT_EQ(exhaustive_best(make_move(*m.better, position).state), before);
            }
        }
        position = next.state;
    }
    EXPECT_EQ(r.score, position.score);
}

TEST(Review, EqualsTheExhaustiveBestBeforeAndAfterEveryMove) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const Review r = review(c.start, c.moves, {.threads = 2}, {});
        expect_true_review(c, r, true);
        EXPECT_EQ(r.proven, r.positions);
        EXPECT_EQ(r.best.low, exhaustive_best(c.start));
        EXPECT_FALSE(r.out_of_memory);
    }
}

TEST(Review, ItsSharedTableGivesTheFiguresOfProofsWithoutOne) {
    // Longer late games than the exhaustive search can follow: the review's proofs share one
    // table (on several threads, so that handed-over states are learnt too); each position
    // proven alone, with nothing learnt before it, must give the same figures.
    const std::vector<Direction> greedy = greedy_game();
    const std::vector<Direction> random = random_game(3);
    for (const Late& l : {late_in(best_game, 28), late_in(greedy, greedy.size() - 11),
                          late_in(random, random.size() - 11)}) {
        const Review r = review(l.start, l.moves, {.threads = 3}, {});
        ASSERT_EQ(r.proven, r.positions);
        GameState position = l.start;
        for (std::size_t i = 0; i <= l.moves.size(); ++i) {
            SCOPED_TRACE("after " + std::to_string(i) + " of " + std::to_string(l.moves.size()));
            // The rest of the played game as known, as in a review: the same searches run.
            const std::vector<Direction> rest(l.moves.begin() + static_cast<long>(i),
                                              l.moves.end());
            const Reach alone = best_reachable(position, {.threads = 1, .known = rest}, {});
            const Reach& shared = i < l.moves.size() ? r.moves[i].before : r.moves[i - 1].after;
            EXPECT_TRUE(alone.proven());
            EXPECT_EQ(shared.low, alone.low);
            EXPECT_EQ(shared.high, alone.high);
            if (i < l.moves.size()) {
                position = make_move(l.moves[i], position).state;
            }
        }
    }
}

TEST(Review, WithoutTimeToSearchEveryFigureIsStillTrue) {
    SolvePlan quick;
    quick.search = false;
    const Control late{.deadline = std::chrono::steady_clock::now()};
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        expect_true_review(c, review(c.start, c.moves, quick, {}), false);
        expect_true_review(c, review(c.start, c.moves, {.threads = 2}, late), false);
    }
}

TEST(Review, ItsCeilingsStandAboveGamesItDoesNotKnow) {
    // The greedy game reviewed without searching: its quick games fall short of the best
    // game's 1099, which its first two moves (R R) still reach, so no ceiling before or after
    // them may fall below 1099, whatever the quick games found.
    SolvePlan quick;
    quick.search = false;
    const std::vector<Direction> greedy = greedy_game();
    ASSERT_EQ(std::vector<Direction>(greedy.begin(), greedy.begin() + 2),
              std::vector<Direction>(best_game.begin(), best_game.begin() + 2));
    const Review r = review(initial_state(), greedy, quick, {});
    ASSERT_EQ(r.moves.size(), greedy.size());
    ASSERT_LT(r.moves[0].before.low, 1099);  // else nothing here is put to the test
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE("move " + std::to_string(i + 1));
        EXPECT_GE(r.moves[i].before.high, 1099);
        EXPECT_GE(r.moves[i].after.high, 1099);
        EXPECT_EQ(r.moves[i].lost_low, 0);  // nothing is proven lost
    }
}

TEST(Review, ShareOfTheTimeIsEvenAndNeverPastTheEnd) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point now = Clock::now();
    const Clock::time_point end = now + std::chrono::seconds(40);
    EXPECT_EQ(position_deadline(now, end, 4), now + std::chrono::seconds(10));
    EXPECT_EQ(position_deadline(now, end, 1), end);
    EXPECT_EQ(position_deadline(now, end, 0), end);
    EXPECT_EQ(position_deadline(end, end, 3), end);
    EXPECT_EQ(position_deadline(now, Clock::time_point::max(), 3), Clock::time_point::max());
}

TEST(Threads, AFailingCallLetsEveryOtherFinishAndIsThrownAfter) {
    for (const unsigned failing : {0u, 3u}) {
        std::atomic<unsigned> finished{0};
        std::atomic<bool> failed{false};
        EXPECT_THROW(run_threads(
                         6,
                         [&](unsigned t) {
                             if (t == failing) {
                                 throw std::bad_alloc();
                             }
                             std::this_thread::sleep_for(std::chrono::milliseconds(20));
                             ++finished;
                         },
                         &failed),
                     std::bad_alloc);
        EXPECT_EQ(finished.load(), 5u) << "the call on thread " << failing << " failed";
        EXPECT_TRUE(failed.load());
    }
}

}  // namespace
}  // namespace vantu::solve
