// The program's one loop: wait, translate, apply, and draw once when anything changed.
#include "app/event_loop.hpp"

#include <cstdlib>
#include <memory>
#include <type_traits>
#include <utility>

#include "app/failure_report.hpp"
#include "failure/failure.hpp"
#include "game/rules.hpp"
#include "platform/event_wait.hpp"
#include "platform/key_release.hpp"
#include "render/draw.hpp"

namespace vantu {

namespace {

// How long the game waits, once Q has ended the loop, for Q to be let go before it closes.
constexpr std::int32_t quit_key_release_ms = 1000;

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
    return {};
}

struct FreeRecord {
    void operator()(EventRecord record) const { std::free(record); }
};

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

bool handle_event(const GameEvent& event, LoopState& loop, const GameState& initial,
                  DrawContext& context) {
    Change change = apply_event(event, loop, initial);
    if (change.quit) {
        return false;
    }
    const bool redraws = change.redraws();
    if (change.next) {
        loop = std::move(*change.next);
    }
    if (change.flip_cursor) {
        context.cursor_visible = context.cursor_visible != 0 ? 0 : 1;
    }
    // The only drawing after the first frame.
    if (redraws) {
        redraw(loop.highlight, loop.current, context);
    }
    return true;
}

GameEvent translate_record(EventRecord record, const KeyTable& keys) {
    return translate_event(
        ml_eventtag(record), [record] { return ml_event_keyboard_sym(record); }, keys);
}

void run_event_loop(const GameState& initial, DrawContext& context, const KeyTable& keys) {
    // One record serves every turn: each wait fills it anew and nothing reads it after the
    // translation. The loop allocates nothing else, so memory can run out only here, once.
    const std::unique_ptr<std::remove_pointer_t<EventRecord>, FreeRecord> record(ml_newevent());
    if (record == nullptr) {
        throw Fail("no memory for the event record");
    }
    LoopState loop{initial, {}};
    for (;;) {
        // An error from SDL's queue is not an event: wait again.
        if (ml_waitevent(record.get()) != 0 &&
            !handle_event(translate_record(record.get(), keys), loop, initial, context)) {
            // The record still holds what ended the loop; for Q, its release is awaited.
            ml_await_key_release(record.get(), quit_key_release_ms);
            return;
        }
    }
}

void play(const GameState& initial, DrawContext& context, const KeyTable& keys) {
    try {
        run_event_loop(initial, context, keys);
    } catch (...) {
        show_failure(std::current_exception());
    }
    // Ends here rather than by returning, so the surfaces stay reachable until the process ends.
    end_program();
}

}  // namespace vantu
