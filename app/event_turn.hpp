// One turn of the game, shared by the desktop's loop and the page's: translate a record, work out
// what its event changes, apply that and draw once when anything changed.
#pragma once

#include <optional>

#include "game/game_state.hpp"
#include "game/input.hpp"
#include "platform/sdl_layer.hpp"
#include "render/draw_context.hpp"

namespace vantu {

// The variables that live across events, beside the blink flag in the drawing context.
struct LoopState {
    GameState current;
    Highlight highlight;
};

// What one event changes. At most one of `next` and `quit` is set.
struct Change {
    std::optional<LoopState> next;  // the state and highlight that become current
    bool flip_cursor = false;       // the clock ticked: the cursor's blink flag turns over
    bool quit = false;              // the loop ends, without drawing
    bool redraws() const { return next.has_value() || flip_cursor; }
};

// Works out what `event` changes, from the loop's variables as they stand; changes and draws
// nothing itself.
Change apply_event(const GameEvent& event, const LoopState& loop, const GameState& initial);

// What a turn left: whether the loop goes on, and whether the picture on screen is out of date.
struct Turn {
    bool goes_on = true;
    bool redraws = false;
};

// One turn after translation without its drawing: makes the event's change current.
Turn take_turn(const GameEvent& event, LoopState& loop, const GameState& initial,
               DrawContext& context);

// One turn after translation: applies the event's change and draws the frame once when it changed
// anything. Returns false when the loop ends.
bool handle_event(const GameEvent& event, LoopState& loop, const GameState& initial,
                  DrawContext& context);

// The game event a received record holds: its type, and its key symbol only for a key press.
GameEvent translate_record(EventRecord record, const KeyTable& keys);

}  // namespace vantu
