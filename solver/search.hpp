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
    float weight = 0;    // points per unit of potential or ceiling, for those rankings
    bool prune = false;  // drop states whose ceiling is at most prune_at
    std::int32_t prune_at = 0;
    unsigned threads = 1;
};

// What a running search shares with whoever watches it.
struct Telemetry {
    std::atomic<std::int32_t> best{0};
    std::atomic<std::int32_t> bound{INT32_MAX};
    std::atomic<std::uint64_t> states{0};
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
};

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
