// Branch and bound over the real game: proving that no game scores more than a target.
#pragma once

#include <chrono>
#include <cstdint>

#include "game/game_state.hpp"
#include "solver/core/control.hpp"
#include "solver/core/packed.hpp"
#include "solver/proof/table.hpp"

namespace vantu::solve {

struct Proof {
    bool done = false;       // every game was followed to its end or to a ceiling at most target
    std::int32_t bound = 0;  // when done: no game from the start scores more
    Packed best{};           // the highest-scoring state seen (a whole game when above target)
    std::uint64_t states = 0;
};

// The parts of the proof that can be switched off, to measure what each gives; every one is
// sound on its own, and a proof has them all.
struct ProofParts {
    bool table = true;     // learnt ceilings of whole positions (ProofTable)
    bool tighten = true;   // a child's ceiling of a kind at most its parent's less what it earned
    bool share = true;     // idle threads take over part of a busy thread's walk to the end
    bool raise = true;     // once a game beats the target, only better ones are followed
    bool next = true;      // what the next piece can earn where it can land caps its kind's part
    bool rest = true;      // a child's part of the kind placed at most its parent's terms after it
    bool apart = true;     // groups far from the others take pieces of their own to join
    bool clusters = true;  // and so do clusters of near groups, far from the other groups
    bool alone = true;     // a next piece that lands alone leaves its kind's later pieces less
    bool pair = true;      // the next two pieces' landings together cap their kinds' terms
};

// Every part off: the plain depth-first walk with the plain ceiling, which the parts are
// measured and tested against.
inline constexpr ProofParts plain_walk{.table = false,
                                       .tighten = false,
                                       .share = false,
                                       .raise = false,
                                       .next = false,
                                       .rest = false,
                                       .apart = false,
                                       .clusters = false,
                                       .alone = false,
                                       .pair = false};

// Follows every game from `start` depth first, dropping a state as soon as its score plus its
// ceiling (future_bound, or what `table` learnt of its position) is at most `target`: every
// game through it scores at most that. The games never dropped are followed to their ends, so
// when the walk is done no game scores more than the larger of `target` and the best end it
// reached; and when some game scores more than `target`, the walk reaches the best of them, so
// the bound is the optimum. `table`, when given, keeps what this proof learns for later ones
// of the same game; without one the proof uses a table of its own.
Proof prove_at_most(const GameState& start, std::int32_t target, unsigned threads,
                    const Control& control, ProofTable* table = nullptr,
                    const ProofParts& parts = {});

}  // namespace vantu::solve
