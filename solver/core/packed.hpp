// A game state packed into bit masks, small enough to hold millions of them during a search.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <vector>

#include "game/game_state.hpp"

namespace vantu::solve {

__extension__ typedef unsigned __int128 Bits;

inline constexpr Bits one_bit = 1;
inline constexpr Bits all_squares = (one_bit << board_squares) - 1;

// Bit i of kinds[k] is set when square i holds Cell k. The moves are the placements that led
// here, two bits each (the Direction's code), the first placement in the lowest bits.
struct Packed {
    std::array<Bits, 4> kinds;
    Bits moves;
    std::int32_t score;
    float rank;  // what the beam orders by; set by the search
    std::uint8_t cursor;
    std::uint8_t placed;

    friend bool operator==(const Packed&, const Packed&) = default;
};

inline Bits occupied(const Packed& p) {
    return p.kinds[0] | p.kinds[1] | p.kinds[2] | p.kinds[3];
}

constexpr Bits column_mask(std::int32_t col) {
    Bits m = 0;
    for (std::int32_t row = 0; row < board_rows; ++row) {
        m |= one_bit << (row * board_columns + col);
    }
    return m;
}

inline constexpr Bits first_column = column_mask(0);
inline constexpr Bits last_column = column_mask(board_columns - 1);

// The squares next to `squares` (up, down, left, right) that lie on the board.
constexpr Bits neighbours(Bits squares) {
    // A step right from the last column would wrap to the next row's first: masked out.
    const Bits right = (squares << 1) & ~first_column;
    const Bits left = (squares >> 1) & ~last_column;
    return (right | left | (squares << board_columns) | (squares >> board_columns)) & all_squares;
}

// Each square's own bit, looked up: shifting a 128-bit value by a count known only at run time
// takes a branch or two, and the proof does it at every placement.
inline constexpr std::array<Bits, board_squares> square_bit = [] {
    std::array<Bits, board_squares> out{};
    for (std::int32_t square = 0; square < board_squares; ++square) {
        out[static_cast<std::size_t>(square)] = one_bit << square;
    }
    return out;
}();

// The squares next to each square, looked up: the proof asks at every placement.
inline constexpr std::array<Bits, board_squares> square_neighbours = [] {
    std::array<Bits, board_squares> out{};
    for (std::int32_t square = 0; square < board_squares; ++square) {
        out[static_cast<std::size_t>(square)] = neighbours(one_bit << square);
    }
    return out;
}();

// Counted in the register (the proof counts a group at every state): the build targets every
// x86-64, so std::popcount calls a library routine for it.
inline int popcount(Bits b) {
    const auto count = [](std::uint64_t x) {
        x -= (x >> 1) & 0x5555555555555555ULL;
        x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
        x = (x + (x >> 4)) & 0x0f0f0f0f0f0f0f0fULL;
        return static_cast<int>((x * 0x0101010101010101ULL) >> 56);
    };
    return count(static_cast<std::uint64_t>(b)) + count(static_cast<std::uint64_t>(b >> 64));
}

// The board, cursor and score of `state`; the moves are left empty.
Packed pack(const GameState& state);

// Writes the board, cursor and score of `p` into `state`, leaving its queue as it is.
void unpack_into(const Packed& p, GameState& state);

// The packed state after a placement from `before`, by the move `d`, that led to `after`, with
// the move recorded. A placement changes one square, the one the cursor moves to (make_move
// builds the new board with one set_square there), so only that square is read; the tests
// compare this with pack(after) move by move.
Packed after_placement(const Packed& before, Direction d, const GameState& after);

// The same board and cursor: the same future, whatever the scores.
bool same_position(const Packed& a, const Packed& b);
std::uint64_t position_hash(const Packed& p);

Direction move_at(const Packed& p, int i);

// The moves of a packed game, first first.
std::vector<Direction> moves_of(const Packed& p);

}  // namespace vantu::solve
