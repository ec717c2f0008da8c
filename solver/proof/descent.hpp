// The descent of the bound: proofs at lower and lower targets from one bound to the next.
#pragma once

#include <chrono>
#include <climits>
#include <cstdint>

#include "game/game_state.hpp"
#include "solver/core/control.hpp"
#include "solver/core/packed.hpp"
#include "solver/proof/prove.hpp"
#include "solver/proof/table.hpp"

namespace vantu::solve {

// Proves lower and lower targets, from ten below `from` down to `best` (a score some game
// reaches), fifty points at a time while a proof is cheap beside the time left and ten after.
// Stops when a proof runs out of time (it proves nothing), when one ends after `until`, or
// when the bound is the optimum: a proof at `best` done, or one that found a game above its
// target. The proofs share `table` (or one of the descent's own).
struct Descent {
    std::int32_t bound = INT32_MAX;  // the lowest bound proven
    Packed best{};
    bool optimum = false;
    unsigned proofs = 0;  // the proofs it started, done or not
};
Descent descend(
    const GameState& start, std::int32_t from, std::int32_t best, unsigned threads,
    const Control& control,
    std::chrono::steady_clock::time_point until = std::chrono::steady_clock::time_point::max(),
    ProofTable* table = nullptr);

}  // namespace vantu::solve
