// Boards for the solver's tests: squares of random kinds from empty to crowded, and boards
// drawn by hand.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <random>

#include "game/game_state.hpp"
#include "solver/core/packed.hpp"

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

// A board with `filled` squares in a hundred taken, each by kind 0 or 1: so crowded that a
// kind's pieces can be placed on its few empty squares in every order there is.
inline Packed crowded_board(std::mt19937& random, std::uint32_t filled) {
    Packed p = pack(initial_state());
    for (std::int32_t square = 0; square < board_squares; ++square) {
        if (random() % 100 < filled) {
            p.kinds[random() % 2] |= one_bit << square;
        }
    }
    return p;
}

// A kind's squares ('0') and the empty ones ('.') of a board drawn row by row from the top left
// corner; every other square is taken by the other kinds.
struct Drawn {
    Bits mine = 0;
    Bits empty = 0;
};

inline Drawn drawn(std::initializer_list<const char*> rows) {
    Drawn d;
    std::int32_t row = 0;
    for (const char* r : rows) {
        for (std::int32_t col = 0; r[col] != 0; ++col) {
            const Bits at = one_bit << (row * board_columns + col);
            d.mine |= r[col] == '0' ? at : 0;
            d.empty |= r[col] == '.' ? at : 0;
        }
        ++row;
    }
    return d;
}

}  // namespace vantu::solve::boards
