// A wait for SDL events that sleeps in the kernel: on the X connection and on the clock's pipe.
#include "platform/event_wait.hpp"

#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace vantu {

namespace {

// SDL does some of its work only when pumped and the clock may never have started, so a wait
// never sleeps longer than this without asking SDL again.
constexpr int longest_sleep_ms = 400;
// When Xlib holds events that SDL's pump left alone, a short nap stands in for the block.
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
    // Without the clock's pipe the wait still wakes on X traffic and after its longest sleep.
    const int wakeup = ml_clock_wakeup();
    for (;;) {
        // Emptied before SDL's queue is looked at: a byte written after this comes from a push
        // this look may have missed, and keeps the sleep below from starting.
        if (wakeup >= 0) {
            drain(wakeup);
        }
        if (SDL_PollEvent(event) == 1) {
            return 1;
        }
        Display* display = event_display();
        if (display == nullptr) {
            return SDL_WaitEvent(event);
        }
        int sleep_ms = longest_sleep_ms;
        // Drawing and flipping can leave requests unsent and pull events into Xlib's own queue,
        // where they do not make the connection readable: flush, and let SDL take what is there.
        if (XEventsQueued(display, QueuedAfterFlush) > 0) {
            SDL_PumpEvents();
            if (SDL_PollEvent(event) == 1) {
                return 1;
            }
            if (XEventsQueued(display, QueuedAlready) > 0) {
                sleep_ms = nap_ms;
            }
        }
        std::array<pollfd, 2> watched{{
            {ConnectionNumber(display), POLLIN, 0},
            {wakeup, POLLIN, 0},
        }};
        const nfds_t count = wakeup >= 0 ? 2 : 1;
        if (::poll(watched.data(), count, sleep_ms) < 0 && errno != EINTR) {
            return SDL_WaitEvent(event);
        }
    }
}

}  // namespace vantu
