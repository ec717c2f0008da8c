// A wait for SDL events that sleeps in the kernel: on the X connection and on the clock's pipe.
#include "platform/event_wait.hpp"

#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "platform/event_queue.hpp"
#include "platform/fast_keys.hpp"

namespace vantu {

namespace {

// SDL does some of its work only when pumped and the clock may never have started, so a wait
// never sleeps longer than this without asking SDL again.
constexpr int longest_sleep_ms = 400;
// When Xlib holds events that SDL's pump left alone, or there is no display connection to sleep
// on, a short nap stands in for the block.
constexpr int nap_ms = 10;

void drain(int fd) {
    std::array<char, 64> sink{};
    while (::read(fd, sink.data(), sink.size()) > 0) {
    }
}

// The display connection SDL reads the window's events from; null without an X11 window (the
// dummy driver, or no window yet).
Display* event_display() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) != 1 || info.subsystem != SDL_SYSWM_X11) {
        return nullptr;
    }
    return info.info.x11.display;
}

}  // namespace

std::int32_t ml_waitevent(EventRecord event) {
    ml_keep_every_event();
    ml_keep_fast_key_presses(event_display());
    // Without the clock's pipe the wait still wakes on X traffic and after its longest sleep.
    const int wakeup = ml_clock_wakeup();
    const int quit = ml_quit_wakeup();
    for (;;) {
        // Emptied before SDL's queue is looked at: a byte written after this comes from a push
        // this look may have missed, and keeps the sleep below from starting.
        if (wakeup >= 0) {
            drain(wakeup);
        }
        if (ml_pollevent(event) == 1) {
            return 1;
        }
        Display* display = event_display();
        int sleep_ms = display != nullptr ? longest_sleep_ms : nap_ms;
        // Drawing and flipping can leave requests unsent and pull events into Xlib's own queue,
        // where they do not make the connection readable: flush, and let SDL take what is there.
        if (display != nullptr && XEventsQueued(display, QueuedAfterFlush) > 0) {
            if (ml_pollevent(event) == 1) {
                return 1;
            }
            if (XEventsQueued(display, QueuedAlready) > 0) {
                sleep_ms = nap_ms;
            }
        }
        std::array<pollfd, 3> watched{{
            {wakeup, POLLIN, 0},
            {quit, POLLIN, 0},
            {display != nullptr ? ConnectionNumber(display) : -1, POLLIN, 0},
        }};
        // A negative descriptor is left out of the watch.
        if (::poll(watched.data(), watched.size(), sleep_ms) < 0 && errno != EINTR) {
            SDL_Delay(nap_ms);
        }
    }
}

}  // namespace vantu
