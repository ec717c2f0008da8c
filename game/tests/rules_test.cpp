// The placement rule: walks, landings, groups and scores, from played games and set-up boards.
#include "game/rules.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <ostream>
#include <random>
#include <string>
#include <utility>

#include "failure/failure.hpp"

namespace vantu {
namespace {

constexpr Direction L = Direction::Left;
constexpr Direction D = Direction::Down;
constexpr Direction R = Direction::Right;
constexpr Direction U = Direction::Up;

using Moves = std::vector<Direction>;
using Positions = std::vector<Position>;

Moves repeat(std::size_t n, Direction d) {
    return Moves(n, d);
}

// The left operand is taken by value, so the append changes a copy and both sequences stay usable.
Moves operator+(Moves a, const Moves& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Feeds each move the state left by the one before. A failed move does not stop the sequence, and
// the highlight returned is that of the last move alone; with no moves it is empty.
MoveResult play(const GameState& start, const Moves& moves) {
    MoveResult r{start, {}};
    for (Direction d : moves) {
        r = make_move(d, r.state);
    }
    return r;
}

// find_group returns the latest found square first. The tests care about which squares are in a
// group, not their order, so both sides are put in row-major order before comparing.
Positions sorted(Positions ps) {
    std::sort(ps.begin(), ps.end(), [](Position a, Position b) {
        return std::pair{a.row, a.col} < std::pair{b.row, b.col};
    });
    return ps;
}

std::size_t occupied(const Board& board) {
    return static_cast<std::size_t>(
        std::count_if(board.begin(), board.end(), [](const Square& s) { return s.has_value(); }));
}

// Does no range check of its own: the position must be on the board.
const Square& at(const Board& board, Position p) {
    return board[static_cast<std::size_t>(square_index(p))];
}

// A plain recursive flood fill to check find_group against.
void reference_fill(const Board& board, Position p, Cell cell, std::array<bool, 120>& seen) {
    // The order matters: on_board has to succeed before the position is used as an index by the
    // two tests after it.
    if (!on_board(p) || seen[static_cast<std::size_t>(square_index(p))] || at(board, p) != cell) {
        return;
    }
    // Marked before the recursion; otherwise two neighbours holding the cell would call each other
    // without end.
    seen[static_cast<std::size_t>(square_index(p))] = true;
    for (Direction d : all_directions) {
        const Step s = step_of(d);
        reference_fill(board, {p.row + s.row, p.col + s.col}, cell, seen);
    }
}

Positions reference_group(const Board& board, Position p, Cell cell) {
    std::array<bool, 120> seen{};
    reference_fill(board, p, cell, seen);
    Positions group;
    // Walking the flags by index gives the squares in row-major order, such as 108 for row 9,
    // column 0. That is the order sorted produces, so the two compare directly.
    for (std::int32_t i = 0; i < board_squares; ++i) {
        if (seen[static_cast<std::size_t>(i)]) {
            group.push_back({i / board_columns, i % board_columns});
        }
    }
    return group;
}

// One game from the starting position and what must hold after its last move. The highlight is
// therefore empty when that last move fails, even if earlier ones placed pieces.
struct Played {
    std::string name;
    Moves moves;
    std::int32_t score;
    Position cursor;
    std::size_t queue_left;
    Positions highlight;
};

// GoogleTest finds this overload by argument type and prints the case's name in place of its raw
// bytes.
void PrintTo(const Played& c, std::ostream* out) {
    *out << c.name;
}

class PlayedGame : public testing::TestWithParam<Played> {};

TEST_P(PlayedGame, EndsWithExpectedCursorScoreQueueAndHighlight) {
    const Played& c = GetParam();
    const MoveResult r = play(initial_state(), c.moves);
    EXPECT_EQ(r.state.score, c.score);
    EXPECT_EQ((Position{r.state.cursor_row, r.state.cursor_col}), c.cursor);
    EXPECT_EQ(r.state.queue.size(), c.queue_left);
    // The starting piece and the 39 queued ones make 40, and a placement only moves one from queue
    // to board, so the two counts always add up to 40.
    EXPECT_EQ(occupied(r.state.board), 40 - c.queue_left);
    EXPECT_EQ(sorted(r.highlight), sorted(c.highlight));
}

// A group of n squares scores 10n - 9: 1 for a lone piece, 11 for a pair. In R, U, R, R, L the
// first four pieces land alone for 4 points; the last walks left from (8, 3) over two pieces to
// (8, 0) and pairs with the 2 at (8, 1), making 15. The case names become test names, so they must
// be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    FromNewGame, PlayedGame,
    testing::Values(
        Played{"LeftLeavesTheBoardAtOnce", {L}, 0, {9, 0}, 39, {}},
        Played{"DownLeavesTheBoardAtOnce", {D}, 0, {9, 0}, 39, {}},
        Played{"UpPlacesALonePiece", {U}, 1, {8, 0}, 38, {{8, 0}}},
        Played{"NineUpsFillColumnZero", repeat(9, U), 9, {0, 0}, 30, {{0, 0}}},
        Played{"TenthUpLeavesTheTop", repeat(10, U), 9, {0, 0}, 30, {}},
        Played{"RightAfterNineUpsPairsTheOnes",
               repeat(9, U) + Moves{R},
               20,
               {0, 1},
               29,
               {{0, 0}, {0, 1}}},
        Played{
            "LeftPassesOverTwoPiecesAndPairs", {R, U, R, R, L}, 15, {8, 0}, 34, {{8, 0}, {8, 1}}},
        Played{"LeftAgainFromTheEdgeFails", {R, U, R, R, L, L}, 15, {8, 0}, 34, {}},
        // Row 9 gets 1,2,0,3,2,1,0,3,1,1,2: ten lone pieces and one pair.
        Played{"ElevenRightsFillTheBottomRow", repeat(11, R), 21, {9, 11}, 28, {{9, 11}}},
        Played{"LeftOverAFullRowFails", repeat(11, R) + Moves{L}, 21, {9, 11}, 28, {}}),
    [](const testing::TestParamInfo<Played>& param) { return param.param.name; });

TEST(MakeMove, FailedMoveReturnsTheStateUnchanged) {
    // Ends on a pair, so the state comes with a highlight that the failed moves below must not
    // carry over.
    const MoveResult before = play(initial_state(), {R, U, R, R, L});
    ASSERT_EQ(before.highlight.size(), 2U);
    // The two fail differently from (8, 0): left is off the board at the first step, while down
    // first passes over the starting piece at (9, 0).
    for (Direction d : {L, D}) {
        const MoveResult after = make_move(d, before.state);
        EXPECT_EQ(after.state, before.state);
        EXPECT_TRUE(after.highlight.empty());
    }
}

// A board set up square by square, with the cursor on a piece of its own.
struct Arranged {
    std::string name;
    std::vector<std::pair<Position, Cell>> pieces;
    Position cursor;
    Direction direction;
    Position landing;
    // Counts the piece just placed, so a lone landing is 1.
    std::size_t group;
};

GameState state_with(const Arranged& c, std::int32_t score) {
    // The cursor's piece goes down first; a listed piece on the same square would replace it.
    Board board = set_square(empty_board(), square_index(c.cursor), Cell{1});
    for (const auto& [p, cell] : c.pieces) {
        board = set_square(board, square_index(p), cell);
    }
    // Cell 0 is the piece the move places. Cell 2 stays behind it, to show that just one piece
    // leaves the queue.
    return GameState{c.cursor.row, c.cursor.col, score, {Cell{0}, Cell{2}}, board};
}

void PrintTo(const Arranged& c, std::ostream* out) {
    *out << c.name;
}

class SetUpBoard : public testing::TestWithParam<Arranged> {};

TEST_P(SetUpBoard, PlacesACellZeroAndScoresItsGroup) {
    const Arranged& c = GetParam();
    const GameState before = state_with(c, 100);
    const MoveResult r = make_move(c.direction, before);
    EXPECT_EQ((Position{r.state.cursor_row, r.state.cursor_col}), c.landing);
    EXPECT_EQ(at(r.state.board, c.landing), Square{Cell{0}});
    EXPECT_EQ(r.highlight.size(), c.group);
    // Starting from 100, a group of five must give 100 + 50 - 9 = 141.
    EXPECT_EQ(r.state.score, 100 + 10 * static_cast<std::int32_t>(c.group) - 9);
    EXPECT_EQ(r.state.queue, std::vector<Cell>{Cell{2}});
    EXPECT_EQ(occupied(r.state.board), occupied(before.board) + 1);
    // The state is built afresh from the case to show that the move left its input alone.
    EXPECT_EQ(before, state_with(c, 100));
}

// A is the kind being placed; B, which is also the kind under the cursor, and C are the ones that
// must not join it.
constexpr Cell A{0};
constexpr Cell B{1};
constexpr Cell C{2};

// In the winding path the piece lands on (0, 0) and reaches (0, 2) only the long way round through
// row 2, because the cursor's own B at (0, 1) blocks the short way: six A pieces and the new one
// make seven.
INSTANTIATE_TEST_SUITE_P(
    Boards, SetUpBoard,
    testing::Values(
        // Groups of two on either side become one group of five.
        Arranged{"JoinsTwoGroups",
                 {{{5, 3}, A}, {{5, 4}, A}, {{5, 6}, A}, {{6, 6}, A}},
                 {4, 5},
                 D,
                 {5, 5},
                 5},
        Arranged{"CornersDoNotJoin",
                 {{{4, 4}, A}, {{6, 4}, A}, {{6, 6}, A}, {{4, 6}, A}},
                 {4, 5},
                 D,
                 {5, 5},
                 1},
        // Passes over pieces of every kind, its own included, and joins none of them.
        Arranged{
            "PassesOverAnyKind", {{{5, 1}, A}, {{5, 2}, B}, {{5, 3}, C}}, {5, 0}, R, {5, 4}, 1},
        Arranged{"LandsOnTheLastSquareOfTheRow", {{{0, 10}, C}}, {0, 9}, R, {0, 11}, 1},
        Arranged{"JoinsAlongAWindingPath",
                 {{{1, 0}, A},
                  {{2, 0}, A},
                  {{2, 1}, A},
                  {{2, 2}, A},
                  {{1, 2}, A},
                  {{0, 2}, A},
                  {{3, 2}, B}},
                 {0, 1},
                 L,
                 {0, 0},
                 7}),
    [](const testing::TestParamInfo<Arranged>& param) { return param.param.name; });

TEST(MakeMove, EmptyQueuePlacesNothing) {
    GameState s = initial_state();
    // Up and right would place a piece from this position, so with the queue cleared it is the
    // empty queue alone that stops them.
    s.queue.clear();
    for (Direction d : all_directions) {
        const MoveResult r = make_move(d, s);
        EXPECT_EQ(r.state, s);
        EXPECT_TRUE(r.highlight.empty());
    }
}

TEST(MakeMove, ScoreBeyondThirtyTwoBitsIsRefused) {
    GameState s = initial_state();
    // Each move here places a lone piece worth 1 point. The first reaches INT32_MAX exactly, which
    // is still allowed, and the second would pass it.
    s.score = INT32_MAX - 1;
    const MoveResult r = make_move(U, s);
    EXPECT_EQ(r.state.score, INT32_MAX);
    EXPECT_THROW(make_move(R, r.state), Overflow);
}

TEST(MakeMove, CursorAtTheIntegerLimitsFailsQuietly) {
    GameState s = initial_state();
    // One step right of this column is 2147483648, which 32-bit arithmetic cannot hold; the move
    // has to be refused as off the board, not wrapped round.
    s.cursor_col = INT32_MAX;
    EXPECT_EQ(make_move(R, s).state, s);
    // Put back on the board so that the row alone is out of range in the second half.
    s.cursor_col = 0;
    s.cursor_row = INT32_MIN;
    EXPECT_EQ(make_move(U, s).state, s);
}

// Plays a whole game, taking the first direction that places a piece, and checks every step.
TEST(WholeGame, ThirtyNinePlacementsEmptyTheQueue) {
    const GameState start = initial_state();
    MoveResult r{start, {}};
    for (int placed = 1; placed <= 39; ++placed) {
        const GameState before = r.state;
        bool moved = false;
        for (Direction d : {U, R, D, L}) {
            // Each try starts from the saved state, not from the result of the direction tried
            // before it.
            r = make_move(d, before);
            if (!r.highlight.empty()) {
                moved = true;
                break;
            }
            ASSERT_EQ(r.state, before);
        }
        ASSERT_TRUE(moved) << "stuck before placement " << placed;
        const Position cursor{r.state.cursor_row, r.state.cursor_col};
        ASSERT_EQ(r.state.queue.size(), 39U - static_cast<std::size_t>(placed));
        ASSERT_EQ(occupied(r.state.board), 40U - r.state.queue.size());
        // The square under the new cursor must hold the piece that was at the front of the queue
        // before the move, which is why that state is kept.
        ASSERT_EQ(at(r.state.board, cursor), Square{before.queue.front()});
        ASSERT_TRUE(contains_position(r.highlight, cursor));
        ASSERT_EQ(r.state.score - before.score,
                  10 * static_cast<std::int32_t>(r.highlight.size()) - 9);
    }
    EXPECT_TRUE(r.state.queue.empty());
    EXPECT_EQ(occupied(r.state.board), 40U);
    // The queue is used up by now, so a move must fail in every direction, whatever squares are
    // still free.
    for (Direction d : all_directions) {
        const MoveResult after = make_move(d, r.state);
        EXPECT_EQ(after.state, r.state);
        EXPECT_TRUE(after.highlight.empty());
    }
    // A game started now still equals the first one, so playing has consumed nothing of the shared
    // initial queue.
    EXPECT_EQ(start, initial_state());
}

// Random games, checked against a separate flood fill and the state's invariants.
TEST(WholeGame, RandomGamesKeepTheInvariants) {
    // Fixed seeds let a failure be repeated with the same standard library; the distribution may
    // draw differently in another one.
    for (std::uint32_t seed : {1U, 2U, 3U, 42U, 2024U, 77777U}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        std::uniform_int_distribution<int> pick(0, 3);
        GameState s = initial_state();
        // More turns than the 39 pieces, as random directions often fail. Once the queue is empty
        // the remaining turns check that nothing changes.
        for (int turn = 0; turn < 80; ++turn) {
            const Direction d = all_directions[static_cast<std::size_t>(pick(random))];
            const MoveResult r = make_move(d, s);
            ASSERT_EQ(occupied(r.state.board), 40U - r.state.queue.size());
            ASSERT_GE(r.state.score, s.score);
            // An empty highlight is a sure sign of a failed move, since a placed piece belongs to
            // its own group.
            if (r.highlight.empty()) {
                ASSERT_EQ(r.state, s);
            } else {
                const Position cursor{r.state.cursor_row, r.state.cursor_col};
                ASSERT_TRUE(on_board(cursor));
                // Until the end of the turn s is still the state before the move, so its queue
                // front is the piece just placed.
                ASSERT_EQ(sorted(r.highlight),
                          reference_group(r.state.board, cursor, s.queue.front()));
                ASSERT_EQ(r.state.score - s.score,
                          10 * static_cast<std::int32_t>(r.highlight.size()) - 9);
            }
            // Has to come last, because the checks above compare the new state with the old one.
            s = r.state;
        }
    }
}

// The fill can run round the eight squares both ways and meet itself, so a square may be pending
// more than once; it must still be listed once, and the B in the middle not at all.
TEST(FindGroup, TakesEachSquareOfARingOnce) {
    Board board = set_square(empty_board(), square_index({5, 5}), B);
    for (std::int32_t row = 4; row <= 6; ++row) {
        for (std::int32_t col = 4; col <= 6; ++col) {
            if (row != 5 || col != 5) {
                board = set_square(board, square_index({row, col}), A);
            }
        }
    }
    const Positions group = find_group(board, {4, 4}, A);
    EXPECT_EQ(group.size(), 8U);
    EXPECT_EQ(sorted(group), reference_group(board, {4, 4}, A));
    EXPECT_FALSE(contains_position(group, {5, 5}));
}

TEST(FindGroup, FullBoardIsOneGroup) {
    Board board;
    board.fill(C);
    // Two corners and an inner square must give the same group. Here the fill queues 436
    // neighbours and the start, 437 entries out of the 481 that find_group has room for.
    for (Position start : {Position{0, 0}, Position{9, 11}, Position{4, 7}}) {
        const Positions group = find_group(board, start, C);
        EXPECT_EQ(group.size(), 120U);
        EXPECT_EQ(sorted(group), reference_group(board, start, C));
    }
}

TEST(FindGroup, StartNotHoldingTheCellGivesNothing) {
    const Board board = set_square(empty_board(), square_index({3, 3}), A);
    // In turn: a square of another kind, an empty square, a row above the board and a column past
    // its right edge. The last needs on_board, for its index would be 3 * 12 + 12 = 48, a valid
    // index that belongs to (4, 0).
    EXPECT_TRUE(find_group(board, {3, 3}, B).empty());
    EXPECT_TRUE(find_group(board, {3, 4}, A).empty());
    EXPECT_TRUE(find_group(board, {-1, 3}, A).empty());
    EXPECT_TRUE(find_group(board, {3, 12}, A).empty());
}

}  // namespace
}  // namespace vantu
