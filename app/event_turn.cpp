// One turn of the game: what an event changes, applied and drawn. The desktop's loop and the
// page's take the same turns.
#include "app/event_turn.hpp"

#include <utility>

#include "game/rules.hpp"
#include "render/draw.hpp"

namespace vantu {

namespace {

// Copies `initial` rather than moving from it, so every later restart finds it intact. The blink
// flag is not part of LoopState and keeps its value.
Change restarted(const GameState& initial) {
    return {LoopState{initial, {}}};
}

Change cursor_flipped() {
    Change change;
    change.flip_cursor = true;
    return change;
}

Change loop_ended() {
    Change change;
    change.quit = true;
    return change;
}

Change apply_key(KeyCommand command, const LoopState& loop, const GameState& initial) {
    switch (command) {
        case KeyCommand::MoveLeft:
        case KeyCommand::MoveRight:
        case KeyCommand::MoveDown:
        // The dereference relies on direction_of giving a direction for each of these four
        // commands.
        case KeyCommand::MoveUp: {
            // A move that places nothing still becomes current: it clears the highlight.
            MoveResult result = make_move(*direction_of(command), loop.current);
            return {LoopState{std::move(result.state), std::move(result.highlight)}};
        }
        case KeyCommand::Quit:
            return loop_ended();
        case KeyCommand::Restart:
            return restarted(initial);
        case KeyCommand::NoCommand:
            return {};
    }
    // Reached only if `command` holds none of the listed values; like NoCommand, that changes
    // nothing.
    return {};
}

}  // namespace

Change apply_event(const GameEvent& event, const LoopState& loop, const GameState& initial) {
    using Kind = GameEvent::Kind;
    switch (event.kind) {
        case Kind::NoEvent:
            return {};
        case Kind::MousePress:
            return restarted(initial);
        case Kind::Tick:
            return cursor_flipped();
        case Kind::QuitRequest:
            return loop_ended();
        case Kind::Key:
            return apply_key(event.command, loop, initial);
    }
    return {};
}

Turn take_turn(const GameEvent& event, LoopState& loop, const GameState& initial,
               DrawContext& context) {
    Change change = apply_event(event, loop, initial);
    // Returns before anything is applied, so `loop` and `context` still hold the last turn's
    // values, which run_event_loop may yet draw.
    if (change.quit) {
        return {false, false};
    }
    const bool redraws = change.redraws();
    if (change.next) {
        // `next` was built as a separate value from the old state, so overwriting `loop` here
        // disturbs nothing still being read.
        loop = std::move(*change.next);
    }
    if (change.flip_cursor) {
        // Any nonzero flag counts as visible: 1 becomes 0, then the next tick makes it 1 again.
        context.cursor_visible = context.cursor_visible != 0 ? 0 : 1;
    }
    return {true, redraws};
}

// Draws within the turn, while run_event_loop calls take_turn itself and puts the drawing off
// through LateFrame.
bool handle_event(const GameEvent& event, LoopState& loop, const GameState& initial,
                  DrawContext& context) {
    const Turn turn = take_turn(event, loop, initial, context);
    if (turn.redraws) {
        redraw(loop.highlight, loop.current, context);
    }
    return turn.goes_on;
}

GameEvent translate_record(EventRecord record, const KeyTable& keys) {
    // The key symbol goes in as a callable, so it is read from the record only if translate_event
    // asks for it.
    return translate_event(
        ml_eventtag(record), [record] { return ml_event_keyboard_sym(record); }, keys);
}

}  // namespace vantu
