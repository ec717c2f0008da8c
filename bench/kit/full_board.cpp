// A full board with a large highlighted group, for timing the costliest frame.
#include "bench/kit/full_board.hpp"

#include <cstdint>

namespace vantu::bench {

namespace {

// Builds one fixed game position and the highlight list that goes with it. Both take the group
// from in_group, rows 4 to 7 by columns 3 to 8, so they agree on its 24 squares.
bool in_group(std::int32_t row, std::int32_t col) {
    return row >= 4 && row < 8 && col >= 3 && col < 9;
}

}  // namespace

GameState full_board() {
    GameState state = initial_state();
    for (std::int32_t i = 0; i < board_squares; ++i) {
        const std::int32_t row = i / board_columns;
        const std::int32_t col = i % board_columns;
        // Outside the group the value cycles through 0 to 3; row 3, column 3 gives 9 % 4 = 1, the
        // group's own value.
        state.board = set_square(
            state.board, i,
            Cell{static_cast<std::uint8_t>(in_group(row, col) ? 1 : (row + 2 * col) % 4)});
    }
    state.cursor_row = 5;
    state.cursor_col = 4;
    state.score = 12345;
    return state;
}

Highlight full_board_group() {
    Highlight group;
    for (std::int32_t row = 0; row < board_rows; ++row) {
        for (std::int32_t col = 0; col < board_columns; ++col) {
            if (in_group(row, col)) {
                group.push_back(Position{row, col});
            }
        }
    }
    return group;
}

}  // namespace vantu::bench
