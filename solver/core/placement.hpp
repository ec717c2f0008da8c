// The placement rule on packed states, without allocating: what the proof walks with.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "game/game_state.hpp"
#include "game/rules.hpp"
#include "solver/core/packed.hpp"

namespace vantu::solve {

namespace placement_detail {

// The squares on the line from each square towards each direction, nearest first in bit order
// for Right and Down (higher squares), last for Left and Up (lower squares).
struct Lines {
    std::array<std::array<Bits, 4>, board_squares> from{};
};

constexpr Lines make_lines() {
    Lines lines;
    for (std::int32_t square = 0; square < board_squares; ++square) {
        for (const Direction d : all_directions) {
            const Step step = step_of(d);
            Position p{square / board_columns + step.row, square % board_columns + step.col};
            Bits line = 0;
            for (; on_board(p); p = Position{p.row + step.row, p.col + step.col}) {
                line |= one_bit << square_index(p);
            }
            lines.from[static_cast<std::size_t>(square)][static_cast<std::size_t>(d)] = line;
        }
    }
    return lines;
}

inline constexpr Lines lines = make_lines();

inline std::int32_t lowest_square(Bits b) {
    const auto low = static_cast<std::uint64_t>(b);
    return low != 0 ? std::countr_zero(low)
                    : 64 + std::countr_zero(static_cast<std::uint64_t>(b >> 64));
}

inline std::int32_t highest_square(Bits b) {
    const auto high = static_cast<std::uint64_t>(b >> 64);
    return high != 0 ? 127 - std::countl_zero(high)
                     : 63 - std::countl_zero(static_cast<std::uint64_t>(b));
}

}  // namespace placement_detail

// The square a piece sent from `cursor` towards `d` settles on over the squares `taken`, or -1
// when the walk leaves the board first: the nearest empty square on the line from the cursor,
// since the piece passes over occupied squares and stops on the first free one. Inline: the
// proof asks five times at every placement.
inline std::int32_t landing_square(Bits taken, std::uint8_t cursor, Direction d) {
    const Bits free = placement_detail::lines.from[cursor][static_cast<std::size_t>(d)] & ~taken;
    if (free == 0) {
        return -1;
    }
    const bool towards_higher = d == Direction::Right || d == Direction::Down;
    return towards_higher ? placement_detail::lowest_square(free)
                          : placement_detail::highest_square(free);
}

// Squares of `mine` connected to `square` through squares of `mine`, `square` included.
Bits group_of(Bits mine, std::int32_t square);

// The packed state after sending `piece` from `before` towards `d`, with the move recorded as
// after_placement records it; false when the move places nothing. It gives what make_move
// gives (the tests compare the two move by move), for states a game reaches, where scores are
// far from overflowing.
bool place(const Packed& before, Direction d, Cell piece, Packed& after);

// The same for a move `d` known to land on `square`, where the piece forms a group of
// `group_size` squares: for whoever knows the groups beside the square already. Inline: the
// proof places every child with it.
inline void place_on(const Packed& before, Direction d, Cell piece, std::int32_t square,
                     std::int32_t group_size, Packed& after) {
    const auto kind = static_cast<std::size_t>(piece) & 3;
    after = before;
    after.kinds[kind] |= square_bit[static_cast<std::size_t>(square)];
    after.cursor = static_cast<std::uint8_t>(square);
    after.moves |= Bits{static_cast<std::uint8_t>(d)} << (2 * before.placed);
    after.placed = static_cast<std::uint8_t>(before.placed + 1);
    after.score = before.score + group_score(group_size);
}

}  // namespace vantu::solve
