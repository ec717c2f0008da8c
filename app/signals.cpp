#include "app/signals.hpp"

#include <pthread.h>

#include <atomic>
#include <cerrno>

namespace vantu {

namespace {

std::atomic<void (*)()> quit_asker{nullptr};
std::atomic<bool> quit_asked{false};
static_assert(std::atomic<void (*)()>::is_always_lock_free &&
              std::atomic<bool>::is_always_lock_free);

// May run on any of the game's threads.
void on_ending_signal(int number) {
    const int saved_errno = errno;
    void (*const ask_quit)() = quit_asker.load();
    if (ask_quit != nullptr && number != SIGHUP && !quit_asked.exchange(true)) {
        ask_quit();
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
    return pthread_sigmask(SIG_BLOCK, &held, previous) == 0;
}

bool give_default_action(int number) {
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
    quit_asker.store(ask_quit);
}

}  // namespace vantu
