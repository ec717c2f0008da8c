// The search for the best game of a fixed queue: a layered beam over make_move, with merged
// positions, threads, and the proven ceiling that complete layers give.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/game_state.hpp"
#include "solver/packed.hpp"

namespace vantu::solve {

enum class Ranking { Score, Potential, Ceiling };

struct SearchOptions {
    std::size_t width = 0;  // states kept at each step; 0 keeps every one
    bool merge = true;      // one state per board and cursor, the one with the best score
    Ranking ranking = Ranking::Score;
    float weight = 0;  // points per unit of potential or ceiling, for those rankings
    unsigned threads = 1;
};

// What runs now, for whoever watches: the quick game, a beam of some width, a proof at some
// target.
enum class Phase : std::uint8_t { Quick, Beam, Proof };

// What a running search shares with whoever watches it.
struct Telemetry {
    std::atomic<std::int32_t> best{0};
    std::atomic<std::int32_t> bound{INT32_MAX};
    std::atomic<std::uint64_t> states{0};
    // The phase in the top byte and its figure (the width, the target) below, one value so that
    // a watcher never sees the figure of one phase with the name of another.
    std::atomic<std::uint64_t> phase{0};
    // In a review: the position searched now, as the moves played before it, and the moves
    // reviewed (0 outside a review).
    std::atomic<std::uint32_t> position{0};
    std::atomic<std::uint32_t> positions{0};
};

struct Control {
    const std::atomic<bool>* stop = nullptr;
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
    Telemetry* telemetry = nullptr;

    // Asked to stop, or past the deadline.
    bool should_stop() const;
    // What the watcher sees: the best score only ever rises, the bound only ever falls.
    void publish_best(std::int32_t score) const;
    void publish_bound(std::int32_t bound) const;
    void publish_phase(Phase phase, std::uint32_t figure) const;
    // A new position's search: its best and bound start afresh.
    void publish_position(std::uint32_t position, std::uint32_t positions) const;
};

Phase phase_of(std::uint64_t published);
std::uint32_t figure_of(std::uint64_t published);

struct SearchResult {
    Packed best{};             // the best game seen, its moves in best.moves
    std::int32_t bound = 0;    // no game from the start scores more
    bool exact = false;        // every state was kept to the end: best is the optimum
    bool stopped = false;      // cut short by the deadline or the stop flag
    std::uint64_t states = 0;  // states expanded
};

SearchResult search(const GameState& start, const SearchOptions& options, const Control& control);

// The moves of a packed game, first first.
std::vector<Direction> moves_of(const Packed& p);

}  // namespace vantu::solve
