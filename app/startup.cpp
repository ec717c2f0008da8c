// The pictures, the clock and the first frame, in the order the game has always taken them.
#include "app/startup.hpp"

#include "assets/surfaces.hpp"
#include "render/draw.hpp"

namespace vantu {

TimerHandle load_and_draw(Started& started, Surface screen, const CharClass& ppm_separators,
                          int cursor_visible) {
    DrawContext& context = started.context;
    context.tiles = newsurface_fromppm("tiles.ppm", ppm_separators);
    context.font = newsurface_fromppm("vemo.ppm", ppm_separators);
    const TimerHandle clock = ml_startclock(clock_period_ms);
    context.screen = screen;
    context.cursor_visible = cursor_visible;
    started.initial = initial_state();
    redraw({}, started.initial, context);
    return clock;
}

}  // namespace vantu
