// Placing a piece on packed states with bit operations only.
#include "solver/step.hpp"

#include <array>
#include <bit>
#include <cstddef>

namespace vantu::solve {

namespace {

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

constexpr Lines lines = make_lines();

std::int32_t lowest_square(Bits b) {
    const auto low = static_cast<std::uint64_t>(b);
    return low != 0 ? std::countr_zero(low)
                    : 64 + std::countr_zero(static_cast<std::uint64_t>(b >> 64));
}

std::int32_t highest_square(Bits b) {
    const auto high = static_cast<std::uint64_t>(b >> 64);
    return high != 0 ? 127 - std::countl_zero(high)
                     : 63 - std::countl_zero(static_cast<std::uint64_t>(b));
}

}  // namespace

std::int32_t landing_square(Bits taken, std::uint8_t cursor, Direction d) {
    const Bits free = lines.from[cursor][static_cast<std::size_t>(d)] & ~taken;
    if (free == 0) {
        return -1;
    }
    const bool towards_higher = d == Direction::Right || d == Direction::Down;
    return towards_higher ? lowest_square(free) : highest_square(free);
}

Bits group_of(Bits mine, std::int32_t square) {
    Bits group = one_bit << square;
    for (;;) {
        const Bits grown = (group | neighbours(group)) & mine;
        if (grown == group) {
            return group;
        }
        group = grown;
    }
}

void place_on(const Packed& before, Direction d, Cell piece, std::int32_t square,
              std::int32_t group_size, Packed& after) {
    const auto kind = static_cast<std::size_t>(piece) & 3;
    after = before;
    after.kinds[kind] |= one_bit << square;
    after.cursor = static_cast<std::uint8_t>(square);
    after.moves |= Bits{static_cast<std::uint8_t>(d)} << (2 * before.placed);
    after.placed = static_cast<std::uint8_t>(before.placed + 1);
    after.score = before.score + 10 * group_size - 9;
}

bool place(const Packed& before, Direction d, Cell piece, Packed& after) {
    const std::int32_t square = landing_square(occupied(before), before.cursor, d);
    if (square < 0) {
        return false;
    }
    const auto kind = static_cast<std::size_t>(piece) & 3;
    const Bits group = group_of(before.kinds[kind] | one_bit << square, square);
    place_on(before, d, piece, square, popcount(group), after);
    return true;
}

}  // namespace vantu::solve
