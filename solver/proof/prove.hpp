// Branch and bound over the real game: proving that no game scores more than a target, with
// the rules of proof/rules.hpp.
#pragma once

#include <cstdint>

#include "game/game_state.hpp"
#include "solver/core/control.hpp"
#include "solver/core/packed.hpp"
#include "solver/proof/rules.hpp"
#include "solver/proof/table.hpp"

namespace vantu::solve {

struct Proof {
    bool done = false;       // every game was followed to its end or to a ceiling at most target
    std::int32_t bound = 0;  // when done: no game from the start scores more
    Packed best{};           // the highest-scoring state seen (a whole game when above target)
    std::uint64_t states = 0;
};

// Follows every game from `start` depth first, dropping a state as soon as its score plus its
// ceiling (future_bound, or what `table` learnt of its position) is at most `target`: every
// game through it scores at most that. The games never dropped are followed to their ends, so
// when the walk is done no game scores more than the larger of `target` and the best end it
// reached; and when some game scores more than `target`, the walk reaches the best of them, so
// the bound is the optimum. `table`, when given, keeps what this proof learns for later ones
// of the same game; without one the proof uses a table of its own.
Proof prove_at_most(const GameState& start, std::int32_t target, unsigned threads,
                    const Control& control, ProofTable* table = nullptr, const Rules& rules = {});

}  // namespace vantu::solve
