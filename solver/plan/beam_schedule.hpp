// The beams vantu-solve runs, their widths and orderings, shared with its benchmark.
#pragma once

#include <array>
#include <cstddef>
#include <utility>

#include "solver/search/beam.hpp"

namespace vantu::solve {

// Beams grow fourfold from the first width to the last; the last is what memory allows
// (about 100 bytes a state, four children each) beside other work on the machine. The first
// is the narrowest that finds the best game.
inline constexpr std::size_t first_width = 40'000;
inline constexpr std::size_t last_width = 2'560'000;

// A growing beam: scores first, ties broken towards the higher ceiling; no merging, which
// finds few repeats among the best states and slows the beam.
inline SearchOptions growing_beam(std::size_t width, unsigned threads) {
    return {.width = width, .ranking = Ranking::Ceiling, .weight = 0.05f, .threads = threads};
}

// The orderings the widest beams try in turn, when the descent of the bound leaves time.
inline constexpr std::array<std::pair<Ranking, float>, 3> wide_orders{
    {{Ranking::Ceiling, 0.05f}, {Ranking::Score, 0}, {Ranking::Ceiling, 0.2f}}};

}  // namespace vantu::solve
