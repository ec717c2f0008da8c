// The best game from any position: the order of searches that the program, its review of a
// played game and the benchmark all run.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/game_state.hpp"
#include "solver/core/packed.hpp"
#include "solver/proof/table.hpp"
#include "solver/search/beam.hpp"

namespace vantu::solve {

// What the slices of one position's search have done so far, kept by whoever cuts it into
// slices and handed to each one.
struct SliceProgress {
    std::int32_t held = -1;          // the score the proofs aim at
    std::uint64_t proof_states = 0;  // the states the proofs at it have walked
    bool beam_ran = false;           // the beam after them has looked for a better game
};

struct SolvePlan {
    unsigned threads = 1;
    // 0: the growing beams, the descent of the bound and the widest beams; otherwise one beam
    // of this width.
    std::size_t width = 0;
    // false: the quick game alone, no search.
    bool search = true;
    // Without a deadline the proof at the best score after the beams has this long, and then
    // the descent of the bound as long (a proof under way when it ends still finishes); with
    // one, the descent has all the time to the deadline.
    std::chrono::steady_clock::duration descent = std::chrono::seconds(60);
    // A game from the position known beforehand (a review's played line): the search starts
    // from it, so that a proof can aim straight at its score.
    std::vector<Direction> known{};
    // What earlier proofs of the same game learnt, kept for this one and the next (a review's
    // positions share one); without it the proofs use a table of their own.
    ProofTable* table = nullptr;
    // The states the first proof at the score held may walk before beams look for a better
    // game (UINT64_MAX: as many as it takes): more than it needs from ten moves into a game on,
    // a few percent of the proof from the start, where it cannot finish. States, not seconds:
    // the searches run are the same on any machine, however busy.
    std::uint64_t first_proof_states = 10'000'000;
    // The first proof is tried only where at most this many pieces are still to come. From the
    // first six moves of a game (34 pieces or more) none of the proofs at the score a quick game
    // held finished in those states, along the five games of positions_bench: from there the
    // beams go first, and the first proof is the one at the best score they find.
    std::size_t first_proof_pieces = 33;
    // One slice of a longer search that keeps its table and hands each slice the best game
    // found so far as `known` (the page's coach, whose one thread must answer between slices);
    // null: the whole search. The game known stands for the quick game's beam, and the proof at
    // its score has the slice's time, slice after slice, until it has walked the states the
    // whole search would give it (none where it tries no first proof); then the next slice runs
    // the beam the whole search would run, to its end whatever the deadline, since a beam cut
    // short is work lost, where a proof's finished walks stay in the table for the next slice.
    SliceProgress* slices = nullptr;
};

struct Solution {
    // A whole game from the position: its moves are those from there on (none when nothing can
    // be placed), its score the final score.
    Packed best{};
    std::int32_t bound = 0;  // proven: no game through the position ends above this
    std::string found_by;    // "quick game", "beam of width 40000", "depth-first proof"...
    double found_after = 0;  // seconds into the solve
    // A search ran out of memory; best and bound are what the searches before it gave.
    bool out_of_memory = false;
    // The searches the solve ran, in order, finished or cut short: "quick game", "proof at
    // 1099", "beam of width 40000", "descent step".
    std::vector<std::string> searches{};

    bool proven() const { return bound == best.score; }
};

// A quick game is in hand before any search starts (and whatever the control says), so the
// answer is always a whole game; the searches then improve it and lower the bound until the
// bound is the best score, the control stops them or the plan ends. Only the quick game can
// fail (std::bad_alloc); later failures of memory end the searches and are told in the result.
Solution solve(const GameState& position, const SolvePlan& plan, const Control& control);

// `moves` played from `position` and then on until no move places a piece, each further piece
// where it earns most at once: a whole game, its moves from `position`. A move that places
// nothing is left out.
Packed whole_game(const GameState& position, const std::vector<Direction>& moves);

// The same game written as a GameState's moves, from a starting state: first the given moves.
std::vector<Direction> joined(const std::vector<Direction>& given, const Packed& rest);

}  // namespace vantu::solve
