// The placement rule: walk, settle, group, score.
#include "game/rules.hpp"

#include <algorithm>
#include <array>
#include <cstddef>

#include "failure/failure.hpp"

namespace vantu {

namespace {

const Square& square_at(const Board& board, Position p) {
    return board[static_cast<std::size_t>(square_index(p))];
}

// The first square the walk examines, or nullopt when that is already off the board. Worked out
// wide so that a cursor at the edge of the integer range cannot overflow.
std::optional<Position> first_step(const GameState& state, Step step) {
    const std::int64_t row = std::int64_t{state.cursor_row} + step.row;
    const std::int64_t col = std::int64_t{state.cursor_col} + step.col;
    if (row < 0 || row >= board_rows || col < 0 || col >= board_columns) {
        return std::nullopt;
    }
    return Position{static_cast<std::int32_t>(row), static_cast<std::int32_t>(col)};
}

// The empty square the piece settles on, or nullopt when the walk leaves the board first.
std::optional<Position> landing_square(const GameState& state, Direction d) {
    const Step step = step_of(d);
    std::optional<Position> p = first_step(state, step);
    while (p && square_at(state.board, *p).has_value()) {
        p = Position{p->row + step.row, p->col + step.col};
        if (!on_board(*p)) {
            return std::nullopt;
        }
    }
    return p;
}

std::int32_t add_score(std::int32_t score, std::size_t group_size) {
    const std::int64_t gained = group_score(static_cast<std::int64_t>(group_size));
    const std::int64_t total = std::int64_t{score} + gained;
    if (total > INT32_MAX || total < INT32_MIN) {
        throw Overflow();
    }
    return static_cast<std::int32_t>(total);
}

}  // namespace

std::vector<Position> find_group(const Board& board, Position start, Cell cell) {
    // Membership is kept in a flag per square: the same answer as contains_position on the
    // group, without scanning it for every examined square.
    std::array<bool, board_squares> in_group{};
    std::vector<Position> group;
    // Each square enters the group once and pushes at most four neighbours; the start adds one.
    std::array<Position, 4 * board_squares + 1> pending;
    std::size_t depth = 0;

    if (on_board(start)) {
        pending[depth++] = start;
    }
    while (depth > 0) {
        const Position current = pending[--depth];
        const auto index = static_cast<std::size_t>(square_index(current));
        if (board[index] != cell || in_group[index]) {
            continue;
        }
        in_group[index] = true;
        group.push_back(current);
        // Pushed in reverse, so that above comes off first, then right, below and left.
        const std::array<Position, 4> neighbours = {{
            {current.row, current.col - 1},
            {current.row + 1, current.col},
            {current.row, current.col + 1},
            {current.row - 1, current.col},
        }};
        for (const Position n : neighbours) {
            if (on_board(n)) {
                pending[depth++] = n;
            }
        }
    }
    // Members join at the front of the group, so the latest found comes first.
    std::reverse(group.begin(), group.end());
    return group;
}

MoveResult make_move(Direction d, const GameState& state) {
    if (state.queue.empty()) {
        return {state, {}};
    }
    const std::optional<Position> landing = landing_square(state, d);
    if (!landing) {
        return {state, {}};
    }
    const Position p = *landing;
    const Cell piece = state.queue.front();

    MoveResult result{
        GameState{
            .cursor_row = p.row,
            .cursor_col = p.col,
            .score = state.score,
            .queue = std::vector<Cell>(state.queue.begin() + 1, state.queue.end()),
            .board = set_square(state.board, square_index(p), piece),
        },
        {},
    };
    result.highlight = find_group(result.state.board, p, piece);
    result.state.score = add_score(state.score, result.highlight.size());
    return result;
}

}  // namespace vantu
