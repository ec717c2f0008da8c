// A walk over the empty squares, one square further with each piece: what the ceiling does
// most often.
#pragma once

#include <cstdint>

#include "game/game_state.hpp"
#include "solver/core/packed.hpp"

namespace vantu::solve {

// The empty squares in two 64-bit halves, as a step beside squares reads them: the compiler
// keeps these in registers where it spills 128-bit values. A step right or left that would wrap
// round a row's end lands on no empty square.
struct EmptySquares {
    std::uint64_t low;  // the empty squares
    std::uint64_t high;
    std::uint64_t right_low;  // the empty squares a step right may reach
    std::uint64_t right_high;
    std::uint64_t left_low;
    std::uint64_t left_high;

    explicit EmptySquares(Bits empty)
        : low(static_cast<std::uint64_t>(empty)),
          high(static_cast<std::uint64_t>(empty >> 64)),
          right_low(static_cast<std::uint64_t>(empty & ~first_column)),
          right_high(static_cast<std::uint64_t>((empty & ~first_column) >> 64)),
          left_low(static_cast<std::uint64_t>(empty & ~last_column)),
          left_high(static_cast<std::uint64_t>((empty & ~last_column) >> 64)) {}

    // The empty squares beside `squares`.
    Bits beside(Bits squares) const {
        constexpr int row = board_columns;
        const auto lo = static_cast<std::uint64_t>(squares);
        const auto hi = static_cast<std::uint64_t>(squares >> 64);
        const std::uint64_t out_low =
            (((lo << 1) & right_low) | (((lo >> 1) | (hi << 63)) & left_low) |
             (((lo << row) | (lo >> row) | (hi << (64 - row))) & low));
        const std::uint64_t out_high =
            ((((hi << 1) | (lo >> 63)) & right_high) | ((hi >> 1) & left_high) |
             (((hi << row) | (lo >> (64 - row)) | (hi >> row)) & high));
        return (Bits{out_high} << 64) | out_low;
    }
};

// A walk over the empty squares from `start`, the empty squares one piece covers, one square
// further with each piece, until it meets `goal`: the pieces that took (0 when it does not within
// `pieces`, or runs out of squares first), and the squares it covered by then (one step beyond
// the last piece's when it ran out of pieces, nothing when there were none).
struct Walked {
    std::int32_t pieces;
    Bits covered;
};

inline Walked walk_until(Bits start, Bits goal, const EmptySquares& squares, std::int32_t pieces) {
    Bits reached = start;
    for (std::int32_t piece = 1; piece <= pieces; ++piece) {
        if ((reached & goal) != 0) {
            return {piece, reached};
        }
        const Bits grown = reached | squares.beside(reached);
        if (grown == reached || piece == pieces) {
            return {0, grown};
        }
        reached = grown;
    }
    return {0, 0};
}

}  // namespace vantu::solve
