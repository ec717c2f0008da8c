// A played game, move by move: what each move earned, the best final score still reachable
// before and after it, and where a move gave points away, the move that keeps them.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "game/game_state.hpp"
#include "solver/core/packed.hpp"
#include "solver/plan/solve.hpp"
#include "solver/search/beam.hpp"

namespace vantu::solve {

// The best final score reachable from a position: some game reaches `low` (that is `game`),
// and it is proven that none ends above `high`. Proven when the two meet.
struct Reach {
    std::int32_t low = 0;
    std::int32_t high = 0;
    Packed game{};  // its moves from the position
    bool out_of_memory = false;

    bool proven() const { return low == high; }
    // The first move of `game`; none when no piece can be placed.
    std::optional<Direction> move() const;
};

// What the review asks about every position, the one place where it searches.
Reach best_reachable(const GameState& position, const SolvePlan& plan, const Control& control);

// The time one position may take when `left` positions, this one among them, are still to be
// searched by `end`: an even share of what is left. The review goes from the last position to
// the first, so the time that the quick late positions leave goes to the hard early ones.
std::chrono::steady_clock::time_point position_deadline(std::chrono::steady_clock::time_point now,
                                                        std::chrono::steady_clock::time_point end,
                                                        std::size_t left);

struct MoveReview {
    Direction key;
    bool placed = false;  // a move that places nothing leaves the position as it was
    std::int32_t points = 0;
    Reach before;
    Reach after;
    // Points the move gave away (the best before it less the best after it), at least and at
    // most.
    std::int32_t lost_low = 0;
    std::int32_t lost_high = 0;
    // Where the best game known before the move beats every game known after it: its first
    // move, which reaches before.low.
    std::optional<Direction> better;
};

struct Review {
    std::vector<MoveReview> moves;
    std::int32_t score = 0;  // after the moves given
    Reach best;              // from the start
    std::size_t positions = 0;
    std::size_t proven = 0;  // positions whose best is proven
    bool out_of_memory = false;
};

// The positions a review of `moves` from `start` stands on: before each move and after the last.
std::vector<GameState> review_positions(const GameState& start,
                                        const std::vector<Direction>& moves);

// The review of `moves` from what is known of each of its positions (`reach`, one for each of
// review_positions, in that order; a position a move left as it was takes the figures of the
// one after it): what review gives when its searches found these. Figures of neighbouring
// positions hold each other in: a move's game before it is at least the one after it, and the
// best after it is at most the best before it.
Review review_of(const GameState& start, const std::vector<Direction>& moves,
                 std::vector<Reach> reach);

// Reviews `moves` played from `start` (every move must come before the last piece is placed).
// The control's deadline caps the whole review; each position then gets its share of the time.
// Its figures are review_of those its searches found.
Review review(const GameState& start, const std::vector<Direction>& moves, const SolvePlan& plan,
              const Control& control);

}  // namespace vantu::solve
