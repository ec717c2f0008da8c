// The values the whole game shares: board geometry, pieces, squares, positions and the state.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace vantu {

inline constexpr std::int32_t board_columns = 12;
inline constexpr std::int32_t board_rows = 10;
inline constexpr std::int32_t board_squares = board_columns * board_rows;

// The codes are fixed: other parts of the game name directions by number.
enum class Direction : std::uint8_t { Left = 0, Down = 1, Right = 2, Up = 3 };
inline constexpr std::array<Direction, 4> all_directions{Direction::Left, Direction::Down,
                                                         Direction::Right, Direction::Up};

struct Step {
    std::int32_t row;
    std::int32_t col;
};

// Row and column change of one step towards a direction.
constexpr Step step_of(Direction d) {
    switch (d) {
        case Direction::Left:
            return {0, -1};
        case Direction::Down:
            return {1, 0};
        case Direction::Right:
            return {0, 1};
        case Direction::Up:
            return {-1, 0};
    }
    return {0, 0};
}

// One of the four piece kinds, 0 to 3; only ever compared for equality. Cell{2} names kind 2.
enum class Cell : std::uint8_t {};

// An empty square, or one holding exactly one piece.
using Square = std::optional<Cell>;

using Board = std::array<Square, board_squares>;

struct Position {
    std::int32_t row;
    std::int32_t col;
    friend bool operator==(const Position&, const Position&) = default;
};

// The group formed by the last placement; empty after a restart and after a failed move.
using Highlight = std::vector<Position>;

struct GameState {
    std::int32_t cursor_row;
    std::int32_t cursor_col;
    std::int32_t score;
    std::vector<Cell> queue;  // front is placed next
    Board board;              // row-major: index = row * 12 + column
    friend bool operator==(const GameState&, const GameState&) = default;
};

constexpr std::int32_t square_index(Position p) {
    return p.row * board_columns + p.col;
}

constexpr bool on_board(Position p) {
    return p.row >= 0 && p.row < board_rows && p.col >= 0 && p.col < board_columns;
}

Board empty_board();

// A copy of `board` whose square `index` (0..119) holds `cell`.
Board set_square(const Board& board, std::int32_t index, Cell cell);

bool contains_position(const std::vector<Position>& list, Position p);

// The fixed 39 pieces of every game, first placed first.
const std::vector<Cell>& initial_queue();

// A new game: the cursor on the bottom-left square, which already holds a Cell 3.
GameState initial_state();

}  // namespace vantu
