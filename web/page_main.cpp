// The game in a web page: the desktop's start-up and turns, woken by the browser instead of a wait.
//
// main opens the canvas, loads the pictures the page has put beside it, starts the clock and draws
// the first frame, then returns with the game still alive: the browser owns the page's only loop.
// After each input event that SDL has queued and after each clock tick the page calls vantu_turn,
// which takes every queued event through the same turn as the desktop's loop.
//
// The page also keeps the moves of the game as played, as the letters L D R U (a move that placed
// nothing among them), so that the coach beside the board can follow the game, and a move can be
// taken back or an earlier position shown again: the game is then played again from its first
// state through make_move, and drawn as any turn is.
#include <emscripten/emscripten.h>

#include <cstddef>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/event_turn.hpp"
#include "app/failure_report.hpp"
#include "app/messagebox.hpp"
#include "app/startup.hpp"
#include "assets/charclass.hpp"
#include "failure/failure.hpp"
#include "game/input.hpp"
#include "game/rules.hpp"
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
    std::string moves;     // since the game's first state, one letter a move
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

// The letters of the moves, in the order of Direction's codes.
constexpr std::string_view move_letters = "LDRU";

char letter_of(Direction d) {
    return move_letters[static_cast<std::size_t>(d)];
}

std::optional<Direction> direction_of_letter(char letter) {
    const std::size_t code = move_letters.find(letter);
    if (code == std::string_view::npos) {
        return std::nullopt;
    }
    return static_cast<Direction>(code);
}

// What an event does to the moves of the game: a move adds its letter, a new game starts them
// anew.
void note_moves(const GameEvent& event) {
    if (event.kind == GameEvent::Kind::MousePress ||
        (event.kind == GameEvent::Kind::Key && event.command == KeyCommand::Restart)) {
        page->moves.clear();
    } else if (event.kind == GameEvent::Kind::Key) {
        if (const std::optional<Direction> d = direction_of(event.command)) {
            page->moves += letter_of(*d);
        }
    }
}

// The game's first state with `letters` played, each move through make_move, as the turns play
// them: the state and the highlight of the last move. Nothing for a letter that is no move.
std::optional<LoopState> replayed(std::string_view letters) {
    LoopState loop{page->started.initial, {}};
    for (const char letter : letters) {
        const std::optional<Direction> d = direction_of_letter(letter);
        if (!d) {
            return std::nullopt;
        }
        MoveResult result = make_move(*d, loop.current);
        loop = {std::move(result.state), std::move(result.highlight)};
    }
    return loop;
}

// Makes the position after `letters` current and draws it; the cursor keeps its blink phase.
bool show_position(std::string letters) {
    if (page == nullptr || !page->playing) {
        return false;
    }
    std::optional<LoopState> loop = replayed(letters);
    if (!loop) {
        return false;
    }
    page->loop = std::move(*loop);
    page->moves = std::move(letters);
    redraw(page->loop.highlight, page->loop.current, page->started.context);
    return true;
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
            note_moves(event);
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
    page->moves.clear();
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

// The moves played since the game's first state, as letters.
extern "C" EMSCRIPTEN_KEEPALIVE const char* vantu_moves() {
    return page == nullptr ? "" : page->moves.c_str();
}

// Takes the last move back: 1 when there was one and the game goes on.
extern "C" EMSCRIPTEN_KEEPALIVE int vantu_undo() {
    if (page == nullptr || page->moves.empty()) {
        return 0;
    }
    std::string earlier = page->moves;
    earlier.pop_back();
    return show_position(std::move(earlier)) ? 1 : 0;
}

// Shows the position after `letters` (L D R U) from the game's first state: 1 when they are
// moves and the game goes on.
extern "C" EMSCRIPTEN_KEEPALIVE int vantu_show(const char* letters) {
    return show_position(letters == nullptr ? std::string() : std::string(letters)) ? 1 : 0;
}

// The cursor's square (row x 12 + column), the score and the pieces still to place, as shown.
extern "C" EMSCRIPTEN_KEEPALIVE int vantu_cursor() {
    return page == nullptr
               ? -1
               : square_index({page->loop.current.cursor_row, page->loop.current.cursor_col});
}

extern "C" EMSCRIPTEN_KEEPALIVE int vantu_score() {
    return page == nullptr ? 0 : page->loop.current.score;
}

extern "C" EMSCRIPTEN_KEEPALIVE int vantu_pieces_left() {
    return page == nullptr ? 0 : static_cast<int>(page->loop.current.queue.size());
}

// The square where the move `letter` would put the next piece, or -1 where it places nothing.
extern "C" EMSCRIPTEN_KEEPALIVE int vantu_landing(int letter) {
    const std::optional<Direction> d = direction_of_letter(static_cast<char>(letter));
    if (page == nullptr || !d) {
        return -1;
    }
    const MoveResult result = make_move(*d, page->loop.current);
    if (result.highlight.empty()) {
        return -1;
    }
    return square_index({result.state.cursor_row, result.state.cursor_col});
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
