// The game's endings with its clock ticking every millisecond, for the ending tests to run.
//
// Usage: ending_probe <ending> [library]
//   ending: quit, startup-failure, loop-failure or leak (a quit that leaves one block unfreed)
//   library: loaded after SDL, so that a normal exit would unload it after SDL's own teardown
//
// SDL starts on its dummy video driver as the game starts it; once the clock has ticked, a line
// goes to standard output through C's buffer and one through std::cout, and the probe ends the
// way the game does. Status 2 to 5: the probe could not get that far.
#include <dlfcn.h>
#include <poll.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string_view>

#include "app/failure_report.hpp"
#include "failure/failure.hpp"
#include "platform/sdl_layer.hpp"

namespace {

constexpr std::int32_t clock_period_ms = 1;
constexpr int tick_wait_ms = 60'000;

// Where a block is held for a moment; volatile, so that neither store is left out.
void* volatile held_block = nullptr;

// One block that nothing points to any more.
[[gnu::noinline]] void lose_a_block() {
    held_block = std::malloc(64);
    held_block = nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace vantu;
    if (argc < 2 || argc > 3) {
        std::fputs("usage: ending_probe <ending> [library]\n", stderr);
        return 2;
    }
    const std::string_view ending = argv[1];
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (ml_init() == 0 || ml_makescreen(640, 480) == nullptr) {
        return 3;
    }
    if (argc == 3 && dlopen(argv[2], RTLD_NOW) == nullptr) {
        std::fprintf(stderr, "ending_probe: %s\n", dlerror());
        return 4;
    }
    if (ml_startclock(clock_period_ms) == 0) {
        return 5;
    }
    pollfd tick{ml_clock_wakeup(), POLLIN, 0};
    if (poll(&tick, 1, tick_wait_ms) != 1) {
        return 5;
    }
    std::printf("ticked\n");
    std::cout << "ending\n";
    if (ending == "startup-failure") {
        report_failure(std::make_exception_ptr(Nope{}));
    }
    if (ending == "loop-failure") {
        // Without a display the notice lands on standard error.
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        show_failure(std::make_exception_ptr(Nope{}));
    }
    if (ending == "leak") {
        lose_a_block();
    }
    end_program();
}
