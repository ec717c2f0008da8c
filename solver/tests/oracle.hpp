// What the solver's tests hold its answers against: the real rules alone, every game followed
// to its end with make_move, on queues short enough for that.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "game/game_state.hpp"
#include "game/rules.hpp"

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

}  // namespace vantu::solve::oracle
