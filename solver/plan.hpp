// The order of searches vantu-solve runs, shared with its benchmark.
#pragma once

#include <array>
#include <cstddef>
#include <utility>

#include "solver/search.hpp"

namespace vantu::solve {

// Beams grow fourfold from the first width to the last; the last is what memory allows
// (about 100 bytes a state, four children each) beside other work on the machine. Beams
// narrower than the first never reached 1099 and only cost time.
inline constexpr std::size_t first_width = 40'000;
inline constexpr std::size_t last_width = 2'560'000;
// States kept whole for the ceiling before that search turns into a beam.
inline constexpr std::size_t ceiling_states = 3'000'000;

// A growing beam: scores first, ties broken towards the higher ceiling; no merging, which
// finds few repeats among the best states and costs a third of the speed.
inline SearchOptions growing_beam(std::size_t width, unsigned threads) {
    return {.width = width,
            .merge = false,
            .ranking = Ranking::Ceiling,
            .weight = 0.05f,
            .threads = threads};
}

// Every state kept while there is room, pruned by the best score found so far.
inline SearchOptions ceiling_search(std::int32_t best, unsigned threads) {
    return {.merge = true,
            .prune = true,
            .prune_at = best,
            .threads = threads,
            .state_cap = ceiling_states};
}

// The orderings the widest beams try in turn, once the ceiling is done.
inline constexpr std::array<std::pair<Ranking, float>, 4> wide_orders{
    {{Ranking::Ceiling, 0.05f},
     {Ranking::Score, 0},
     {Ranking::Ceiling, 0.2f},
     {Ranking::Potential, 0.05f}}};

}  // namespace vantu::solve
