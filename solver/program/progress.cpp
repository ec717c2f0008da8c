// The progress line: a thread that reads the telemetry four times a second.
#include "solver/program/progress.hpp"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace vantu::solve {

namespace {

using Clock = std::chrono::steady_clock;

// Phase and figure are unpacked from one published value, so a single load gives a pair that
// belongs together.
std::string phase_text(std::uint64_t published) {
    switch (phase_of(published)) {
        case Phase::Quick:
            return "quick game";
        case Phase::Beam:
            return "beam of width " + std::to_string(figure_of(published));
        case Phase::Proof:
            return "proof at target " + std::to_string(figure_of(published));
    }
    return "";
}

}  // namespace

// The thread starts here and uses the lock, the condition and done_ at once, so thread_ must stay
// the last member declared. The telemetry is held by reference and must outlive this object.
ProgressLine::ProgressLine(const Telemetry& t)
    : telemetry_(t), tty_(isatty(STDERR_FILENO) == 1), thread_([this] { run(); }) {}

ProgressLine::~ProgressLine() {
    {
        // Setting done_ under the lock keeps the thread from missing the wake between its test and
        // its sleep.
        const std::lock_guard<std::mutex> hold(lock_);
        done_ = true;
    }
    wake_.notify_one();
    thread_.join();
    // The line is erased only after the join, when nothing can draw it again.
    if (tty_) {
        std::fputs("\r\033[K", stderr);
    }
}

void ProgressLine::run() {
    const auto start = Clock::now();
    auto last_line = start;
    std::uint64_t last_states = 0;
    auto last_time = start;
    double rate = 0;
    for (;;) {
        {
            std::unique_lock<std::mutex> hold(lock_);
            // True means done_ was set, which ends the thread without waiting out the 250 ms; a
            // timeout gives false and a new reading.
            if (wake_.wait_for(hold, std::chrono::milliseconds(250), [this] { return done_; })) {
                return;
            }
        }
        const auto now = Clock::now();
        const std::uint64_t states = telemetry_.states.load();
        const double dt = std::chrono::duration<double>(now - last_time).count();
        // The rate is taken over at least a second and kept between: 3,000,000 states in 1.5 s
        // show as 2.00M.
        if (dt >= 1.0) {
            rate = static_cast<double>(states - last_states) / dt;
            last_states = states;
            last_time = now;
        }
        // Away from a terminal, lines are at least 5 s apart; the rate above is still measured on
        // skipped rounds.
        if (!tty_ && now - last_line < std::chrono::seconds(5)) {
            continue;
        }
        last_line = now;
        const double elapsed = std::chrono::duration<double>(now - start).count();
        const std::uint32_t positions = telemetry_.positions.load();
        std::string where;
        if (positions != 0) {
            where = "after " + std::to_string(telemetry_.position.load()) + " of " +
                    std::to_string(positions) + " moves, ";
        }
        std::fprintf(stderr, "%s%s%s: best %d  bound %d  %.2fM states/s  %.0f s%s",
                     tty_ ? "\r" : "", where.c_str(), phase_text(telemetry_.phase.load()).c_str(),
                     telemetry_.best.load(), telemetry_.bound.load(), rate / 1e6, elapsed,
                     tty_ ? "\033[K" : "\n");
        std::fflush(stderr);
    }
}

}  // namespace vantu::solve
