// Painting and presenting a whole frame from the game state.
#pragma once

#include <cstdint>

#include "game/game_state.hpp"
#include "render/draw_context.hpp"

namespace vantu {

// The tile sheet column that holds the pictures of a piece kind.
std::int32_t cell2int(Cell cell);

// Repaints the whole screen (backdrop, panels, squares, cursor, queue, score) and flips it.
void redraw(const Highlight& highlight, const GameState& state, const DrawContext& context);

}  // namespace vantu
