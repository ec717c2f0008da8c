#include "app/signals.hpp"

#include <pthread.h>
#include <time.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <iterator>

namespace vantu {

namespace {

// How long the loop has to end once a signal asked it to; then the same signal comes again and
// ends the game by its default action. A turn takes a few milliseconds, but SDL's pump can take
// seconds over a backlog of thousands of events, and sees no quit meanwhile.
constexpr long quit_deadline_ns = 60'000'000;

// The signals that ask the loop to quit, each with a one-shot timer that sends it again.
constexpr int quitting_signals[] = {SIGTERM, SIGINT};
timer_t quit_deadlines[std::size(quitting_signals)]{};
bool quit_deadline_made[std::size(quitting_signals)]{};

// Set once, before quit_asker, and only read after it: a handler that sees the asker sees them.
std::atomic<void (*)()> quit_asker{nullptr};
std::atomic<bool> quit_asked{false};
static_assert(std::atomic<void (*)()>::is_always_lock_free &&
              std::atomic<bool>::is_always_lock_free);

// Async-signal-safe.
void arm_quit_deadline(int number) {
    for (std::size_t k = 0; k < std::size(quitting_signals); ++k) {
        if (quitting_signals[k] == number && quit_deadline_made[k]) {
            itimerspec once{};
            once.it_value.tv_nsec = quit_deadline_ns;
            timer_settime(quit_deadlines[k], 0, &once, nullptr);
        }
    }
}

// May run on any of the game's threads.
void on_ending_signal(int number) {
    const int saved_errno = errno;
    void (*const ask_quit)() = quit_asker.load();
    if (ask_quit != nullptr && number != SIGHUP && !quit_asked.exchange(true)) {
        ask_quit();
        arm_quit_deadline(number);
    } else {
        // Held back on this thread while the handler runs, the signal raised again is taken as
        // soon as it returns, by its default action: the process ends there, killed by it.
        give_default_action(number);
        raise(number);
    }
    errno = saved_errno;
}

}  // namespace

bool hold_back_signals(std::span<const int> numbers, sigset_t* previous) {
    sigset_t held;
    sigemptyset(&held);
    for (const int number : numbers) {
        sigaddset(&held, number);
    }
    // SIG_BLOCK adds to the mask; SIG_SETMASK here would release signals held earlier.
    return pthread_sigmask(SIG_BLOCK, &held, previous) == 0;
}

bool give_default_action(int number) {
    // Value-initialised, so sa_flags is zero and no flag of the replaced action survives.
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    return ::sigaction(number, &plain, nullptr) == 0;
}

void end_on_ending_signals() {
    struct sigaction ending {};
    ending.sa_handler = on_ending_signal;
    sigemptyset(&ending.sa_mask);
    // A call it interrupts on its way to asking the loop to quit goes on.
    ending.sa_flags = SA_RESTART;
    for (const int number : ending_signal_numbers) {
        struct sigaction inherited {};
        if (::sigaction(number, nullptr, &inherited) == 0 && inherited.sa_handler != SIG_IGN) {
            ::sigaction(number, &ending, nullptr);
        }
    }
}

void quit_on_ending_signals(void (*ask_quit)()) {
    for (std::size_t k = 0; k < std::size(quitting_signals); ++k) {
        sigevent again{};
        again.sigev_notify = SIGEV_SIGNAL;
        again.sigev_signo = quitting_signals[k];
        // Without its timer a signal still asks the loop to quit; a second one still ends the game.
        quit_deadline_made[k] = timer_create(CLOCK_MONOTONIC, &again, &quit_deadlines[k]) == 0;
    }
    quit_asker.store(ask_quit);
}

}  // namespace vantu
