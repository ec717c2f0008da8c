// The stop flag, the deadline and the watcher's figures.
#include "solver/core/control.hpp"

namespace vantu::solve {

// Tells a search when to stop and shares its figures with a watcher through the atomics in
// Telemetry. Without a telemetry the state budget is ignored and publishing does nothing.
bool Control::should_stop() const {
    return (stop != nullptr && stop->load(std::memory_order_relaxed)) ||
           std::chrono::steady_clock::now() >= deadline ||
           (telemetry != nullptr &&
            telemetry->states.load(std::memory_order_relaxed) >= states_until);
}

void Control::publish_best(std::int32_t score) const {
    if (telemetry == nullptr) {
        return;
    }
    std::int32_t seen = telemetry->best.load();
    // A failed exchange reloads `seen`, so the loop ends once another thread has published a score
    // at least as high.
    while (score > seen && !telemetry->best.compare_exchange_weak(seen, score)) {
    }
}

void Control::publish_bound(std::int32_t bound) const {
    if (telemetry == nullptr) {
        return;
    }
    std::int32_t seen = telemetry->bound.load();
    while (bound < seen && !telemetry->bound.compare_exchange_weak(seen, bound)) {
    }
}

void Control::publish_phase(Phase phase, std::uint32_t figure) const {
    if (telemetry != nullptr) {
        // The figure has 32 bits and cannot reach the phase's byte at bit 56.
        telemetry->phase.store(std::uint64_t{static_cast<std::uint8_t>(phase)} << 56 | figure);
    }
}

void Control::publish_position(std::uint32_t position, std::uint32_t positions) const {
    if (telemetry != nullptr) {
        // Stored outright, since publish_best would refuse to lower the score and publish_bound to
        // raise the bound.
        telemetry->best.store(0);
        telemetry->bound.store(INT32_MAX);
        telemetry->position.store(position);
        telemetry->positions.store(positions);
    }
}

Phase phase_of(std::uint64_t published) {
    return Phase{static_cast<std::uint8_t>(published >> 56)};
}

std::uint32_t figure_of(std::uint64_t published) {
    // The narrowing drops the phase byte.
    return static_cast<std::uint32_t>(published);
}

}  // namespace vantu::solve
