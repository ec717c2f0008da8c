// Packing game states into bit masks and back.
#include "solver/core/packed.hpp"

#include <bit>
#include <cstddef>

namespace vantu::solve {

namespace {

// Turns a game state into one mask for each cell kind and back, extends a packed state by one
// move, and compares and hashes positions. Squares are numbered row by row, and the cursor uses
// the same numbering, so it serves directly as a bit index.
std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    h ^= h >> 31;
    h *= 0xbf58476d1ce4e5b9ULL;
    return h;
}

}  // namespace

Packed pack(const GameState& state) {
    Packed p{};
    for (std::int32_t i = 0; i < board_squares; ++i) {
        const Square& s = state.board[static_cast<std::size_t>(i)];
        if (s) {
            p.kinds[static_cast<std::size_t>(*s) & 3] |= one_bit << i;
        }
    }
    p.score = state.score;
    p.cursor = static_cast<std::uint8_t>(state.cursor_row * board_columns + state.cursor_col);
    return p;
}

void unpack_into(const Packed& p, GameState& state) {
    // Cleared first, because the loop below writes only occupied squares.
    state.board.fill(Square{});
    for (std::uint8_t k = 0; k < 4; ++k) {
        // `left & (left - 1)` drops the lowest set bit, so each pass handles one piece.
        for (Bits left = p.kinds[k]; left != 0; left &= left - 1) {
            const auto low = static_cast<std::uint64_t>(left);
            // Zeros are counted by 64-bit halves: for bit 70 the low half is 0 and the high half
            // gives 64 + 6.
            const int i = low != 0 ? std::countr_zero(low)
                                   : 64 + std::countr_zero(static_cast<std::uint64_t>(left >> 64));
            state.board[static_cast<std::size_t>(i)] = Cell{k};
        }
    }
    state.cursor_row = p.cursor / board_columns;
    state.cursor_col = p.cursor % board_columns;
    state.score = p.score;
}

Packed after_placement(const Packed& before, Direction d, const GameState& after) {
    Packed p = before;
    // The third placement, with `placed` at 2, goes to bits 4 and 5; the shift must use the count
    // before it is raised.
    p.moves |= Bits{static_cast<std::uint8_t>(d)} << (2 * before.placed);
    p.placed = static_cast<std::uint8_t>(before.placed + 1);
    p.cursor = static_cast<std::uint8_t>(after.cursor_row * board_columns + after.cursor_col);
    const Square& s = after.board[p.cursor];
    // The cursor's square must be filled in `after`, as its cell is read without a check.
    p.kinds[static_cast<std::size_t>(*s) & 3] |= one_bit << p.cursor;
    p.score = after.score;
    return p;
}

bool same_position(const Packed& a, const Packed& b) {
    return a.kinds == b.kinds && a.cursor == b.cursor;
}

std::uint64_t position_hash(const Packed& p) {
    // Mixes in just what same_position compares, so equal positions hash alike whatever their
    // scores or moves.
    std::uint64_t h = p.cursor;
    for (const Bits k : p.kinds) {
        h = mix(h, static_cast<std::uint64_t>(k));
        h = mix(h, static_cast<std::uint64_t>(k >> 64));
    }
    return h;
}

Direction move_at(const Packed& p, int i) {
    return Direction{static_cast<std::uint8_t>((p.moves >> (2 * i)) & 3)};
}

std::vector<Direction> moves_of(const Packed& p) {
    std::vector<Direction> moves;
    for (int i = 0; i < p.placed; ++i) {
        moves.push_back(move_at(p, i));
    }
    return moves;
}

}  // namespace vantu::solve
