// Start-up: build the tables, open the window, load the pictures, start the clock and play.
#include <cstdint>
#include <cstdio>
#include <exception>

#include "app/event_loop.hpp"
#include "app/failure_report.hpp"
#include "app/messagebox.hpp"
#include "assets/charclass.hpp"
#include "assets/surfaces.hpp"
#include "failure/failure.hpp"
#include "game/game_state.hpp"
#include "game/input.hpp"
#include "platform/sdl_layer.hpp"
#include "render/draw.hpp"

namespace {

constexpr std::int32_t screen_width = 640;
constexpr std::int32_t screen_height = 480;
constexpr std::int32_t clock_period_ms = 250;

// SDL could not start, or could not give us a window: nothing can be shown in the game itself.
[[noreturn]] void sdl_failed() {
    std::fflush(stdout);
    vantu::messagebox("SDL failed to initialize.");
    vantu::report_failure(std::make_exception_ptr(vantu::Nope{}));
}

// What the event loop starts from.
struct Started {
    vantu::DrawContext context;
    vantu::GameState initial;
};

// Loads both pictures (the tile sheet first), starts the clock and draws the first frame. Each
// surface goes into `started` as soon as it exists, so a later failure leaves none unreferenced.
void load_and_draw(Started& started, vantu::Surface screen, const vantu::CharClass& ppm_separators,
                   int cursor_visible) {
    using namespace vantu;
    DrawContext& context = started.context;
    context.tiles = newsurface_fromppm("tiles.ppm", ppm_separators);
    context.font = newsurface_fromppm("vemo.ppm", ppm_separators);
    ml_startclock(clock_period_ms);
    context.screen = screen;
    context.cursor_visible = cursor_visible;
    started.initial = initial_state();
    redraw({}, started.initial, context);
}

[[noreturn]] void start_and_play() {
    using namespace vantu;
    const CharClass ppm_separators = charspec(" \t\n\r\v");
    const KeyTable keys = key_table();
    const int cursor_visible = 1;

    if (ml_init() == 0) {
        sdl_failed();
    }
    const Surface screen = ml_makescreen(screen_width, screen_height);
    if (screen == nullptr) {
        sdl_failed();
    }

    Started started{};
    try {
        load_and_draw(started, screen, ppm_separators, cursor_visible);
    } catch (...) {
        report_failure(std::current_exception());
    }

    play(started.initial, started.context, keys);
}

}  // namespace

int main() {
    try {
        start_and_play();
    } catch (...) {
        vantu::report_failure(std::current_exception());
    }
}
