// Whole frames on the real SDL screen (dummy driver), compared pixel for pixel with a frame
// composed independently from the board layout.
#include "render/draw.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "render/tests/frame_canvas.hpp"

namespace vantu {
namespace {

using testing::Canvas;
using testing::Sheet;

// Keeps the plain pixel sheets beside the surfaces made from them, so expected_frame and redraw
// work from the same pictures through different code.
struct Sheets {
    Sheet tiles = testing::tile_sheet();
    Sheet font = testing::font_sheet();
    DrawContext context;
};

// Built on first use and kept for the whole run; the surfaces are shared by all tests here and are
// not freed by them.
const Sheets& sheets() {
    static const Sheets made = [] {
        Sheets s;
        s.context.screen = testing::shared_screen();
        s.context.tiles = testing::to_surface(s.tiles);
        s.context.font = testing::to_surface(s.font);
        return s;
    }();
    return made;
}

// The copy duplicates the surface pointers, not the surfaces: two contexts draw on the same screen
// and differ only in the cursor flag.
DrawContext context_with_cursor(int cursor_visible) {
    DrawContext context = sheets().context;
    context.cursor_visible = cursor_visible;
    return context;
}

// The layout as the game's pictures describe it, painted with plain loops.
Canvas expected_frame(const Highlight& highlight, const GameState& state, int cursor_visible) {
    // Sizes and positions below are written as plain numbers and not taken from draw.cpp, so a
    // wrong constant there shows as a difference.
    const Sheet& tiles = sheets().tiles;
    const Sheet& font = sheets().font;
    constexpr std::array<std::int32_t, 4> sheet_column{2, 3, 1, 0};
    auto column_of = [&](Cell c) { return sheet_column[static_cast<std::size_t>(c)]; };

    Canvas frame;
    frame.fill(0, 0, 640, 480, 0x07777777);
    frame.fill(32, 32, 384, 320, 0x00AFAFAF);
    frame.fill(32, 384, 384, 32, 0x00AFAFAF);
    for (std::int32_t row = 0; row < 10; ++row) {
        for (std::int32_t col = 0; col < 12; ++col) {
            const Square& square = state.board[static_cast<std::size_t>(row * 12 + col)];
            if (!square) {
                continue;
            }
            // Searches the highlight by position for each square, where redraw marks squares by
            // index. An off-board position equals none of the visited ones, so it lights nothing
            // here without a separate check.
            const bool lit = highlight.size() >= 2 &&
                             std::find(highlight.begin(), highlight.end(), Position{row, col}) !=
                                 highlight.end();
            frame.blit(tiles, 32 * column_of(*square), lit ? 32 : 0, 32, 32, 32 + 32 * col,
                       32 + 32 * row);
        }
    }
    // Painted after the pieces, so the cursor picture lies over the piece on its square.
    if (cursor_visible != 0) {
        frame.blit(tiles, 0, 64, 32, 32, 32 + 32 * state.cursor_col, 32 + 32 * state.cursor_row);
    }
    for (std::size_t i = 0; i < state.queue.size() && i < 10; ++i) {
        frame.blit(tiles, 32 * column_of(state.queue[i]), 0, 32, 32,
                   32 + 32 * static_cast<std::int32_t>(i), 384);
    }
    const std::string text = "Score:\n " + std::to_string(state.score);
    std::int32_t k = 0;
    std::int32_t n = 0;
    for (char byte : text) {
        const auto c = static_cast<unsigned char>(byte);
        if (c == '\n') {
            ++n;
            k = 0;
            continue;
        }
        // The font sheet starts at the space and has 16 glyphs of 6 x 12 per row. 'S' is 83, and
        // 83 - 32 = 51 gives column 3, row 3, hence the pixel at 18, 36.
        frame.blit(font, 6 * ((c - 32) % 16), 12 * ((c - 32) / 16), 6, 12, 448 + 6 * k,
                   32 + 12 * n);
        ++k;
    }
    return frame;
}

// Pieces of all four kinds, a three-piece group of kind 1 around the cursor, two pieces of
// kind 0 that a wrong column would confuse with kind 1, and a short queue.
GameState mid_game() {
    GameState s = initial_state();
    const std::array<std::pair<Position, Cell>, 8> pieces{{
        {{9, 1}, Cell{1}},
        {{9, 2}, Cell{1}},
        {{8, 2}, Cell{1}},
        {{8, 1}, Cell{0}},
        {{8, 0}, Cell{2}},
        {{7, 0}, Cell{0}},
        {{0, 0}, Cell{3}},
        {{0, 11}, Cell{2}},
    }};
    for (const auto& [p, c] : pieces) {
        s.board = set_square(s.board, square_index(p), c);
    }
    s.cursor_row = 8;
    s.cursor_col = 2;
    s.score = 33;
    // One piece of each kind, so every sheet column is also used in the queue panel.
    s.queue = {Cell{2}, Cell{0}, Cell{3}, Cell{1}};
    return s;
}

// Leaves out (8, 1), a piece of kind 0 that touches the group and must stay unlit.
const Highlight kind1_group{{9, 1}, {9, 2}, {8, 2}};

// The name becomes part of the gtest name, so it must be unique and made of letters, digits or
// underscores.
struct FrameCase {
    const char* name;
    GameState state;
    Highlight highlight;
    int cursor_visible;
};

// This helper and the next three take the state by value and return the changed copy, so they can
// be nested around mid_game().
GameState with_queue(GameState s, std::vector<Cell> queue) {
    s.queue = std::move(queue);
    return s;
}

GameState with_score(GameState s, std::int32_t score) {
    s.score = score;
    return s;
}

GameState with_cursor(GameState s, Position p) {
    s.cursor_row = p.row;
    s.cursor_col = p.col;
    return s;
}

GameState with_piece(GameState s, Position p, Cell c) {
    s.board = set_square(s.board, square_index(p), c);
    return s;
}

// The off-board case needs its extra piece at (1, 0), index 12: without a bounds check (0, 12)
// would compute the same index and light it. That highlight has three entries, so the rule about
// single pieces cannot hide the mistake. The widest score has ten digits.
std::vector<FrameCase> frame_cases() {
    return {
        // The full 39-piece queue: only the first ten appear.
        {"InitialCursorShown", initial_state(), {}, 1},
        {"InitialCursorHidden", initial_state(), {}, 0},
        {"GroupHighlighted", mid_game(), kind1_group, 1},
        {"GroupHighlightedCursorHidden", mid_game(), kind1_group, 0},
        {"HighlightOfOneLightsNothing", mid_game(), {{8, 2}}, 1},
        {"HighlightedEmptySquareDrawsNothing", mid_game(), {{9, 1}, {5, 5}}, 1},
        // Off-board positions: (0, 12) and (-1, 0) would alias the squares at index 12 and -12.
        {"HighlightOffTheBoardMatchesNoSquare",
         with_piece(mid_game(), {1, 0}, Cell{1}),
         {{0, 12}, {-1, 0}, {10, 0}},
         1},
        {"CursorOverEmptySquare", with_cursor(mid_game(), {4, 7}), {}, 1},
        {"EmptyQueueLeavesBarePanel", with_queue(mid_game(), {}), kind1_group, 1},
        {"ElevenQueuedShowTen",
         with_queue(mid_game(), {Cell{0}, Cell{1}, Cell{2}, Cell{3}, Cell{0}, Cell{1}, Cell{2},
                                 Cell{3}, Cell{0}, Cell{1}, Cell{2}}),
         {},
         1},
        {"LongScore", with_score(mid_game(), 1234567), kind1_group, 1},
        {"WidestScore", with_score(initial_state(), 2147483647), {}, 0},
    };
}

// Makes gtest print the case name in failure reports and not a dump of the whole struct.
void PrintTo(const FrameCase& c, std::ostream* out) {
    *out << c.name;
}

class RedrawFrame : public ::testing::TestWithParam<FrameCase> {};

TEST_P(RedrawFrame, PaintsTheWholeScreen) {
    const FrameCase& c = GetParam();
    const DrawContext context = context_with_cursor(c.cursor_visible);
    ASSERT_NE(context.screen, nullptr);
    // Leftovers in every pixel: the frame must cover them all.
    ml_clearsurface(context.screen, 0x5A5A5A5A);
    redraw(c.highlight, c.state, context);
    // The expected frame starts from an empty canvas, so leftovers of the clear colour on the
    // screen count as differences.
    EXPECT_TRUE(expected_frame(c.highlight, c.state, c.cursor_visible).matches(context.screen));
}

INSTANTIATE_TEST_SUITE_P(States, RedrawFrame, ::testing::ValuesIn(frame_cases()),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(Redraw, FillsStoreTheRawWords) {
    const DrawContext context = context_with_cursor(1);
    ASSERT_NE(context.screen, nullptr);
    redraw({}, with_queue(initial_state(), {}), context);
    // The backdrop keeps its top byte 0x07 in the screen's unused byte.
    EXPECT_EQ(kit::pixel_at(context.screen, 0, 0), 0x07777777U);
    // The last pixel of the 640 x 480 screen. The other corners follow from the layout: the board
    // panel ends at 32 + 384 - 1 = 415 and 32 + 320 - 1 = 351, the queue panel at 384 + 32 - 1 =
    // 415.
    EXPECT_EQ(kit::pixel_at(context.screen, 639, 479), 0x07777777U);
    EXPECT_EQ(kit::pixel_at(context.screen, 32, 32), 0x00AFAFAFU);
    EXPECT_EQ(kit::pixel_at(context.screen, 415, 351), 0x00AFAFAFU);
    EXPECT_EQ(kit::pixel_at(context.screen, 32, 384), 0x00AFAFAFU);
    EXPECT_EQ(kit::pixel_at(context.screen, 415, 415), 0x00AFAFAFU);
    // The gap between the two panels is backdrop.
    EXPECT_EQ(kit::pixel_at(context.screen, 100, 360), 0x07777777U);
}

TEST(Redraw, RepaintsEverythingFromNothing) {
    const DrawContext shown = context_with_cursor(1);
    const DrawContext hidden = context_with_cursor(0);
    ASSERT_NE(shown.screen, nullptr);
    const GameState busy = with_score(mid_game(), 1234567);
    const GameState bare = with_queue(GameState{0, 0, 0, {}, empty_board()}, {});

    redraw(kind1_group, busy, shown);
    // The words are copied out because both calls paint the same screen and the second overwrites
    // the first.
    const std::vector<std::uint32_t> first = kit::surface_words(shown.screen);
    redraw(kind1_group, busy, shown);
    EXPECT_EQ(kit::surface_words(shown.screen), first) << "the same arguments gave another picture";

    // Nothing of the busy frame (pieces, cursor, queue, the longer score) may survive.
    redraw({}, bare, hidden);
    EXPECT_TRUE(expected_frame({}, bare, 0).matches(hidden.screen));
}

}  // namespace
}  // namespace vantu
