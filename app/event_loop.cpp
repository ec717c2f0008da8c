// The desktop program's one loop: wait, then take the turn (event_turn.cpp) the page takes too.
#include "app/event_loop.hpp"

#include <cstdlib>
#include <memory>
#include <type_traits>

#include "app/failure_report.hpp"
#include "failure/failure.hpp"
#include "platform/event_wait.hpp"
#include "platform/key_release.hpp"

namespace vantu {

namespace {

// How long the game waits, once Q has ended the loop, for Q to be let go before it closes.
constexpr std::int32_t quit_key_release_ms = 1000;

struct FreeRecord {
    void operator()(EventRecord record) const { std::free(record); }
};

}  // namespace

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
