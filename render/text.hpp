// Text in the 6 x 12 bitmap font, drawn to the right of the board.
#pragma once

#include <string_view>

#include "render/draw_context.hpp"

namespace vantu {

// Draws `text` from (448, 32): a line feed starts the next line, other control bytes are skipped.
void draw_text(const DrawContext& context, std::string_view text);

}  // namespace vantu
