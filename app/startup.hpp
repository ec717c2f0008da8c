// What every front end of the game does once its screen is open: the pictures, the clock and the
// first frame.
#pragma once

#include <cstdint>

#include "assets/charclass.hpp"
#include "game/game_state.hpp"
#include "platform/sdl_layer.hpp"
#include "render/draw_context.hpp"

namespace vantu {

inline constexpr std::int32_t screen_width = 640;
inline constexpr std::int32_t screen_height = 480;
inline constexpr std::int32_t clock_period_ms = 250;

// What the event loop starts from.
struct Started {
    DrawContext context;
    GameState initial;
};

// Loads both pictures (the tile sheet first), starts the clock and draws the first frame. Each
// surface goes into `started` as soon as it exists, so a later failure leaves none unreferenced.
// Returns the clock's handle.
TimerHandle load_and_draw(Started& started, Surface screen, const CharClass& ppm_separators,
                          int cursor_visible);

}  // namespace vantu
