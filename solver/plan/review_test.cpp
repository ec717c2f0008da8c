// review of played games, against every game followed to its end with make_move.
#include "solver/plan/review.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "game/rules.hpp"
#include "solver/plan/solve.hpp"
#include "solver/testkit/oracle.hpp"
#include "solver/testkit/positions.hpp"

namespace vantu::solve {
namespace {

using namespace positions;
using oracle::exhaustive_best;
using oracle::shortened;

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

// The figures a page knows of each position of a review, from searches of its own: review_of
// must give every figure review gives, and true figures from whatever is known.
std::vector<Reach> known_figures(const Case& c, const SolvePlan& plan) {
    std::vector<Reach> reach;
    const std::vector<GameState> positions = review_positions(c.start, c.moves);
    EXPECT_EQ(positions.size(), c.moves.size() + 1);
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const bool idle =
            i < c.moves.size() && positions[i + 1].queue.size() == positions[i].queue.size();
        // What stands for a position a move left as it was is never read.
        reach.push_back(idle ? Reach{-1, -1, {}, true} : best_reachable(positions[i], plan, {}));
    }
    return reach;
}

TEST(Review, FromFiguresFoundElsewhereItIsTheReviewsOwn) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const Review searched = review(c.start, c.moves, {.threads = 2}, {});
        const Review given = review_of(c.start, c.moves, known_figures(c, {.threads = 1}));
        expect_true_review(c, given, true);
        EXPECT_EQ(given.positions, searched.positions);
        EXPECT_EQ(given.proven, given.positions);
        EXPECT_FALSE(given.out_of_memory);
        EXPECT_EQ(given.score, searched.score);
        EXPECT_EQ(given.best.low, searched.best.low);
        for (std::size_t i = 0; i < c.moves.size(); ++i) {
            SCOPED_TRACE("move " + std::to_string(i + 1));
            const MoveReview& g = given.moves[i];
            const MoveReview& s = searched.moves[i];
            EXPECT_EQ(g.before.low, s.before.low);
            EXPECT_EQ(g.after.high, s.after.high);
            EXPECT_EQ(g.lost_low, s.lost_low);
            EXPECT_EQ(g.lost_high, s.lost_high);
            EXPECT_EQ(g.better.has_value(), s.better.has_value());
        }
    }
}

TEST(Review, FromFiguresNotSearchedItIsTrueAndHoldsThePlayedLine) {
    SolvePlan quick;
    quick.search = false;
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const Review r = review_of(c.start, c.moves, known_figures(c, quick));
        expect_true_review(c, r, false);
        // The played game is a game from every position it passed through.
        for (const MoveReview& m : r.moves) {
            EXPECT_GE(m.before.low, r.score);
            EXPECT_GE(m.after.low, r.score);
        }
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
}  // namespace
}  // namespace vantu::solve
