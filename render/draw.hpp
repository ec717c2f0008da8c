// Painting and presenting a whole frame from the game state.
#pragma once

#include <cstdint>

#include "game/game_state.hpp"
#include "platform/sdl_layer.hpp"

namespace vantu {

// Everything a frame is drawn with. Built once at start-up; the event loop flips
// `cursor_visible` on every clock tick and redraw only reads it.
struct DrawContext {
    Surface font;
    Surface tiles;
    Surface screen;
    int cursor_visible = 1;  // 1 shown, 0 hidden
};

// The tile sheet column that holds the pictures of a piece kind.
std::int32_t cell2int(Cell cell);

// Repaints the whole screen (backdrop, panels, squares, cursor, queue, score) and flips it.
void redraw(const Highlight& highlight, const GameState& state, const DrawContext& context);

}  // namespace vantu
