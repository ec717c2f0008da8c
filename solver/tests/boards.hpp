// Boards for the solver's tests: squares of random kinds, from empty to crowded.
#pragma once

#include <cstdint>
#include <random>

#include "game/game_state.hpp"
#include "solver/packed.hpp"

namespace vantu::solve::boards {

// A board `fill` eighths full (0 to 7) of squares of the four kinds, and a random cursor.
inline Packed random_board(std::mt19937& random, std::uint32_t fill) {
    Packed p = pack(initial_state());
    for (std::int32_t square = 0; square < board_squares; ++square) {
        if (random() % 8 < fill) {
            p.kinds[random() % 4] |= one_bit << square;
        }
    }
    p.cursor = static_cast<std::uint8_t>(random() % board_squares);
    return p;
}

}  // namespace vantu::solve::boards
