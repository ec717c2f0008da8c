// Start-up: build the tables, open the window, load the pictures, start the clock and play.
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <exception>

#include "app/event_loop.hpp"
#include "app/failure_report.hpp"
#include "app/messagebox.hpp"
#include "app/signals.hpp"
#include "app/startup.hpp"
#include "assets/charclass.hpp"
#include "failure/failure.hpp"
#include "game/game_state.hpp"
#include "game/input.hpp"
#include "platform/sdl_layer.hpp"

namespace {

// A standard stream that was closed is opened on /dev/null, so that nothing the game or SDL opens
// takes its number and gets the lines meant for it (a window's connection, a picture file).
void open_missing_standard_streams() {
    for (const int fd : {0, 1, 2}) {
        if (fcntl(fd, F_GETFD) < 0 && errno == EBADF) {
            static_cast<void>(open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY));
        }
    }
}

// A standard stream that nobody reads any more must not end the game by SIGPIPE before it has
// reported and exited with its own status: a write there fails instead. Held back here, before
// SDL starts a thread, so that every thread of the game holds it back too.
void hold_back_broken_pipe_signal() {
    constexpr int broken_pipe[] = {SIGPIPE};
    vantu::hold_back_signals(broken_pipe);
}

constexpr int ending_signal_numbers[] = {SIGTERM, SIGINT, SIGHUP};

// The signals that ask the game to end. While SDL starts it sets handlers of its own for some of
// them, which turn one into a quit event for the loop; when the start then fails, nobody reads
// that event, and the signal is lost, leaving the game behind its notice. So they are held back
// on every thread from the first line until the loop runs, or until a failed start has given
// them their own action back: then one that came meanwhile is delivered as usual.
class EndingSignals {
  public:
    EndingSignals() {
        // Before SDL starts a thread, so that every thread holds them back too.
        vantu::hold_back_signals(ending_signal_numbers, &previous_);
    }
    void let_in() const { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

  private:
    sigset_t previous_{};
};

// A handler SDL left behind would turn an ending signal into an event for a loop that never
// runs: each signal the game was not told to ignore gets its default action back.
void take_back_ending_signals() {
    for (const int signal_number : ending_signal_numbers) {
        struct sigaction current {};
        if (sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler != SIG_IGN) {
            vantu::give_default_action(signal_number);
        }
    }
}

// SDL could not start, or could not give us a window: nothing can be shown in the game itself.
[[noreturn]] void sdl_failed(const EndingSignals& ending_signals) {
    take_back_ending_signals();
    ending_signals.let_in();
    std::fflush(stdout);
    vantu::messagebox("SDL failed to initialize.");
    vantu::report_failure(std::make_exception_ptr(vantu::Nope{}));
}

[[noreturn]] void start_and_play(const EndingSignals& ending_signals) {
    using namespace vantu;
    const CharClass ppm_separators = charspec(" \t\n\r\v");
    const KeyTable keys = key_table();
    const int cursor_visible = 1;

    if (ml_init() == 0) {
        sdl_failed(ending_signals);
    }
    const Surface screen = ml_makescreen(screen_width, screen_height);
    if (screen == nullptr) {
        ml_screen_failed();
        sdl_failed(ending_signals);
    }

    Started started{};
    try {
        static_cast<void>(load_and_draw(started, screen, ppm_separators, cursor_visible));
    } catch (...) {
        report_failure(std::current_exception());
    }

    ending_signals.let_in();
    play(started.initial, started.context, keys);
}

}  // namespace

int main() {
    open_missing_standard_streams();
    hold_back_broken_pipe_signal();
    const EndingSignals ending_signals;
    try {
        start_and_play(ending_signals);
    } catch (...) {
        vantu::report_failure(std::current_exception());
    }
}
