// The board operations and the starting position of every game.
#include "game/game_state.hpp"

#include <algorithm>

#include "failure/failure.hpp"

namespace vantu {

Board empty_board() {
    return Board{};
}

Board set_square(const Board& board, std::int32_t index, Cell cell) {
    // A bad index is a fault of the caller; refuse it rather than write past the board.
    if (index < 0 || index >= board_squares) {
        throw Subscript();
    }
    Board changed = board;
    changed[static_cast<std::size_t>(index)] = cell;
    return changed;
}

bool contains_position(const std::vector<Position>& list, Position p) {
    return std::find(list.begin(), list.end(), p) != list.end();
}

const std::vector<Cell>& initial_queue() {
    static const std::vector<Cell> queue = [] {
        constexpr std::uint8_t kinds[] = {1, 2, 0, 3, 2, 1, 0, 3, 1, 1, 2, 1, 2,
                                          0, 3, 1, 3, 2, 0, 3, 1, 0, 2, 3, 2, 0,
                                          0, 3, 2, 1, 0, 0, 3, 1, 2, 3, 1, 2, 0};
        std::vector<Cell> cells;
        cells.reserve(std::size(kinds));
        for (std::uint8_t kind : kinds) {
            cells.push_back(Cell{kind});
        }
        return cells;
    }();
    return queue;
}

GameState initial_state() {
    constexpr Position start{board_rows - 1, 0};
    return GameState{
        .cursor_row = start.row,
        .cursor_col = start.col,
        .score = 0,
        .queue = initial_queue(),
        .board = set_square(empty_board(), square_index(start), Cell{3}),
    };
}

}  // namespace vantu
