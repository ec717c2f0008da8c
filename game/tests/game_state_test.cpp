// The starting position and the shared board operations.
#include "game/game_state.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "failure/failure.hpp"

namespace vantu {
namespace {

std::int32_t occupied(const Board& board) {
    return static_cast<std::int32_t>(
        std::count_if(board.begin(), board.end(), [](const Square& s) { return s.has_value(); }));
}

TEST(InitialState, CursorOnTheBottomLeftPieceAndNothingElse) {
    const GameState s = initial_state();
    EXPECT_EQ(s.cursor_row, 9);
    EXPECT_EQ(s.cursor_col, 0);
    EXPECT_EQ(s.score, 0);
    EXPECT_EQ(s.board[108], Square{Cell{3}});
    EXPECT_EQ(occupied(s.board), 1);
}

TEST(InitialState, QueueIsTheFixedThirtyNinePieces) {
    const std::vector<Cell>& queue = initial_state().queue;
    ASSERT_EQ(queue.size(), 39U);
    EXPECT_EQ(queue.front(), Cell{1});
    EXPECT_EQ(queue.back(), Cell{0});
    // Ten each of kinds 0 to 2 and nine of kind 3: with the starting piece, ten of every kind.
    std::array<int, 4> counts{};
    for (Cell c : queue) {
        ASSERT_LT(static_cast<int>(c), 4);
        ++counts[static_cast<std::size_t>(c)];
    }
    EXPECT_EQ(counts, (std::array<int, 4>{10, 10, 10, 9}));
    EXPECT_EQ(queue, initial_queue());
}

TEST(SetSquare, ChangesOnlyTheCopy) {
    const Board before = initial_state().board;
    const Board after = set_square(before, 5, Cell{2});
    EXPECT_EQ(before, initial_state().board);
    EXPECT_EQ(after[5], Square{Cell{2}});
    EXPECT_EQ(occupied(after), 2);
    // Overwriting keeps one piece on the square.
    const Board again = set_square(after, 5, Cell{0});
    EXPECT_EQ(again[5], Square{Cell{0}});
    EXPECT_EQ(occupied(again), 2);
}

TEST(SetSquare, RefusesIndicesOffTheBoard) {
    const Board board = empty_board();
    for (std::int32_t index : {-1, 120, 1000}) {
        EXPECT_THROW(set_square(board, index, Cell{1}), Subscript) << index;
    }
    EXPECT_NO_THROW(set_square(board, 0, Cell{1}));
    EXPECT_NO_THROW(set_square(board, 119, Cell{1}));
}

TEST(ContainsPosition, MatchesRowAndColumnTogether) {
    const std::vector<Position> list = {{9, 0}, {8, 1}};
    struct Case {
        std::vector<Position> list;
        Position probe;
        bool expected;
    };
    const Case cases[] = {
        {{}, {0, 0}, false},   {list, Position{8, 1}, true},  // built apart from the list's element
        {list, {9, 0}, true},  {list, {0, 9}, false},         // row and column swapped
        {list, {8, 0}, false},  // row of one element, column of another
        {list, {9, 1}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(contains_position(c.list, c.probe), c.expected)
            << c.probe.row << "," << c.probe.col;
    }
}

}  // namespace
}  // namespace vantu
