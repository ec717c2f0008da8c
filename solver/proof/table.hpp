// What finished proofs learnt about positions, kept for the rest of the walk and the next proofs.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "game/game_state.hpp"
#include "solver/core/packed.hpp"

namespace vantu::solve {

// Ceilings on the points still to come from whole positions (board and cursor), learnt by
// walking every game from them, for any number of threads at once.
//
// Why it holds: a position's entry may serve any state on it. The pieces still to come follow from
// how many squares are taken (every placement takes one), so the same board and cursor have the
// same games ahead, whatever the moves and score that led there. The table belongs to one game
// (one queue of pieces, see prepare), and a ceiling, once learnt, holds for every later proof
// of that game at any target; so a descent or a review of a game keeps what earlier proofs
// walked. Keys are whole positions, compared in full: a hash only chooses where to look.
class ProofTable {
  public:
    // 2^size_log2 entries of 64 bytes.
    explicit ProofTable(unsigned size_log2);

    // Makes the table serve proofs from `start`: what it holds stays when `start` belongs to
    // the same game as the positions it learnt from (its queue is what those positions' games
    // had left after as many placements), and is forgotten otherwise.
    void prepare(const GameState& start);

    // The learnt ceiling on the points still to come from the position of `p`, or INT32_MAX.
    std::int32_t ceiling_of(const Packed& p) const { return ceiling_at(p, index_of(p)); }

    // Where the slots of `p`'s position lie: hashed once for the prefetch and the look-up after.
    std::size_t index_of(const Packed& p) const;

    // Asks the memory for the slots at `at` (index_of), ahead of a look-up there.
    void prefetch(std::size_t at) const { __builtin_prefetch(&slots_[at]); }

    // ceiling_of, for `at` = index_of(p).
    std::int32_t ceiling_at(const Packed& p, std::size_t at) const;

    // Learns that no game from the position of `p` earns more than `points` from here on. The
    // walk that learnt it visited `work` states; a busy entry keeps the larger walk.
    void learn(const Packed& p, std::int32_t points, std::uint64_t work);

    std::size_t size() const { return slots_.size(); }

  private:
    struct alignas(64) Slot {
        std::atomic<std::uint32_t> version{0};  // odd while a thread writes the slot
        std::atomic<std::int32_t> points{0};
        std::atomic<std::uint64_t> work{0};  // 0: empty
        std::array<std::atomic<std::uint64_t>, 6> key{};
    };
    using Key = std::array<std::uint64_t, 6>;

    static Key key_of(const Packed& p);
    void clear();

    std::vector<Slot> slots_;
    std::vector<Cell> queue_;  // the longest queue of the game seen
    std::int32_t taken_ = -1;  // squares taken when queue_ was whole; -1: no game yet
};

// The table is slow memory: a position is looked up and learnt only this few placements from
// the proof's start, where walks are long (and where the next position of a review stands).
inline constexpr std::uint8_t table_layers = 10;

// A table sized for proofs from `start`: small for short queues, 64 MB for a whole game (it
// holds only the positions of the first layers of each proof).
unsigned table_size_for(const GameState& start);

}  // namespace vantu::solve
