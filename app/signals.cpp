/*
 * Edits the calling thread's signal mask, which threads it starts later inherit, and resets signal
 * actions, which the whole process shares.
 */
#include "app/signals.hpp"

#include <pthread.h>

namespace vantu {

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

}  // namespace vantu
