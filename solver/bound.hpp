// Branch and bound over the real game: proving that no game scores more than a target.
#pragma once

#include <chrono>
#include <cstdint>

#include "game/game_state.hpp"
#include "solver/search.hpp"

namespace vantu::solve {

struct Proof {
    bool done = false;       // every game was followed to its end or to a ceiling at most target
    std::int32_t bound = 0;  // when done: no game from the start scores more
    Packed best{};           // the highest-scoring state seen (a whole game when above target)
    std::uint64_t states = 0;
};

// Follows every game from `start` depth first through make_move, dropping a state as soon as
// its score plus its ceiling (future_bound) is at most `target`: every game through it scores
// at most that. The games never dropped are followed to their ends, so when the walk is done no
// game scores more than the larger of `target` and the best end it reached; and when some game
// scores more than `target`, the walk reaches the best of them, so the bound is the optimum.
Proof prove_at_most(const GameState& start, std::int32_t target, unsigned threads,
                    const Control& control);

// Proves lower and lower targets, from ten below `from` down to `best` (a score some game
// reaches), fifty points at a time while a step is cheap beside the time left and ten after.
// Stops when a proof runs out of time (it proves nothing), when one ends after `until`, or
// when the bound is the optimum: a proof at `best` done, or one that found a game above its
// target.
struct Descent {
    std::int32_t bound = INT32_MAX;  // the lowest bound proven
    Packed best{};
    bool optimum = false;
};
Descent descend(
    const GameState& start, std::int32_t from, std::int32_t best, unsigned threads,
    const Control& control,
    std::chrono::steady_clock::time_point until = std::chrono::steady_clock::time_point::max());

}  // namespace vantu::solve
