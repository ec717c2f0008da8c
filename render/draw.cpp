// Painting a whole frame from the game state, from nothing, and presenting it.
#include "render/draw.hpp"

#include <SDL.h>  // SDL_Flip only; every other drawing call goes through the platform layer

#include <algorithm>
#include <array>
#include <cstddef>

#include "render/score_chars.hpp"
#include "render/text.hpp"

namespace vantu {
namespace {

// Seven 7s: the top byte lands in the screen's unused byte, the grey is 0x77 in every channel.
constexpr std::uint32_t backdrop_colour = 0x07777777;
constexpr std::uint32_t panel_colour = 0x00AFAFAF;

constexpr std::int32_t tile_size = 32;
constexpr std::int32_t board_x = 32;
constexpr std::int32_t board_y = 32;
constexpr std::int32_t queue_x = 32;
constexpr std::int32_t queue_y = 384;
constexpr std::size_t queue_shown = 10;

// Sheet rows of the tile pictures.
constexpr std::int32_t normal_row_y = 0;
constexpr std::int32_t highlighted_row_y = 32;
constexpr std::int32_t cursor_x = 0;
constexpr std::int32_t cursor_y = 64;

using SquareMarks = std::array<bool, board_squares>;

// One mark per board square, built in one pass so a frame does not search the highlight
// for every square. A group of a single piece is no group and marks nothing.
SquareMarks highlighted_squares(const Highlight& highlight) {
    SquareMarks marks{};
    if (highlight.size() < 2) {
        return marks;
    }
    for (Position p : highlight) {
        // Positions off the board match no square; their index would name a wrong one.
        if (on_board(p)) {
            marks[static_cast<std::size_t>(square_index(p))] = true;
        }
    }
    return marks;
}

void draw_tile(const DrawContext& context, std::int32_t sx, std::int32_t sy, std::int32_t dx,
               std::int32_t dy) {
    ml_blit(context.tiles, context.screen, sx, sy, tile_size, tile_size, dx, dy);
}

}  // namespace

std::int32_t cell2int(Cell cell) {
    constexpr std::array<std::int32_t, 4> sheet_columns{2, 3, 1, 0};
    const auto kind = static_cast<std::size_t>(cell);
    // The game makes only kinds 0 to 3; any other value falls off the four-column sheet.
    return kind < sheet_columns.size() ? sheet_columns[kind] : 4;
}

void redraw(const Highlight& highlight, const GameState& state, const DrawContext& context) {
    ml_clearsurface(context.screen, backdrop_colour);
    ml_fillrect(context.screen, board_x, board_y, board_columns * tile_size, board_rows * tile_size,
                panel_colour);
    // The queue panel is as wide as the board, wider than the ten pieces it shows.
    ml_fillrect(context.screen, queue_x, queue_y, board_columns * tile_size, tile_size,
                panel_colour);

    const SquareMarks marks = highlighted_squares(highlight);
    for (std::size_t i = 0; i < state.board.size(); ++i) {
        const Square& square = state.board[i];
        if (!square) {
            continue;
        }
        const auto index = static_cast<std::int32_t>(i);
        const std::int32_t row = index / board_columns;
        const std::int32_t col = index % board_columns;
        draw_tile(context, tile_size * cell2int(*square),
                  marks[i] ? highlighted_row_y : normal_row_y, board_x + tile_size * col,
                  board_y + tile_size * row);
    }

    if (context.cursor_visible != 0) {
        draw_tile(context, cursor_x, cursor_y, board_x + tile_size * state.cursor_col,
                  board_y + tile_size * state.cursor_row);
    }

    const std::size_t shown = std::min(state.queue.size(), queue_shown);
    for (std::size_t i = 0; i < shown; ++i) {
        draw_tile(context, tile_size * cell2int(state.queue[i]), normal_row_y,
                  queue_x + tile_size * static_cast<std::int32_t>(i), queue_y);
    }

    draw_text(context, score_chars(state.score).view());
    SDL_Flip(context.screen);
}

}  // namespace vantu
