// The order of searches vantu-solve runs, shared with its benchmark.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <utility>

#include "solver/search.hpp"

namespace vantu::solve {

// Beams grow fourfold from the first width to the last; the last is what memory allows
// (about 100 bytes a state, four children each) beside other work on the machine. Beams
// narrower than the first never reached 1099 and only cost time.
inline constexpr std::size_t first_width = 40'000;
inline constexpr std::size_t last_width = 2'560'000;
// Without a time limit, the proof of the bound descends for this long after the growing beams
// (a proof under way when it ends still finishes); with one, it has all the time to the end.
inline constexpr std::chrono::seconds descent_time{60};

// A growing beam: scores first, ties broken towards the higher ceiling; no merging, which
// finds few repeats among the best states and costs a third of the speed.
inline SearchOptions growing_beam(std::size_t width, unsigned threads) {
    return {.width = width,
            .merge = false,
            .ranking = Ranking::Ceiling,
            .weight = 0.05f,
            .threads = threads};
}

// The orderings the widest beams try in turn, when the descent of the bound leaves time.
inline constexpr std::array<std::pair<Ranking, float>, 4> wide_orders{
    {{Ranking::Ceiling, 0.05f},
     {Ranking::Score, 0},
     {Ranking::Ceiling, 0.2f},
     {Ranking::Potential, 0.05f}}};

}  // namespace vantu::solve
