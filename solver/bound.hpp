// Branch and bound over the real game: proving that no game scores more than a target.
#pragma once

#include <chrono>
#include <cstdint>

#include "game/game_state.hpp"
#include "solver/search.hpp"
#include "solver/table.hpp"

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

// Proves lower and lower targets, from ten below `from` down to `best` (a score some game
// reaches), fifty points at a time while a step is cheap beside the time left and ten after.
// Stops when a proof runs out of time (it proves nothing), when one ends after `until`, or
// when the bound is the optimum: a proof at `best` done, or one that found a game above its
// target. The proofs share `table` (or one of the descent's own).
struct Descent {
    std::int32_t bound = INT32_MAX;  // the lowest bound proven
    Packed best{};
    bool optimum = false;
};
Descent descend(
    const GameState& start, std::int32_t from, std::int32_t best, unsigned threads,
    const Control& control,
    std::chrono::steady_clock::time_point until = std::chrono::steady_clock::time_point::max(),
    ProofTable* table = nullptr);

// A table sized for proofs from `start`: small for short queues, 64 MB for a whole game (it
// holds only the positions of the first layers of each proof).
unsigned table_size_for(const GameState& start);

}  // namespace vantu::solve
