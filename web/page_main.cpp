// The game in a web page: the desktop's start-up and turns, woken by the browser instead of a wait.
//
// main opens the canvas, loads the pictures the page has put beside it, starts the clock and draws
// the first frame, then returns with the game still alive: the browser owns the page's only loop.
// After each input event that SDL has queued and after each clock tick the page calls vantu_turn,
// which takes every queued event through the same turn as the desktop's loop.
#include <emscripten/emscripten.h>

#include <cstdlib>
#include <exception>

#include "app/event_turn.hpp"
#include "app/failure_report.hpp"
#include "app/messagebox.hpp"
#include "app/startup.hpp"
#include "assets/charclass.hpp"
#include "failure/failure.hpp"
#include "game/input.hpp"
#include "platform/sdl_layer.hpp"
#include "render/draw.hpp"

namespace {

using namespace vantu;

// Everything the turns use: it must outlive main, whose stack is gone once the browser calls back.
struct Page {
    KeyTable keys = key_table();
    Started started{};
    LoopState loop{};
    EventRecord record = nullptr;
    TimerHandle clock = 0;
    bool ready = false;    // the pictures loaded and the first frame drawn
    bool playing = false;  // between the first frame (or a new game) and the end
};

// The page's one game, made by main and reached by the browser's calls; never freed, as the
// desktop keeps its surfaces to the end.
Page* page = nullptr;

[[noreturn]] void sdl_failed() {
    messagebox("SDL failed to initialize.");
    report_failure(std::make_exception_ptr(Nope{}));
}

void stop_clock() {
    if (page->clock != 0) {
        ml_stopclock(page->clock);
        page->clock = 0;
    }
}

// Events the page queued while no game was running belong to no game.
void drop_queued_events() {
    while (ml_pollevent(page->record) != 0) {
    }
}

}  // namespace

// Takes every queued event through the game's turn. 1 while the game goes on; 0 once the player
// has ended it (or it was not running). A failure shows the notice and ends the page's program
// with status 1, as the desktop's does.
extern "C" EMSCRIPTEN_KEEPALIVE int vantu_turn() {
    if (page == nullptr || !page->playing) {
        return 0;
    }
    try {
        while (ml_pollevent(page->record) != 0) {
            const GameEvent event = translate_record(page->record, page->keys);
            if (!handle_event(event, page->loop, page->started.initial, page->started.context)) {
                page->playing = false;
                stop_clock();
                return 0;
            }
        }
    } catch (...) {
        page->playing = false;
        stop_clock();
        show_failure(std::current_exception());
    }
    return 1;
}

// The page's new game after an end: what starting the program again gives, with the pictures
// already loaded.
extern "C" EMSCRIPTEN_KEEPALIVE void vantu_new_game() {
    if (page == nullptr || !page->ready || page->playing) {
        return;
    }
    drop_queued_events();
    page->loop = {page->started.initial, {}};
    page->started.context.cursor_visible = 1;
    page->clock = ml_startclock(clock_period_ms);
    page->playing = true;
    redraw({}, page->loop.current, page->started.context);
}

// The page ends the game itself when its program has ended by a failure.
extern "C" EMSCRIPTEN_KEEPALIVE void vantu_stop() {
    if (page != nullptr) {
        page->playing = false;
        stop_clock();
    }
}

int main() {
    const CharClass ppm_separators = charspec(" \t\n\r\v");
    const int cursor_visible = 1;

    if (ml_init() == 0) {
        sdl_failed();
    }
    const Surface screen = ml_makescreen(screen_width, screen_height);
    if (screen == nullptr) {
        ml_screen_failed();
        sdl_failed();
    }

    try {
        page = new Page;
        page->record = ml_newevent();
        if (page->record == nullptr) {
            throw Fail("no memory for the event record");
        }
        page->clock = load_and_draw(page->started, screen, ppm_separators, cursor_visible);
    } catch (...) {
        report_failure(std::current_exception());
    }
    page->loop = {page->started.initial, {}};
    page->ready = true;
    page->playing = true;
    // The game goes on in the browser's calls; the runtime stays.
    return EXIT_SUCCESS;
}
