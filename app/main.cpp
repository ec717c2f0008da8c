// Start-up: build the tables, open the window, load the pictures, start the clock and play.
#include <fcntl.h>
#include <signal.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>

#include "app/event_loop.hpp"
#include "app/failure_report.hpp"
#include "app/messagebox.hpp"
#include "app/signals.hpp"
#include "app/start_limits.hpp"
#include "app/startup.hpp"
#include "assets/charclass.hpp"
#include "failure/failure.hpp"
#include "game/game_state.hpp"
#include "game/input.hpp"
#include "platform/event_queue.hpp"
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

// SDL could not start, or could not give us a window: nothing can be shown in the game itself.
[[noreturn]] void sdl_failed() {
    std::fflush(stdout);
    // Looked for before the notice takes what the limits leave, and told after the report.
    const std::string cause = vantu::start_limits_cause();
    vantu::messagebox("SDL failed to initialize.");
    vantu::report_failure(std::make_exception_ptr(vantu::Nope{}), cause);
}

[[noreturn]] void start_and_play() {
    using namespace vantu;
    const CharClass ppm_separators = charspec(" \t\n\r\v");
    const KeyTable keys = key_table();
    const int cursor_visible = 1;

    if (ml_init() == 0) {
        sdl_failed();
    }
    const Surface screen = ml_makescreen(screen_width, screen_height);
    if (screen == nullptr) {
        ml_screen_failed();
        sdl_failed();
    }

    Started started{};
    try {
        static_cast<void>(load_and_draw(started, screen, ppm_separators, cursor_visible));
    } catch (...) {
        report_failure(std::current_exception(), start_limits_cause());
    }

    // From now on SIGTERM and SIGINT end the game as closing its window does, as SDL has them.
    quit_on_ending_signals(ml_request_quit);
    play(started.initial, started.context, keys);
}

}  // namespace

int main() {
    open_missing_standard_streams();
    hold_back_broken_pipe_signal();
    // Before SDL starts a thread or sets a handler of its own.
    vantu::end_on_ending_signals();
    try {
        start_and_play();
    } catch (...) {
        vantu::report_failure(std::current_exception(), vantu::start_limits_cause());
    }
}
