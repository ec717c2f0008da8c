// What a running search obeys and tells: the stop flag and deadline it stops at, and the
// figures it shares with whoever watches it. The beams and the proofs both run under it.
#pragma once

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdint>

namespace vantu::solve {

// What runs now, for whoever watches: the quick game, a beam of some width, a proof at some
// target.
enum class Phase : std::uint8_t { Quick, Beam, Proof };

// What a running search shares with whoever watches it.
struct Telemetry {
    std::atomic<std::int32_t> best{0};
    std::atomic<std::int32_t> bound{INT32_MAX};
    std::atomic<std::uint64_t> states{0};
    // The phase in the top byte and its figure (the width, the target) below, one value so that
    // a watcher never sees the figure of one phase with the name of another.
    std::atomic<std::uint64_t> phase{0};
    // In a review: the position searched now, as the moves played before it, and the moves
    // reviewed (0 outside a review).
    std::atomic<std::uint32_t> position{0};
    std::atomic<std::uint32_t> positions{0};
};

struct Control {
    const std::atomic<bool>* stop = nullptr;
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
    Telemetry* telemetry = nullptr;
    // With a telemetry: stop once it has counted this many states, a budget of work that is the
    // same on any machine, however busy.
    std::uint64_t states_until = UINT64_MAX;

    // Asked to stop, past the deadline, or past the states allowed.
    bool should_stop() const;
    // What the watcher sees: the best score only ever rises, the bound only ever falls.
    void publish_best(std::int32_t score) const;
    void publish_bound(std::int32_t bound) const;
    void publish_phase(Phase phase, std::uint32_t figure) const;
    // A new position's search: its best and bound start afresh.
    void publish_position(std::uint32_t position, std::uint32_t positions) const;
};

Phase phase_of(std::uint64_t published);
std::uint32_t figure_of(std::uint64_t published);

}  // namespace vantu::solve
