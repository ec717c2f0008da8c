// The beams: the search for good games of a fixed queue, a layered beam over the placement
// rule, with merged positions, threads, and the proven ceiling that complete layers give.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/game_state.hpp"
#include "solver/core/control.hpp"
#include "solver/core/packed.hpp"

namespace vantu::solve {

// What a beam orders its states by: the score, or the score and a share of the loose ceiling.
enum class Ranking { Score, Ceiling };

struct SearchOptions {
    std::size_t width = 0;  // states kept in each layer; 0 keeps every one
    bool merge = false;     // one state per board and cursor, the one with the best score
    Ranking ranking = Ranking::Score;
    float weight = 0;  // points per point of the loose ceiling, when ranked by it
    unsigned threads = 1;
};

struct SearchResult {
    Packed best{};             // the best game seen, its moves in best.moves
    std::int32_t bound = 0;    // no game from the start scores more
    bool exact = false;        // every state was kept to the end: best is the optimum
    bool stopped = false;      // cut short by the deadline or the stop flag
    std::uint64_t states = 0;  // states expanded
};

SearchResult search(const GameState& start, const SearchOptions& options, const Control& control);

}  // namespace vantu::solve
