// The program's one loop: wait for an event, translate it, release it, apply it.
#include "app/event_loop.hpp"

#include <SDL.h>

#include <cstdlib>
#include <utility>

#include "game/rules.hpp"
#include "platform/event_wait.hpp"

namespace vantu {

namespace {

Direction direction_of(KeyCommand command) {
    switch (command) {
        case KeyCommand::MoveLeft:
            return Direction::Left;
        case KeyCommand::MoveRight:
            return Direction::Right;
        case KeyCommand::MoveDown:
            return Direction::Down;
        default:
            return Direction::Up;
    }
}

void restart(LoopState& loop, const GameState& initial, const DrawContext& context) {
    loop.current = initial;
    loop.highlight.clear();
    redraw(loop.highlight, loop.current, context);
}

bool apply_key(KeyCommand command, LoopState& loop, const GameState& initial,
               const DrawContext& context) {
    switch (command) {
        case KeyCommand::MoveLeft:
        case KeyCommand::MoveRight:
        case KeyCommand::MoveDown:
        case KeyCommand::MoveUp: {
            // A move that places nothing still becomes current: it clears the highlight.
            MoveResult result = make_move(direction_of(command), loop.current);
            loop.current = std::move(result.state);
            loop.highlight = std::move(result.highlight);
            redraw(loop.highlight, loop.current, context);
            return true;
        }
        case KeyCommand::Quit:
            return false;
        case KeyCommand::Restart:
            restart(loop, initial, context);
            return true;
        case KeyCommand::NoCommand:
            return true;
    }
    return true;
}

}  // namespace

bool apply_event(const GameEvent& event, LoopState& loop, const GameState& initial,
                 DrawContext& context) {
    using Kind = GameEvent::Kind;
    switch (event.kind) {
        case Kind::NoEvent:
            return true;
        case Kind::MousePress:
            restart(loop, initial, context);
            return true;
        case Kind::Tick:
            context.cursor_visible = context.cursor_visible != 0 ? 0 : 1;
            redraw(loop.highlight, loop.current, context);
            return true;
        case Kind::QuitRequest:
            return false;
        case Kind::Key:
            return apply_key(event.command, loop, initial, context);
    }
    return true;
}

void run_event_loop(const GameState& initial, DrawContext& context, const KeyTable& keys) {
    LoopState loop{initial, {}};
    // Stands in for the heap record when memory runs out, so the game keeps going.
    SDL_Event spare;
    for (;;) {
        EventRecord fresh = ml_newevent();
        EventRecord record = fresh != nullptr ? fresh : &spare;
        const int received = ml_waitevent(record);
        GameEvent event;
        if (received != 0) {
            event = translate_event(record, keys);
        }
        std::free(fresh);
        if (received != 0 && !apply_event(event, loop, initial, context)) {
            return;
        }
    }
}

}  // namespace vantu
