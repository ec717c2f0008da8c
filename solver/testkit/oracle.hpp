// What the solver's tests hold its answers against: the real rules alone, every game followed
// to its end with make_move, on queues short enough for that; and every placing of one kind's
// pieces on the empty squares of a packed board.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "game/game_state.hpp"
#include "game/rules.hpp"
#include "solver/ceiling/future.hpp"
#include "solver/core/packed.hpp"
#include "solver/core/placement.hpp"
#include "solver/search/beam.hpp"

namespace vantu::solve::oracle {

// The game's start with only its first `pieces` pieces to place.
inline GameState shortened(std::size_t pieces) {
    GameState s = initial_state();
    s.queue.resize(pieces);
    return s;
}

// The best final score from `s`.
inline std::int32_t exhaustive_best(const GameState& s) {
    std::int32_t best = s.score;
    for (const Direction d : all_directions) {
        const MoveResult r = make_move(d, s);
        if (r.state.queue.size() != s.queue.size()) {
            best = std::max(best, exhaustive_best(r.state));
        }
    }
    return best;
}

// Every game, move by move, with nothing but make_move. On the way it checks at every state
// that the ceiling is at least what the state's best game earns, and that the packed placement
// after a placement agrees with packing the new state whole.
struct CheckedExhaustive {
    std::size_t states = 0;
    std::size_t ceiling_failures = 0;
    std::size_t packing_failures = 0;

    std::int32_t best_from(const GameState& s, const Packed& packed) {
        ++states;
        std::int32_t best = s.score;
        for (const Direction d : all_directions) {
            const MoveResult r = make_move(d, s);
            if (r.state.queue.size() == s.queue.size()) {
                continue;
            }
            const Packed next = after_placement(packed, d, r.state);
            const Packed whole = pack(r.state);
            if (!same_position(next, whole) || next.score != whole.score) {
                ++packing_failures;
            }
            best = std::max(best, best_from(r.state, next));
        }
        const std::int32_t ceiling = s.score + future_bound(packed, s.queue);
        if (ceiling < best) {
            ++ceiling_failures;
        }
        return best;
    }
};

// The most that `pieces` pieces of one kind earn when each may go on any empty square: every
// way of placing them, in turn.
inline std::int32_t best_anywhere(Bits mine, Bits empty, std::int32_t pieces) {
    if (pieces == 0) {
        return 0;
    }
    std::int32_t best = 0;
    for (std::int32_t square = 0; square < board_squares; ++square) {
        const Bits at = one_bit << square;
        if ((empty & at) == 0) {
            continue;
        }
        const std::int32_t n = popcount(group_of(mine | at, square));
        best = std::max(best, group_score(n) + best_anywhere(mine | at, empty & ~at, pieces - 1));
    }
    return best;
}

// The best that placing `queue` from `p` earns, every way there is, with the packed placement
// (which the tests hold against make_move move by move): quick enough for a few pieces on
// hundreds of thousands of boards.
inline std::int32_t packed_best(const Packed& p, std::span<const Cell> queue) {
    if (queue.empty()) {
        return 0;
    }
    std::int32_t best = 0;
    for (const Direction d : all_directions) {
        Packed next{};
        if (place(p, d, queue.front(), next)) {
            best = std::max(best, next.score - p.score + packed_best(next, queue.subspan(1)));
        }
    }
    return best;
}

// The score of a good game from `start`, too long a queue for the exhaustive search: what a
// narrow merged beam finds.
inline std::int32_t good_score(const GameState& start) {
    return search(start, {.width = 2000, .merge = true, .threads = 4}, {}).best.score;
}

}  // namespace vantu::solve::oracle
