// The desktop program's one loop: wait, then take the turn (event_turn.cpp) the page takes too.
#include "app/event_loop.hpp"

#include <chrono>
#include <cstdlib>
#include <memory>
#include <type_traits>

#include "app/failure_report.hpp"
#include "failure/failure.hpp"
#include "platform/event_queue.hpp"
#include "platform/event_wait.hpp"
#include "platform/key_release.hpp"
#include "render/draw.hpp"

namespace vantu {

namespace {

// How long the game waits, once Q has ended the loop, for Q to be let go before it closes.
constexpr std::int32_t quit_key_release_ms = 1000;

// The frame on screen while the loop takes events faster than it draws them: whether it shows an
// older state than the current one, and since when.
class LateFrame {
  public:
    void changed(bool redraws) {
        if (redraws && !late_) {
            late_ = true;
            since_ = std::chrono::steady_clock::now();
        }
    }
    bool late() const { return late_; }
    // Late long enough that a burst still shows the game moving.
    bool overdue() const {
        return late_ && std::chrono::steady_clock::now() - since_ >= longest_late_frame;
    }
    void draw(const LoopState& loop, const DrawContext& context) {
        if (late_) {
            late_ = false;
            redraw(loop.highlight, loop.current, context);
        }
    }

  private:
    static constexpr std::chrono::milliseconds longest_late_frame{40};
    bool late_ = false;
    std::chrono::steady_clock::time_point since_{};
};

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
    LateFrame frame;
    for (;;) {
        // Input that already waits is taken before the frame is drawn, unless it is overdue.
        if (frame.late() && (frame.overdue() || !ml_display_event_waiting())) {
            frame.draw(loop, context);
        }
        // An error from SDL's queue is not an event: wait again.
        if (ml_waitevent(record.get()) == 0) {
            continue;
        }
        const Turn turn = take_turn(translate_record(record.get(), keys), loop, initial, context);
        if (!turn.goes_on) {
            // What the loop took before the end is on screen when it ends.
            frame.draw(loop, context);
            // The record still holds what ended the loop; for Q, its release is awaited.
            ml_await_key_release(record.get(), quit_key_release_ms);
            return;
        }
        frame.changed(turn.redraws);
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
